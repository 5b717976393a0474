/*
 * Keeps the contact, warranty, delivery and notice details of orders in PostgreSQL, one row an
 * order in `detalles`, with a log of notes in `historial_detalles`. Saving details, recording a
 * notice and closing a delivered order start by locking the order's row in `registros` and then
 * run several statements, so they need a transaction opened by the caller: without one the lock
 * ends with its own statement. Reads turn rows into values by column position, through shared
 * converters. The triggers on `detalles` call functions made together with `registros`, so that
 * table's script has to run first.
 */
#include "detalles_postgres.h"

#include "transaccion.h"

#include <array>
#include <string>

namespace store::postgres {

namespace {

// As the file keeps them, with every integer a bigint so that each reads one way. A write to the details
// notifies the desks and moves the change counter as a write to the orders does, so that another desk's
// notice or details reach every list. The keys compare as bytes, as the range of a prefix needs.
constexpr const char* crear = R"sql(
CREATE TABLE detalles (
    id bigint PRIMARY KEY,
    telefono text NOT NULL DEFAULT '',
    telefono2 text NOT NULL DEFAULT '',
    correo text NOT NULL DEFAULT '',
    imei text NOT NULL DEFAULT '',
    tipo_codigo bigint NOT NULL DEFAULT 0,
    codigo text NOT NULL DEFAULT '',
    accesorios bigint NOT NULL DEFAULT 0,
    otros_accesorios text NOT NULL DEFAULT '',
    condicion text NOT NULL DEFAULT '',
    prometida text NOT NULL DEFAULT '',
    dias_garantia bigint,
    garantia_de bigint,
    entregada bigint,
    aviso_hora bigint,
    aviso_via text,
    aviso_estado text,
    aviso_puesto text,
    clave_nombre text COLLATE "C" NOT NULL DEFAULT '',
    telefono_digitos text COLLATE "C" NOT NULL DEFAULT ''
);
CREATE INDEX detalles_clave_nombre ON detalles (clave_nombre, id DESC);
CREATE INDEX detalles_telefono_digitos ON detalles (telefono_digitos, id DESC);
CREATE TABLE historial_detalles (
    numero bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,
    orden bigint NOT NULL,
    hora bigint NOT NULL,
    puesto text NOT NULL,
    campo text NOT NULL,
    antes text NOT NULL,
    despues text NOT NULL
);
CREATE INDEX historial_detalles_orden ON historial_detalles (orden, numero);
CREATE TRIGGER detalles_avisar AFTER INSERT OR UPDATE OR DELETE ON detalles
    FOR EACH ROW EXECUTE FUNCTION registros_avisar();
CREATE TRIGGER detalles_contar_cambio AFTER INSERT OR UPDATE OR DELETE OR TRUNCATE ON detalles
    FOR EACH STATEMENT EXECUTE FUNCTION registros_contar_cambio();
)sql";

// The order here is what `guardados_de` counts on: id is column 0, telefono 1, and so on to the
// notice in 14 to 17. A column added in the middle shifts every number after it. The two search
// columns, clave_nombre and telefono_digitos, are left out because they are worked out again at
// each save.
constexpr const char* columnas_detalles =
    "id, telefono, telefono2, correo, imei, tipo_codigo, codigo, accesorios, otros_accesorios, condicion, "
    "prometida, dias_garantia, garantia_de, entregada, aviso_hora, aviso_via, aviso_estado, aviso_puesto";

// Times are kept as milliseconds since the clock's epoch; a null column means that it has not
// happened, which differs from a time of 0.
std::optional<Hora> hora_de(const Fila& fila, int columna)
{
    if (fila.es_nulo(columna))
        return std::nullopt;
    return Hora(std::chrono::milliseconds(fila.entero(columna)));
}

// Takes four columns in a row from `desde`: time, means, status and desk. The time alone decides
// whether there is a notice, so the other three are not looked at when it is null. The full read
// starts at 14, the follow-up read at 6.
std::optional<Aviso> aviso_de(const Fila& fila, int desde)
{
    const std::optional<Hora> hora = hora_de(fila, desde);
    if (!hora)
        return std::nullopt;
    return Aviso{*hora, std::string(fila.texto(desde + 1)), std::string(fila.texto(desde + 2)),
                 std::string(fila.texto(desde + 3))};
}

// Column 0, the id, is not kept in the result, so a caller walking many rows must read it from the
// row itself. The two warranty fields keep their defaults when their columns are null.
DetallesGuardados guardados_de(const Fila& fila)
{
    DetallesGuardados guardados;
    Detalles& detalles = guardados.detalles;
    detalles.telefono = fila.texto(1);
    detalles.telefono2 = fila.texto(2);
    detalles.correo = fila.texto(3);
    detalles.imei = fila.texto(4);
    detalles.tipo_codigo = static_cast<TipoCodigo>(fila.entero(5));
    detalles.codigo = fila.texto(6);
    detalles.accesorios = static_cast<std::uint32_t>(fila.entero(7));
    detalles.otros_accesorios = fila.texto(8);
    detalles.condicion = fila.texto(9);
    detalles.prometida = fila.texto(10);
    if (!fila.es_nulo(11))
        detalles.dias_garantia = static_cast<int>(fila.entero(11));
    if (!fila.es_nulo(12))
        detalles.garantia_de = fila.entero(12);
    guardados.entregada = hora_de(fila, 13);
    guardados.aviso = aviso_de(fila, 14);
    return guardados;
}

// The bare count is stored and `hora_de` reads it back as milliseconds, so the unit must stay the
// same on both sides.
std::int64_t ahora()
{
    return hora_actual().time_since_epoch().count();
}

// The order's status as stored, the order locked until the transaction ends; none when it is not stored.
std::optional<std::string> estado_de(Conexion& conexion, std::int64_t id)
{
    // The coalesce in the query turns a null status into an empty text, so an empty optional can
    // only mean that the order has no row.
    std::optional<std::string> estado;
    conexion.recorrer("SELECT coalesce(estado, '') FROM registros WHERE id = $1 FOR UPDATE", {id},
                      [&](const Fila& fila) { estado = std::string(fila.texto(0)); });
    return estado;
}

std::string nombre_de(Conexion& conexion, std::int64_t id)
{
    return conexion.consultar_texto("SELECT nombre FROM registros WHERE id = $1", {id}).value_or("");
}

// No value is bound as null rather than as 0, so a warranty of 0 days and one never filled in stay
// apart when read back.
Dato opcional(const std::optional<int>& valor)
{
    return valor ? Dato(std::int64_t{*valor}) : Dato();
}

// Both queries over `historial_detalles` list their columns in this order: numero, orden, hora,
// puesto, campo, antes, despues.
NotaDetalle nota_de(const Fila& fila)
{
    return {fila.entero(0),
            fila.entero(1),
            Hora(std::chrono::milliseconds(fila.entero(2))),
            std::string(fila.texto(3)),
            std::string(fila.texto(4)),
            std::string(fila.texto(5)),
            std::string(fila.texto(6))};
}

} // namespace

