#pragma once

#include <QString>

#include <cstdint>

// A count as a Spanish reader writes it, the thousands set apart by dots ("1.000", "1.000.000"). Qt's
// own Spanish locale (6.4) writes a million "1000.000".
QString agrupar_miles(std::int64_t cantidad);
// Money as the counter reads it, from whole cents: "$ 15.000,50", "-$ 500,00".
QString texto_pesos(std::int64_t centavos);
