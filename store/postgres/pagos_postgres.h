#pragma once

#include "conexion.h"

#include "store/almacen.h"
#include "store/pagos.h"
#include "store/presupuestos.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

// The orders' payments and quotes on the server: tables beside `registros`, which they never change.
namespace store::postgres {

// Makes their tables and indexes unless they are there: a database made before them gets them, empty.
// Two desks doing it at once: the second waits, then finds them.
void asegurar_pagos(Conexion& conexion);
// The same statements, for a transaction that is making the store or copying into it: only when missing.
void crear_pagos(Conexion& conexion);

// Inside a write transaction: the order is locked until it ends.
Aceptacion registrar_pago(Conexion& conexion, std::int64_t id, const PagoNuevo& pago);
std::vector<Pago> leer_pagos(Conexion& conexion, std::int64_t id);
void recorrer_pagos_entre(Conexion& conexion, Hora desde, Hora hasta,
                          const std::function<void(const Pago&)>& visitar, const std::stop_token& parar);
void recorrer_pagos(Conexion& conexion, const std::function<void(const Pago&)>& visitar);

std::optional<PresupuestoGuardado> leer_presupuesto(Conexion& conexion, std::int64_t id);
// Inside a write transaction, the details' history's table there.
Aceptacion guardar_presupuesto(Conexion& conexion, std::int64_t id, const Presupuesto& presupuesto);
void recorrer_presupuestos(Conexion& conexion,
                           const std::function<void(std::int64_t, const PresupuestoGuardado&)>& visitar);

} // namespace store::postgres
