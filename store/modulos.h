#pragma once

#include "almacen.h"
#include "modulo_servidor.h"

#include <filesystem>
#include <memory>
#include <string>

namespace store {

// Opens a store through the PostgreSQL module, loaded the first time it is wanted from beside the
// program (the build tree) or from the installed program's library folder. A module that cannot be
// found or loaded, or that is of another version of the program, fails with a line that says which.
std::unique_ptr<Almacen> abrir_por_modulo_postgres(const std::string& conexion);

// Loads the server's module from `archivo` and answers its table, as the program does with the one it
// finds; a module that will not load, that lacks the entry or answers another version is refused with
// one line (Fallo) and never called.
const ModuloServidor& cargar_modulo_desde(const std::filesystem::path& archivo);

} // namespace store
