/*
 * Stores the details that go with each work order, its customer notices and the history of changes
 * to them, in two tables beside `registros`. Writers first look up the order's status: with no
 * such order they write nothing. Otherwise they read the old details, write the new ones and add
 * history rows. Several statements make up one such action, and outside a transaction `Conexion`
 * commits each by itself, so a caller that needs all or nothing wraps the call in `escribir_si` or
 * `escribir_junto`. Reads turn rows into structures by column position, so each SELECT list and
 * its reader must change together.
 */
#include "detalles_sqlite.h"

#include <algorithm>
#include <string>

namespace store::sqlite {

namespace {

// The time is milliseconds since 1970, UTC. `clave_nombre` and `telefono_digitos` are what the known
// clients are found by, kept with every save of the details.
constexpr const char* crear[] = {
    "CREATE TABLE IF NOT EXISTS detalles (\n"
    "    id INTEGER PRIMARY KEY,\n"
    "    telefono TEXT NOT NULL DEFAULT '',\n"
    "    telefono2 TEXT NOT NULL DEFAULT '',\n"
    "    correo TEXT NOT NULL DEFAULT '',\n"
    "    imei TEXT NOT NULL DEFAULT '',\n"
    "    tipo_codigo INTEGER NOT NULL DEFAULT 0,\n"
    "    codigo TEXT NOT NULL DEFAULT '',\n"
    "    accesorios INTEGER NOT NULL DEFAULT 0,\n"
    "    otros_accesorios TEXT NOT NULL DEFAULT '',\n"
    "    condicion TEXT NOT NULL DEFAULT '',\n"
    "    prometida TEXT NOT NULL DEFAULT '',\n"
    "    dias_garantia INTEGER,\n"
    "    garantia_de INTEGER,\n"
    "    entregada INTEGER,\n"
    "    aviso_hora INTEGER,\n"
    "    aviso_via TEXT,\n"
    "    aviso_estado TEXT,\n"
    "    aviso_puesto TEXT,\n"
    "    clave_nombre TEXT NOT NULL DEFAULT '',\n"
    "    telefono_digitos TEXT NOT NULL DEFAULT ''\n"
    ")",
    "CREATE INDEX IF NOT EXISTS detalles_clave_nombre ON detalles (clave_nombre, id DESC)",
    "CREATE INDEX IF NOT EXISTS detalles_telefono_digitos ON detalles (telefono_digitos, id DESC)",
    "CREATE TABLE IF NOT EXISTS historial_detalles (\n"
    "    numero INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "    orden INTEGER NOT NULL,\n"
    "    hora INTEGER NOT NULL,\n"
    "    puesto TEXT NOT NULL,\n"
    "    campo TEXT NOT NULL,\n"
    "    antes TEXT NOT NULL,\n"
    "    despues TEXT NOT NULL\n"
    ")",
    "CREATE INDEX IF NOT EXISTS historial_detalles_orden ON historial_detalles (orden, numero)",
};

// `guardados_de` reads these by position, 0 for `id` up to 17 for `aviso_puesto`, so a column put
// in the middle shifts every later index. The two search keys are left out because they serve only
// to find rows.
constexpr const char* columnas_detalles =
    "id, telefono, telefono2, correo, imei, tipo_codigo, codigo, accesorios, otros_accesorios, condicion, "
    "prometida, dias_garantia, garantia_de, entregada, aviso_hora, aviso_via, aviso_estado, aviso_puesto";

// Keeps null apart from zero: null means the event has not happened, while 0 would be a real time,
// the start of 1970.
std::optional<Hora> hora_de(const Fila& fila, int columna)
{
    if (fila.es_nulo(columna))
        return std::nullopt;
    return Hora(std::chrono::milliseconds(fila.entero(columna)));
}

// Reads four neighbouring columns from `desde`: time, channel, status and workstation. With
// `desde` 14 these are 14 to 17. The time alone decides whether there is a notice, so the other
// three may be null when it is.
std::optional<Aviso> aviso_de(const Fila& fila, int desde)
{
    const std::optional<Hora> hora = hora_de(fila, desde);
    if (!hora)
        return std::nullopt;
    return Aviso{*hora, std::string(fila.texto(desde + 1)), std::string(fila.texto(desde + 2)),
                 std::string(fila.texto(desde + 3))};
}

// Expects a row selected with `columnas_detalles`. The id in column 0 is not part of the result;
// callers that need it read it themselves.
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
    // For a null, the field keeps the value a new `Detalles` starts with, instead of the 0 a plain
    // integer read would give.
    if (!fila.es_nulo(11))
        detalles.dias_garantia = static_cast<int>(fila.entero(11));
    if (!fila.es_nulo(12))
        detalles.garantia_de = fila.entero(12);
    guardados.entregada = hora_de(fila, 13);
    guardados.aviso = aviso_de(fila, 14);
    return guardados;
}

std::int64_t ahora()
{
    return hora_actual().time_since_epoch().count();
}

// The order's status as stored; none when it is not.
std::optional<std::string> estado_de(Conexion& conexion, std::int64_t id)
{
    std::optional<std::string> estado;
    // `coalesce` turns a null status into an empty one, so an empty optional has one meaning: the
    // visitor never ran because the order does not exist.
    conexion.recorrer("SELECT coalesce(estado, '') FROM registros WHERE id = ?", {id},
                      [&](const Fila& fila) { estado = std::string(fila.texto(0)); });
    return estado;
}

std::optional<std::string> nombre_de(Conexion& conexion, std::int64_t id)
{
    std::optional<std::string> nombre;
    // Tells a missing order from one without a name in the same way as `estado_de`.
    conexion.recorrer("SELECT coalesce(nombre, '') FROM registros WHERE id = ?", {id},
                      [&](const Fila& fila) { nombre = std::string(fila.texto(0)); });
    return nombre;
}

// No value is bound as null, so a guarantee of 0 days and one never set remain different in the
// table.
Valor opcional(const std::optional<int>& valor)
{
    return valor ? Valor(std::int64_t{*valor}) : Valor();
}

// Both history queries select their seven columns in this order: numero, orden, hora, puesto,
// campo, antes, despues.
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

// Takes only the field and its old and new values from each note. Order, time and workstation are
// filled in here, and the table's AUTOINCREMENT gives the number.
void anotar_notas(Conexion& conexion, std::int64_t id, const std::vector<NotaDetalle>& notas)
{
    constexpr const char* insertar = "INSERT INTO historial_detalles (orden, hora, puesto, campo, antes, "
                                     "despues) VALUES (?, ?, ?, ?, ?, ?)";
    // Read once, so all notes of one save carry the same time.
    const std::int64_t hora = ahora();
    for (const NotaDetalle& nota : notas)
        conexion.escribir_valores(insertar,
                                  {id, hora, nombre_puesto(), nota.campo, nota.antes, nota.despues});
}

// Can run on each opening, since each statement does nothing when its object exists. Tables stand
// before their indexes in `crear`, and must stay so. A table already there is not altered, so a
// column added to the CREATE text does not reach existing files.
void asegurar_detalles(Conexion& conexion)
{
    for (const char* sentencia : crear)
        conexion.escribir(sentencia);
}

// Both tables are needed: with just one of them the count is 1 and the answer is no.
bool tiene_detalles(Conexion& conexion)
{
    return conexion.consultar_valor("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name IN "
                                    "('detalles', 'historial_detalles')") == Valor(std::int64_t{2});
}

std::optional<DetallesGuardados> leer_detalles(Conexion& conexion, std::int64_t id)
{
    // Built once, on the first call, and reused. As `id` is the primary key, the query returns one
    // row at most.
    static const std::string sql = std::string("SELECT ") + columnas_detalles + " FROM detalles WHERE id = ?";
    std::optional<DetallesGuardados> guardados;
    conexion.recorrer(sql, {id}, [&](const Fila& fila) { guardados = guardados_de(fila); });
    return guardados;
}

bool guardar_detalles(Conexion& conexion, std::int64_t id, const Detalles& detalles)
{
    const std::optional<std::string> estado = estado_de(conexion, id);
    if (!estado)
        return false;
    // The stored details must be read before the write below, because the history notes come from
    // comparing against them.
    const GuardadoDetalles guardado = preparar_guardado(*estado, detalles, leer_detalles(conexion, id));
    const Detalles& nuevos = guardado.nuevos;
    // Inserts the row or, if the order has one, updates it. `entregada` and the `aviso_` columns
    // are not named, so saving details leaves a recorded delivery or notice alone.
    constexpr const char* guardar =
        "INSERT INTO detalles (id, telefono, telefono2, correo, imei, tipo_codigo, codigo, accesorios, "
        "otros_accesorios, condicion, prometida, dias_garantia, garantia_de, clave_nombre, telefono_digitos) "
        "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?) ON CONFLICT (id) DO UPDATE SET "
        "telefono = excluded.telefono, telefono2 = excluded.telefono2, correo = excluded.correo, "
        "imei = excluded.imei, tipo_codigo = excluded.tipo_codigo, codigo = excluded.codigo, "
        "accesorios = excluded.accesorios, otros_accesorios = excluded.otros_accesorios, "
        "condicion = excluded.condicion, prometida = excluded.prometida, "
        "dias_garantia = excluded.dias_garantia, garantia_de = excluded.garantia_de, "
        "clave_nombre = excluded.clave_nombre, telefono_digitos = excluded.telefono_digitos";
    // Values follow the column list one for one. A `garantia_de` of 0 is stored as null, meaning
    // no order. The two search keys are worked out again on each save, the name from the order
    // itself and the digits from the first telephone only.
    conexion.escribir_valores(guardar, {id, nuevos.telefono, nuevos.telefono2, nuevos.correo, nuevos.imei,
                                        std::int64_t{static_cast<int>(nuevos.tipo_codigo)}, nuevos.codigo,
                                        std::int64_t{nuevos.accesorios}, nuevos.otros_accesorios,
                                        nuevos.condicion, nuevos.prometida, opcional(nuevos.dias_garantia),
                                        nuevos.garantia_de ? Valor(nuevos.garantia_de) : Valor(),
                                        clave_nombre(nombre_de(conexion, id).value_or("")),
                                        solo_digitos(nuevos.telefono)});
    // Runs after the insert because an order saved for the first time had no row to update until
    // then. The null check keeps the first delivery time if one is already stored.
    if (guardado.entregada)
        conexion.escribir_valores("UPDATE detalles SET entregada = ? WHERE id = ? AND entregada IS NULL",
                                  {ahora(), id});
    anotar_notas(conexion, id, guardado.notas);
    return true;
}

// Keeps only the latest notice in `detalles`; each one also leaves a note, so earlier ones can
// still be read in the history. The status stored is the order's at this moment and does not
// follow later changes.
bool anotar_aviso(Conexion& conexion, std::int64_t id, std::string_view via)
{
    const std::optional<std::string> estado = estado_de(conexion, id);
    if (!estado)
        return false;
    // An order without details gets a row here with the table's defaults. Its search keys stay
    // empty until `guardar_detalles` fills them, so `clientes_conocidos` does not find it before
    // then.
    constexpr const char* guardar =
        "INSERT INTO detalles (id, aviso_hora, aviso_via, aviso_estado, aviso_puesto) VALUES (?, ?, ?, ?, ?) "
        "ON CONFLICT (id) DO UPDATE SET aviso_hora = excluded.aviso_hora, aviso_via = excluded.aviso_via, "
        "aviso_estado = excluded.aviso_estado, aviso_puesto = excluded.aviso_puesto";
    conexion.escribir_valores(guardar, {id, ahora(), std::string(via), *estado, nombre_puesto()});
    anotar_notas(conexion, id, {nota_aviso(id, via, *estado)});
    return true;
}

void cerrar_si_entregada(Conexion& conexion, std::int64_t id)
{
    // A missing order gives an empty optional, which also differs from the delivered status, so
    // this one test covers both cases.
    if (estado_de(conexion, id) != std::optional<std::string>(estado_entregado))
        return;
    // Read before the update, which erases the code: the note below is made from the details as
    // they were.
    const std::optional<DetallesGuardados> guardados = leer_detalles(conexion, id);
    if (!guardados)
        return;
    // Delivery clears the unlock code and its type. `coalesce` fills in the delivery time only
    // when none is stored, so calling this again does not move it.
    conexion.escribir_valores(
        "UPDATE detalles SET codigo = '', tipo_codigo = 0, entregada = coalesce(entregada, ?) WHERE id = ?",
        {ahora(), id});
    if (const std::optional<NotaDetalle> nota = nota_codigo_entregado(id, guardados->detalles))
        anotar_notas(conexion, id, {*nota});
}

// Newest first, ordered by `numero` and not by time, because notes of one save share the same
// time.
std::vector<NotaDetalle> leer_notas(Conexion& conexion, std::int64_t id)
{
    std::vector<NotaDetalle> notas;
    conexion.recorrer("SELECT numero, orden, hora, puesto, campo, antes, despues FROM historial_detalles "
                      "WHERE orden = ? ORDER BY numero DESC",
                      {id}, [&](const Fila& fila) { notas.push_back(nota_de(fila)); });
    return notas;
}

// Goes from oldest to newest and hands over one note at a time, so the whole history is never held
// in memory.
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
    conexion.recorrer(sql, {}, [&](const Fila& fila) { visitar(fila.entero(0), guardados_de(fila)); });
}

