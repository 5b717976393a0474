#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The text a device's label carries in its barcode: the order's number in digits, at least six of them
// ("000042"), so that a scanner's burst is told from a number typed by hand and every label reads alike.
std::string codigo_etiqueta(std::int64_t id);

// The order a scanned code names: digits only, at least six, naming a positive number; none otherwise.
std::optional<std::int64_t> leer_codigo_etiqueta(std::string_view codigo);
