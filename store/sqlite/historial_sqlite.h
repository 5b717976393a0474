#pragma once

#include "conexion.h"

#include "store/historial.h"
#include "store/registro.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The history's table in the database file, beside `registros`, which it never changes.
namespace store::sqlite {

// Makes the history's table and indexes unless they are there: a file made before the history gets
// them, empty, on its first use.
void asegurar_historial(Conexion& conexion);

// Whether the file has the history's table.
bool tiene_historial(Conexion& conexion);
// Every change, oldest first.
void recorrer_cambios(Conexion& conexion, const std::function<void(const Cambio&)>& visitar);

// One order as stored; none when there is no such order.
std::optional<Registro> leer_orden(Conexion& conexion, std::int64_t id);

// Writes the change an action made to order `id`, inside the action's transaction: `antes` as read
// before it, and the values after it as stored now.
void anotar_cambio(Conexion& conexion, Accion accion, std::int64_t id, const std::optional<Registro>& antes);

std::vector<Cambio> leer_historial(Conexion& conexion, std::int64_t id);
std::vector<Cambio> leer_eliminadas(Conexion& conexion);
std::vector<Cambio> leer_entregas(Conexion& conexion, Hora desde, Hora hasta);

// Puts a deleted order back, inside a write transaction; false when it cannot be.
bool restaurar_orden(Conexion& conexion, std::int64_t id);

} // namespace store::sqlite
