#include "almacen.h"

#include "sqlite/almacen_sqlite.h"

#include <filesystem>

namespace store {

std::unique_ptr<Almacen> abrir_almacen(const std::string& ajuste)
{
    return sqlite::abrir(ajuste);
}

} // namespace store