// Reads fewer columns than `columnas_detalles`, in an order of its own, so the indexes here are
// not those of `guardados_de`. The rows come in no promised order.
void recorrer_seguimiento(Conexion& conexion, const std::function<void(const Seguimiento&)>& visitar,
                          const std::stop_token& parar)
{
    // One object serves all rows and is overwritten at each, so a visitor that wants to keep
    // something must copy it before returning.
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
                          // Asked after each visit, so the current row is still delivered. The
                          // exception is the way out, since `recorrer` offers its visitor no
                          // result to stop with.
                          if (parar.stop_requested())
                              throw LecturaInterrumpida();
                      });
}

std::vector<ClienteConocido> clientes_conocidos(Conexion& conexion, std::string_view texto,
                                                std::size_t limite)
{
    const PedidoClientes pedido = pedido_clientes(texto);
    // Digits take precedence: when the text yields any, the search goes by telephone, otherwise by
    // the name key. If both are empty there is nothing to search, and an open search would match
    // everyone.
    const std::string& desde = pedido.digitos.empty() ? pedido.clave : pedido.digitos;
    if (desde.empty() || limite == 0)
        return {};
    // Read in the index's order, a few more than asked for, so that repeated clients still fill the list.
    const std::string columna = pedido.digitos.empty() ? "clave_nombre" : "telefono_digitos";
    // The range from `desde` up to `fin_de_prefijo`, end not included, finds keys by their
    // beginning and can use the column's index, whose order the sort repeats. Among equal keys the
    // highest id comes first. Only one of two fixed column names is joined into the text; what the
    // user typed is bound. The join drops details whose order no longer exists.
    const std::string sql = "SELECT r.nombre, d.telefono, d.correo FROM detalles AS d JOIN registros AS r "
                            "ON r.id = d.id WHERE d." +
                            columna + " >= ? AND d." + columna + " < ? ORDER BY d." + columna +
                            ", d.id DESC LIMIT ?";
    std::vector<ClienteConocido> clientes;
    // With a limit of 5, up to 20 rows are read.
    conexion.recorrer(
        sql, {desde, fin_de_prefijo(desde), static_cast<std::int64_t>(limite * 4)}, [&](const Fila& fila) {
            // `recorrer` steps through all the rows it gets, so once the list is full the
            // remaining ones are passed over here.
            if (clientes.size() < limite)
                agregar_cliente(clientes, {std::string(fila.texto(0)), std::string(fila.texto(1)),
                                           std::string(fila.texto(2))});
        });
    return clientes;
}

} // namespace store::sqlite
