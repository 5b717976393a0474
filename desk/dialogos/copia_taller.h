#pragma once

#include "store/servidor.h"

#include <filesystem>
#include <string>

// Moves a workshop to its server: the orders of its file and the details of the taller.ini beside it,
// into the empty database `destino` names (see `store::copiar_a_servidor`). Fails, copying nothing,
// when there is no file, when taller.ini cannot be read whole, or when the server refuses.
store::ResumenCopia copiar_taller(const std::filesystem::path& archivo_datos, const std::string& destino,
                                  const store::AvanceCopia& avance = {});