// The order, time and desk written come from `id`, the clock and `nombre_puesto`, not from the
// notes, of which only the field and its two values are used. An empty list writes nothing.
void anotar_notas(Conexion& conexion, std::int64_t id, const std::vector<NotaDetalle>& notas)
{
    constexpr const char* insertar = "INSERT INTO historial_detalles (orden, hora, puesto, campo, antes, "
                                     "despues) VALUES ($1, $2, $3, $4, $5, $6)";
    // Read once, so that all the notes of one save carry the same time; `numero` still tells their
    // order.
    const std::int64_t hora = ahora();
    for (const NotaDetalle& nota : notas)
        conexion.ejecutar(insertar, {id, hora, nombre_puesto(), nota.campo, nota.antes, nota.despues});
}

void crear_detalles(Conexion& conexion)
{
    conexion.ejecutar_guion(crear);
}

void asegurar_detalles(Conexion& conexion)
{
    constexpr const char* existe = "SELECT (to_regclass('detalles') IS NOT NULL)::text";
    // The usual case, with the table already there, ends here without a transaction or a lock.
    if (conexion.consultar_texto(existe) == "true")
        return;
    Transaccion transaccion(conexion);
    // Two programs may both have found the table missing. The lock lasts until the transaction
    // ends, so the second waits here until the first has finished.
    conexion.ejecutar("SELECT pg_advisory_xact_lock(hashtext('bruvela detalles'))");
    // Asked again under the lock: the script has no IF NOT EXISTS, so running it after another
    // program made the table would fail.
    if (conexion.consultar_texto(existe) != "true")
        crear_detalles(conexion);
    transaccion.confirmar();
}

// The id is the primary key, so the visitor runs once at most; an order without details gives an
// empty optional, not blank details.
std::optional<DetallesGuardados> leer_detalles(Conexion& conexion, std::int64_t id)
{
    static const std::string sql =
        std::string("SELECT ") + columnas_detalles + " FROM detalles WHERE id = $1";
    std::optional<DetallesGuardados> guardados;
    conexion.recorrer(sql.c_str(), {id}, [&](const Fila& fila) { guardados = guardados_de(fila); });
    return guardados;
}

