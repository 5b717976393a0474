#pragma once

#include "store/almacen.h"

#include <memory>
#include <string>

namespace store::postgres {

// The orders in a PostgreSQL database, named by a libpq connection string: a URI
// ("postgresql://host/base") or keywords ("host=... dbname=...", "service=taller"). A password comes
// from libpq's own places (~/.pgpass, the service file, PGPASSWORD), never from the setting, which is
// stored in the clear: a setting naming one is refused. The store keeps one connection for its actions,
// made anew when the server ends it; a store for another thread (`abrir_para_hilo`) keeps its own.
std::unique_ptr<Almacen> abrir(const std::string& conexion);

} // namespace store::postgres
