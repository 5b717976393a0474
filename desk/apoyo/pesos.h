#pragma once

#include <QString>

#include <cstdint>

// Cents as the clerk reads money: the peso sign, the thousands set apart by dots and the cents after a
// comma ("$ 15.000,50", "$ -500,00").
QString escribir_pesos(std::int64_t centavos);