// Returns false, with nothing written, when the order is not stored. Otherwise `preparar_guardado`
// gets the order's status, the new details and the stored ones, and its answer drives the three
// writes below: the row, the delivery time and the notes.
bool guardar_detalles(Conexion& conexion, std::int64_t id, const Detalles& detalles)
{
    // The lock comes before the stored details are read. Two desks saving the same order then take
    // turns, and the second compares against what the first left rather than against an older row.
    const std::optional<std::string> estado = estado_de(conexion, id);
    if (!estado)
        return false;
    const GuardadoDetalles guardado = preparar_guardado(*estado, detalles, leer_detalles(conexion, id));
    const Detalles& nuevos = guardado.nuevos;
    // One statement serves the first save and later ones. It names neither entregada nor the aviso
    // columns, so a conflict leaves those as they were.
    constexpr const char* guardar =
        "INSERT INTO detalles (id, telefono, telefono2, correo, imei, tipo_codigo, codigo, accesorios, "
        "otros_accesorios, condicion, prometida, dias_garantia, garantia_de, clave_nombre, telefono_digitos) "
        "VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, $10, $11, $12, $13, $14, $15) ON CONFLICT (id) DO "
        "UPDATE "
        "SET telefono = excluded.telefono, telefono2 = excluded.telefono2, correo = excluded.correo, "
        "imei = excluded.imei, tipo_codigo = excluded.tipo_codigo, codigo = excluded.codigo, "
        "accesorios = excluded.accesorios, otros_accesorios = excluded.otros_accesorios, "
        "condicion = excluded.condicion, prometida = excluded.prometida, "
        "dias_garantia = excluded.dias_garantia, garantia_de = excluded.garantia_de, "
        "clave_nombre = excluded.clave_nombre, telefono_digitos = excluded.telefono_digitos";
    // The values follow $1 to $15 in the column list's order. The name key comes from the order's
    // own name in `registros`, and the digits from the first phone only, so a client is not found
    // by telefono2.
    conexion.ejecutar(guardar, {id, nuevos.telefono, nuevos.telefono2, nuevos.correo, nuevos.imei,
                                std::int64_t{static_cast<int>(nuevos.tipo_codigo)}, nuevos.codigo,
                                std::int64_t{nuevos.accesorios}, nuevos.otros_accesorios, nuevos.condicion,
                                nuevos.prometida, opcional(nuevos.dias_garantia),
                                nuevos.garantia_de ? Dato(nuevos.garantia_de) : Dato(),
                                clave_nombre(nombre_de(conexion, id)), solo_digitos(nuevos.telefono)});
    // Runs after the row surely exists. The IS NULL condition keeps the first delivery time:
    // saving a delivered order again does not move it.
    if (guardado.entregada)
        conexion.ejecutar("UPDATE detalles SET entregada = $1 WHERE id = $2 AND entregada IS NULL",
                          {ahora(), id});
    anotar_notas(conexion, id, guardado.notas);
    return true;
}

// Keeps just the latest notice in the order's row, making the row with default details if there
// was none; the earlier notices live on as notes. Returns false when the order is not stored.
bool anotar_aviso(Conexion& conexion, std::int64_t id, std::string_view via)
{
    const std::optional<std::string> estado = estado_de(conexion, id);
    if (!estado)
        return false;
    constexpr const char* guardar =
        "INSERT INTO detalles (id, aviso_hora, aviso_via, aviso_estado, aviso_puesto) VALUES ($1, $2, $3, "
        "$4, "
        "$5) ON CONFLICT (id) DO UPDATE SET aviso_hora = excluded.aviso_hora, aviso_via = "
        "excluded.aviso_via, "
        "aviso_estado = excluded.aviso_estado, aviso_puesto = excluded.aviso_puesto";
    // The status saved is the one the order had when the notice was given, which the order's later
    // changes do not touch.
    conexion.ejecutar(guardar, {id, ahora(), std::string(via), *estado, nombre_puesto()});
    anotar_notas(conexion, id, {nota_aviso(id, via, *estado)});
    return true;
}

void cerrar_si_entregada(Conexion& conexion, std::int64_t id)
{
    // An order that is not stored gives an empty optional, which also differs from the delivered
    // status, so it leaves here too.
    if (estado_de(conexion, id) != std::optional<std::string>(estado_entregado))
        return;
    // Read before the update, because the note is built from the code that the update wipes.
    const std::optional<DetallesGuardados> guardados = leer_detalles(conexion, id);
    if (!guardados)
        return;
    // Clears the code and its type once the order is delivered, and fills in the delivery time
    // only if there was none.
    conexion.ejecutar(
        "UPDATE detalles SET codigo = '', tipo_codigo = 0, entregada = coalesce(entregada, $1) WHERE id = $2",
        {ahora(), id});
    if (const std::optional<NotaDetalle> nota = nota_codigo_entregado(id, guardados->detalles))
        anotar_notas(conexion, id, {*nota});
}

