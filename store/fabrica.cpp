#include "almacen.h"

#include "modulos.h"
#include "sqlite/almacen_sqlite.h"

#include <filesystem>

namespace store {

bool es_servidor(const std::string& ajuste)
{
    // A libpq connection string: a URI, or keywords ("host=... dbname=...", "service=..."), which a
    // file name of the program's own never has.
    return ajuste.starts_with("postgresql://") || ajuste.starts_with("postgres://") ||
           ajuste.find('=') != std::string::npos;
}

std::unique_ptr<Almacen> abrir_almacen(const std::string& ajuste)
{
    if (es_servidor(ajuste))
        return abrir_por_modulo_postgres(ajuste);
    return sqlite::abrir(ajuste);
}

} // namespace store
