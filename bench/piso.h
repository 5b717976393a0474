#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

// The floor a reload is measured against: the same two statements stepped with nothing but
// SQLite's C API, every column copied into plain C++ values that stay alive as the list's do.
namespace piso {

struct Fila {
    std::int64_t id = 0;
    std::string nombre;
    std::string producto;
    std::string fecha;
    std::string marca;
    std::string falla;
    std::string reparacion;
    std::string estado;
    bool monto_es_numero = false;
    double monto = 0.0;
    std::string monto_texto; // the amount when stored as text
};

// Lists `sql_listado` into `filas` (emptied first) on one fresh connection, then runs `sql_total` on
// another, as a reload does; returns the total.
double listar(const std::filesystem::path& base, const std::string& sql_listado, const std::string& sql_total,
              std::vector<Fila>& filas);

// SQLite's own share of a listing: the same statement stepped and every column read, nothing kept.
// Returns the bytes of text read, so that the reads cannot be left out.
std::size_t recorrer_sin_copiar(const std::filesystem::path& base, const std::string& sql_listado);

} // namespace piso
