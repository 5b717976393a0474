#pragma once

#include "modulo_telefonos.h"

namespace contacto {

// The phones' module, loaded the first time it is wanted from beside the program (the build tree) or
// from the installed program's library folder (<prefix>/lib/bruvela). Throws a `Fallo` that says why
// when it cannot be found or loaded, or is of another version of the program; a later call tries again.
const ModuloTelefonos& modulo_telefonos();

} // namespace contacto
