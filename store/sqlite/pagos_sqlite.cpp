/*
 * Stores the payments and the quotes of orders in two tables beside `registros`. Both writes
 * follow the same path: check that the order exists, ask motivo_rechazo whether the data is
 * acceptable, and only then write; a refusal comes back as an Aceptacion and not as an exception.
 * Payments are added as new rows, while an order has at most one quote, which is replaced in place
 * and leaves a note in the order's history. The checks and the write they allow belong in one
 * write transaction of the caller, since none is opened here.
 */
#include "pagos_sqlite.h"

#include "detalles_sqlite.h"

#include "comun/fallo.h"
#include "store/almacen.h"
#include "store/filas_pagos.h"

#include <string>

namespace store::sqlite {

namespace {

// Amounts are whole cents and times milliseconds since 1970, UTC; a quote's validity is a day counted
// from 1970-01-01. A payment's number is never given again (AUTOINCREMENT), as a refund names it.
constexpr const char* crear[] = {
    "CREATE TABLE IF NOT EXISTS pagos (\n"
    "    numero INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    orden INTEGER NOT NULL,\n"
    "    hora INTEGER NOT NULL,\n"
    "    tipo TEXT NOT NULL CHECK (tipo IN ('sena', 'pago', 'devolucion')),\n"
    "    centavos INTEGER NOT NULL CHECK (centavos > 0),\n"
    "    metodo TEXT NOT NULL,\n"
    "    atendio TEXT NOT NULL,\n"
    "    puesto TEXT NOT NULL,\n"
    "    nota TEXT NOT NULL,\n"
    "    devuelve INTEGER\n"
    ")",
    "CREATE INDEX IF NOT EXISTS pagos_orden ON pagos (orden, numero)",
    "CREATE INDEX IF NOT EXISTS pagos_hora ON pagos (hora, numero)",
    "CREATE TABLE IF NOT EXISTS presupuestos (\n"
    "    id INTEGER PRIMARY KEY,\n"
    "    centavos INTEGER NOT NULL,\n"
    "    valido_hasta INTEGER NOT NULL,\n"
    "    estado TEXT NOT NULL CHECK (estado IN ('pendiente', 'aprobado', 'rechazado')),\n"
    "    via TEXT NOT NULL,\n"
    "    hecho INTEGER NOT NULL,\n"
    "    decidido INTEGER,\n"
    "    puesto TEXT NOT NULL\n"
    ")",
};

// Shared by the payment queries, so that leer_pago meets the same columns in the same order
// whichever one ran.
constexpr const char* columnas_pago =
    "numero, orden, hora, tipo, centavos, metodo, atendio, puesto, nota, devuelve";
// The id must stay first: recorrer_presupuestos takes the order's id from column 0.
constexpr const char* columnas_presupuesto =
    "id, centavos, valido_hasta, estado, via, hecho, decidido, puesto";

// The id is the table's primary key, so the count is either 0 or 1.
bool existe_orden(Conexion& conexion, std::int64_t id)
{
    return conexion.consultar_valor("SELECT count(*) FROM registros WHERE id = ?", {id}) ==
           Valor(std::int64_t{1});
}

} // namespace

// Runs the statements in the order of the array, where `pagos` comes before the indexes built on
// it.
void asegurar_pagos(Conexion& conexion)
{
    for (const char* sentencia : crear)
        conexion.escribir(sentencia);
}

// Both tables must be there; a file with just one of them counts as having none.
bool tiene_pagos(Conexion& conexion)
{
    return conexion.consultar_valor("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                    "('pagos', 'presupuestos')") == Valor(std::int64_t{2});
}

Aceptacion registrar_pago(Conexion& conexion, std::int64_t id, const PagoNuevo& pago)
{
    if (!existe_orden(conexion, id))
        return sin_orden(id, "el pago");
    // The new payment is judged against those already stored for the order, so they are read
    // before the insert. A payment written in between by another desk would escape the check,
    // hence the shared transaction.
    if (const auto motivo = motivo_rechazo(id, pago, leer_pagos(conexion, id)))
        return {Aceptacion::Desenlace::rechazada, *motivo, 0};
    // The time and the desk are taken here and not from the caller. A `devuelve` of 0 means that
    // the payment refunds no other, and is stored as null.
    conexion.escribir_valores("INSERT INTO pagos (orden, hora, tipo, centavos, metodo, atendio, puesto, "
                              "nota, devuelve) VALUES (?, ?, "
                              "?, ?, ?, ?, ?, ?, ?)",
                              {id, hora_actual().time_since_epoch().count(),
                               std::string(clave_tipo_pago(pago.tipo)), pago.centavos, pago.metodo,
                               pago.atendio, nombre_puesto(), pago.nota,
                               pago.devuelve ? Valor(pago.devuelve) : Valor()});
    // The payment's number is the row id just generated, so it has to be read before another
    // insert on this connection.
    return {Aceptacion::Desenlace::aceptada, {}, conexion.ultimo_id()};
}

std::vector<Pago> leer_pagos(Conexion& conexion, std::int64_t id)
{
    static const std::string sql =
        std::string("SELECT ") + columnas_pago + " FROM pagos WHERE orden = ? ORDER BY numero";
    std::vector<Pago> pagos;
    conexion.recorrer(sql, {id}, [&](const Fila& fila) { pagos.push_back(leer_pago(fila)); });
    return pagos;
}

// Covers from `desde` up to but not including `hasta`, by time and then by number for payments of
// the same millisecond. A requested stop is noticed after each visit, so one payment may still be
// delivered; the exception keeps a partial reading from passing for a whole one. With no rows in
// the span nothing is thrown.
void recorrer_pagos_entre(Conexion& conexion, Hora desde, Hora hasta,
                          const std::function<void(const Pago&)>& visitar, const std::stop_token& parar)
{
    static const std::string sql = std::string("SELECT ") + columnas_pago +
                                   " FROM pagos WHERE hora >= ? AND hora < ? ORDER BY hora, numero";
    conexion.recorrer(sql, {desde.time_since_epoch().count(), hasta.time_since_epoch().count()},
                      [&](const Fila& fila) {
                          visitar(leer_pago(fila));
                          if (parar.stop_requested())
                              throw LecturaInterrumpida();
                      });
}

void recorrer_pagos(Conexion& conexion, const std::function<void(const Pago&)>& visitar)
{
    static const std::string sql = std::string("SELECT ") + columnas_pago + " FROM pagos ORDER BY numero";
    conexion.recorrer(sql, {}, [&](const Fila& fila) { visitar(leer_pago(fila)); });
}

// The id is the primary key, so the callback runs once at most and an order without a quote gives
// none.
std::optional<PresupuestoGuardado> leer_presupuesto(Conexion& conexion, std::int64_t id)
{
    static const std::string sql =
        std::string("SELECT ") + columnas_presupuesto + " FROM presupuestos WHERE id = ?";
    std::optional<PresupuestoGuardado> guardado;
    conexion.recorrer(sql, {id}, [&](const Fila& fila) { guardado = leer_presupuesto_guardado(fila); });
    return guardado;
}

Aceptacion guardar_presupuesto(Conexion& conexion, std::int64_t id, const Presupuesto& presupuesto)
{
    if (!existe_orden(conexion, id))
        return sin_orden(id, "el presupuesto");
    if (const auto motivo = motivo_rechazo(presupuesto))
        return {Aceptacion::Desenlace::rechazada, *motivo, 0};
    // The stored quote is passed along with the new one, so it has to be read before the row is
    // overwritten below.
    const GuardadoPresupuesto guardado =
        preparar_presupuesto(id, presupuesto, leer_presupuesto(conexion, id), hora_actual());
    // Without a note neither the quote nor the history is touched, and the caller gets the same
    // result as after a write.
    if (!guardado.nota)
        return {};
    const PresupuestoGuardado& nuevo = guardado.nuevo;
    // The first quote of an order inserts its row and later ones overwrite it, since the order's
    // id is the key. A column added to the table must go both in the list and in the DO UPDATE
    // part, or it would keep its old value. The validity is bound as a count of days, so
    // 1970-01-31 is 30, and `decidido` stays null until there is a decision.
    conexion.escribir_valores(
        "INSERT INTO presupuestos (id, centavos, valido_hasta, estado, via, hecho, decidido, puesto) VALUES "
        "(?, ?, "
        "?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET centavos = excluded.centavos, valido_hasta = "
        "excluded.valido_hasta, estado = excluded.estado, via = excluded.via, hecho = excluded.hecho, "
        "decidido = excluded.decidido, puesto = excluded.puesto",
        {id, nuevo.presupuesto.centavos,
         std::int64_t{nuevo.presupuesto.valido_hasta.time_since_epoch().count()},
         std::string(clave_estado_presupuesto(nuevo.presupuesto.estado)), nuevo.presupuesto.via,
         nuevo.hecho.time_since_epoch().count(),
         nuevo.decidido ? Valor(nuevo.decidido->time_since_epoch().count()) : Valor(), nuevo.puesto});
    // Written in the same transaction as the quote, so that neither is kept without the other.
    anotar_notas(conexion, id, {*guardado.nota});
    return {};
}

void recorrer_presupuestos(Conexion& conexion,
                           const std::function<void(std::int64_t, const PresupuestoGuardado&)>& visitar)
{
    static const std::string sql =
        std::string("SELECT ") + columnas_presupuesto + " FROM presupuestos ORDER BY id";
    conexion.recorrer(sql, {},
                      [&](const Fila& fila) { visitar(fila.entero(0), leer_presupuesto_guardado(fila)); });
}

} // namespace store::sqlite
