#pragma once

#include "almacen.h"

#include <memory>
#include <string>

namespace store {

// Opens a store through the PostgreSQL module, loaded the first time it is wanted from beside the
// program (the build tree) or from the installed program's library folder. A module that cannot be
// found or loaded fails with a line that says which.
std::unique_ptr<Almacen> abrir_por_modulo_postgres(const std::string& conexion);

} // namespace store
