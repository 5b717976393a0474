#pragma once

#include "store/almacen.h"

#include <filesystem>
#include <memory>

namespace store::sqlite {

// The orders in an SQLite file. Every operation opens its own connection and closes it before it
// returns, so nothing stays open while the window waits, and any thread may call it. Opened read-only,
// it never writes the file: every write fails, and a file without the history reads as having none.
enum class Apertura { lectura_escritura, solo_lectura };
std::unique_ptr<Almacen> abrir(const std::filesystem::path& archivo,
                               Apertura apertura = Apertura::lectura_escritura);

} // namespace store::sqlite
