#pragma once

#include "conexion.h"

#include "store/almacen.h"
#include "store/detalles.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string_view>
#include <vector>

// The orders' further details in the database file: a table beside `registros`, which it never changes, and
// the history of their changes beside the orders' own.
namespace store::sqlite {

// Makes their tables and indexes unless they are there: a file made before them gets them, empty.
void asegurar_detalles(Conexion& conexion);
// Whether the file has them (a file only read may not).
bool tiene_detalles(Conexion& conexion);

std::optional<DetallesGuardados> leer_detalles(Conexion& conexion, std::int64_t id);
// Inside a write transaction. False when the order is not stored.
bool guardar_detalles(Conexion& conexion, std::int64_t id, const Detalles& detalles);
bool anotar_aviso(Conexion& conexion, std::int64_t id, std::string_view via);
// Inside the transaction of a write of the order: once it is stored as ENTREGADO, its code goes and the
// first delivery's time stays.
void cerrar_si_entregada(Conexion& conexion, std::int64_t id);

// Writes the notes as this desk's, now, inside the caller's write transaction.
void anotar_notas(Conexion& conexion, std::int64_t id, const std::vector<NotaDetalle>& notas);

std::vector<NotaDetalle> leer_notas(Conexion& conexion, std::int64_t id);
void recorrer_notas(Conexion& conexion, const std::function<void(const NotaDetalle&)>& visitar);
void recorrer_detalles(Conexion& conexion,
                       const std::function<void(std::int64_t, const DetallesGuardados&)>& visitar);
void recorrer_seguimiento(Conexion& conexion, const std::function<void(const Seguimiento&)>& visitar,
                          const std::stop_token& parar);
std::vector<ClienteConocido> clientes_conocidos(Conexion& conexion, std::string_view texto,
                                                std::size_t limite);

} // namespace store::sqlite
