#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace store {

// One stored value as SQLite returns it: NULL, INTEGER, REAL or TEXT. Amounts are read as
// doubles, never through SQLite's text conversion (which keeps only 15 significant digits).
using Valor = std::variant<std::monostate, std::int64_t, double, std::string>;

// One work order in the column order of `registros`.
using Registro = std::array<Valor, 9>;

// A bound parameter: the order's Id as an integer, every form value as text.
using Parametro = std::variant<std::int64_t, std::string>;
using Parametros = std::vector<Parametro>;

enum Columna : int { Id, Nombre, Producto, Fecha, Marca, Falla, Reparacion, Estado, Monto };
inline constexpr int columnas_registro = 9;

} // namespace store
