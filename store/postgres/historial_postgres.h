#pragma once

#include "conexion.h"

#include "store/historial.h"
#include "store/registro.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

// The history's table on the server, beside `registros`, which it never changes.
namespace store::postgres {

// Makes the history's table and indexes unless they are there: a database made before the history
// gets them, empty, on its first use. Two desks doing it at once: the second waits, then finds them.
void asegurar_historial(Conexion& conexion);
// The same statements, for a transaction that is making the store.
void crear_historial(Conexion& conexion);

// One order as stored; none when there is no such order.
std::optional<Registro> leer_orden(Conexion& conexion, std::int64_t id);

// Writes the change an action made to order `id`, inside the action's transaction: `antes` as read
// before it, and the values after it as stored now.
void anotar_cambio(Conexion& conexion, Accion accion, std::int64_t id, const std::optional<Registro>& antes);

// Every change, oldest first.
void recorrer_cambios(Conexion& conexion, const std::function<void(const Cambio&)>& visitar);
std::vector<Cambio> leer_historial(Conexion& conexion, std::int64_t id);
std::vector<Cambio> leer_eliminadas(Conexion& conexion);
std::vector<Cambio> leer_entregas(Conexion& conexion, Hora desde, Hora hasta);

// Puts a deleted order back, inside a transaction; false when it cannot be.
bool restaurar_orden(Conexion& conexion, std::int64_t id);

} // namespace store::postgres
