#pragma once

#include "store/servidor.h"

#include <string>

namespace store::postgres {

// See `store::copiar_a_servidor`; `taller` and `avance` may be null.
ResumenCopia copiar(Almacen& origen, const TallerServidor* taller, const std::string& destino,
                    const AvanceCopia* avance);

} // namespace store::postgres
