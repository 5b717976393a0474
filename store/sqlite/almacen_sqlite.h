#pragma once

#include "store/almacen.h"

#include <filesystem>
#include <memory>

namespace store::sqlite {

// The orders in an SQLite file. Every operation opens its own connection and closes it before it
// returns, so nothing stays open while the window waits, and any thread may call it.
std::unique_ptr<Almacen> abrir(const std::filesystem::path& archivo);

} // namespace store::sqlite
