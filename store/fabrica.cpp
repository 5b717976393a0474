/*
 * Chooses the backend from the setting: a server goes through the PostgreSQL module, the same way
 * for both functions, and anything else opens with SQLite, read-only for reading.
 */
#include "almacen.h"

#include "modulos.h"
#include "servidor.h"
#include "sqlite/almacen_sqlite.h"

#include <filesystem>

namespace store {

std::unique_ptr<Almacen> abrir_almacen(const std::string& ajuste)
{
    if (es_servidor(ajuste))
        return abrir_por_modulo_postgres(ajuste);
    return sqlite::abrir(ajuste);
}

std::unique_ptr<Almacen> abrir_para_leer(const std::string& ajuste)
{
    if (es_servidor(ajuste))
        return abrir_por_modulo_postgres(ajuste);
    return sqlite::abrir(ajuste, sqlite::Apertura::solo_lectura);
}

} // namespace store