// One order's notes, newest first; `numero` decides, since notes of one save share their time.
std::vector<NotaDetalle> leer_notas(Conexion& conexion, std::int64_t id)
{
    std::vector<NotaDetalle> notas;
    conexion.recorrer("SELECT numero, orden, hora, puesto, campo, antes, despues FROM historial_detalles "
                      "WHERE orden = $1 ORDER BY numero DESC",
                      {id}, [&](const Fila& fila) { notas.push_back(nota_de(fila)); });
    return notas;
}

// Every order's notes in the order they were written, handed over one at a time instead of
// gathered in memory.
void recorrer_notas(Conexion& conexion, const std::function<void(const NotaDetalle&)>& visitar)
{
    conexion.recorrer("SELECT numero, orden, hora, puesto, campo, antes, despues FROM historial_detalles "
                      "ORDER BY numero",
                      {}, [&](const Fila& fila) { visitar(nota_de(fila)); });
}

void recorrer_detalles(Conexion& conexion,
                       const std::function<void(std::int64_t, const DetallesGuardados&)>& visitar)
{
    static const std::string sql = std::string("SELECT ") + columnas_detalles + " FROM detalles ORDER BY id";
    conexion.recorrer(sql.c_str(), {},
                      [&](const Fila& fila) { visitar(fila.entero(0), guardados_de(fila)); });
}

// Reads only the columns that following up needs, in no set order. Stopping is told by throwing
// `LecturaInterrumpida` out of the walk, so a caller that passes a live token must be ready to
// catch it.
void recorrer_seguimiento(Conexion& conexion, const std::function<void(const Seguimiento&)>& visitar,
                          const std::stop_token& parar)
{
    // One object is filled again for each row, every field being set each time. A visitor that
    // wants to keep it past its call must copy it.
    Seguimiento seguimiento;
    conexion.recorrer("SELECT id, telefono, telefono2, imei, prometida, entregada, aviso_hora, aviso_via, "
                      "aviso_estado, aviso_puesto FROM detalles",
                      {}, [&](const Fila& fila) {
                          seguimiento.id = fila.entero(0);
                          seguimiento.telefono = fila.texto(1);
                          seguimiento.telefono2 = fila.texto(2);
                          seguimiento.imei = fila.texto(3);
                          seguimiento.prometida = fila.texto(4);
                          seguimiento.entregada = hora_de(fila, 5);
                          seguimiento.aviso = aviso_de(fila, 6);
                          visitar(seguimiento);
                          if (parar.stop_requested())
                              throw LecturaInterrumpida();
                      });
}

// Suggests clients whose phone or name begins with what was typed. Digits, when there are any,
// take precedence over the name key, and a search with neither returns nothing without asking the
// server.
std::vector<ClienteConocido> clientes_conocidos(Conexion& conexion, std::string_view texto,
                                                std::size_t limite)
{
    const PedidoClientes pedido = pedido_clientes(texto);
    const std::string& desde = pedido.digitos.empty() ? pedido.clave : pedido.digitos;
    if (desde.empty() || limite == 0)
        return {};
    // Read in the index's order, a few more than asked for, so that repeated clients still fill the list.
    const std::string columna = pedido.digitos.empty() ? "clave_nombre" : "telefono_digitos";
    // Only one of two fixed column names is joined into the text; what was typed is bound. The
    // range takes in its start and leaves out its end, so the column's index serves both the range
    // and the order. With a limit of 8, up to 32 rows are read.
    const std::string sql = "SELECT coalesce(r.nombre, ''), d.telefono, d.correo FROM detalles AS d JOIN "
                            "registros AS r ON r.id = d.id WHERE d." +
                            columna + " >= $1 AND d." + columna + " < $2 ORDER BY d." + columna +
                            ", d.id DESC LIMIT $3";
    std::vector<ClienteConocido> clientes;
    conexion.recorrer(sql.c_str(), {desde, fin_de_prefijo(desde), static_cast<std::int64_t>(limite * 4)},
                      [&](const Fila& fila) {
                          // Once the list is full the remaining rows are passed over.
                          if (clientes.size() < limite)
                              agregar_cliente(clientes,
                                              {std::string(fila.texto(0)), std::string(fila.texto(1)),
                                               std::string(fila.texto(2))});
                      });
    return clientes;
}

} // namespace store::postgres
