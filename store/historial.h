#pragma once

#include "registro.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The history of the orders: every write leaves one change behind, kept beside the orders in the same
// store and written in the same transaction as the write itself.
namespace store {

enum class Accion { insertar, actualizar, eliminar, restaurar };

using Hora = std::chrono::sys_time<std::chrono::milliseconds>;

// One change of one order: when, from which desk, what was done, and the order's values before and
// after it (none before an insert or a restore, none after a delete), the amount as it was stored.
struct Cambio {
    std::int64_t numero = 0; // the change's own, growing with every change
    std::int64_t id = 0;     // the order's
    Hora hora;
    std::string puesto;
    Accion accion = Accion::insertar;
    std::optional<Registro> antes;
    std::optional<Registro> despues;
};

// The word each action is kept as in the store.
const char* nombre_accion(Accion accion);
// None for a word no action is kept as.
std::optional<Accion> accion_de(std::string_view nombre);
bool tiene_antes(Accion accion);
bool tiene_despues(Accion accion);

// The status that marks an order as handed back to its owner.
inline constexpr const char* estado_entregado = "ENTREGADO";

// This desk's name in the history: the machine's host name, asked once.
const std::string& nombre_puesto();

// Now, to the millisecond the history keeps.
Hora hora_actual();

// The names of the columns that keep the form's values, in their bind order (fecha, nombre, ...,
// monto), each with `prefijo` before it and separated by ", ".
std::string columnas_con_prefijo(std::string_view prefijo);

} // namespace store
