#include "almacen.h"

namespace store {

bool es_servidor(const std::string& ajuste)
{
    // A libpq connection string: a URI, or keywords ("host=... dbname=...", "service=..."), which a
    // file name of the program's own never has.
    return ajuste.starts_with("postgresql://") || ajuste.starts_with("postgres://") ||
           ajuste.find('=') != std::string::npos;
}

} // namespace store
