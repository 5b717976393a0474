#pragma once

#include <cstdint>
#include <string>
#include <variant>
#include <vector>

namespace store {

// One stored value as SQLite returns it: NULL, INTEGER, REAL or TEXT. Amounts are read as
// doubles, never through SQLite's text conversion (which keeps only 15 significant digits).
using Valor = std::variant<std::monostate, std::int64_t, double, std::string>;

// One work order. Read from the store, the texts are the stored ones (a NULL reads as empty) and the
// amount is what SQLite kept; read from the form, every field is the typed text.
struct Registro {
    std::int64_t id = 0;
    std::string nombre;
    std::string producto;
    std::string fecha;
    std::string marca;
    std::string falla;
    std::string reparacion;
    std::string estado;
    Valor monto;
};

// A bound parameter: the order's Id as an integer, every form value as text.
using Parametro = std::variant<std::int64_t, std::string>;
using Parametros = std::vector<Parametro>;

} // namespace store
