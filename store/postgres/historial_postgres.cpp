/*
 * Keeps a log of the changes to orders in `historial`, each row with its time, desk, action and
 * the order's values before and after, and reads it back as `Cambio` values. `anotar_cambio` takes
 * the earlier values from its caller but reads the later ones from `registros`, so it must run
 * after the write it records, in the same transaction. The lists, the deliveries and the restoring
 * of a deleted order all read through one column list and one row converter. Both sides of a row
 * follow `orden_valores`, with the amount split into a number and a text.
 */
#include "historial_postgres.h"

#include "esquema.h"
#include "transaccion.h"

#include "store/columnas.h"
#include "store/suma.h"

#include <array>
#include <cctype>
#include <string>

namespace store::postgres {

namespace {

// The cast matters: `std::tolower` is undefined for a negative char. It works byte by byte, which
// suits plain column names only.
std::string minusculas(std::string texto)
{
    for (char& letra : texto)
        letra = static_cast<char>(std::tolower(static_cast<unsigned char>(letra)));
    return texto;
}

// The amount before and after as `registros` keeps it: a number in `*_monto`, a text in
// `*_monto_texto`, or neither. The time is milliseconds since 1970, UTC.
std::string sql_crear_historial()
{
    std::string valores;
    for (const char* lado : {"antes_", "despues_"}) {
        // The amount is left out of the loop because it takes two columns, added after the texts.
        for (const int posicion : orden_valores)
            if (posicion != Monto)
                valores += std::string(",\n    ") + lado +
                           minusculas(columnas[static_cast<std::size_t>(posicion)].nombre) + " text";
        valores += std::string(",\n    ") + lado + "monto double precision";
        valores += std::string(",\n    ") + lado + "monto_texto text";
    }
    // Everything is made only if missing, so the script can run again over a finished table;
    // `asegurar_historial` relies on that.
    std::string crear = "CREATE TABLE IF NOT EXISTS historial (\n"
                        "    numero bigint GENERATED ALWAYS AS IDENTITY PRIMARY KEY,\n"
                        "    orden bigint NOT NULL,\n"
                        "    hora bigint NOT NULL,\n"
                        "    puesto text NOT NULL,\n"
                        "    accion text NOT NULL" +
                        valores + "\n);\n";
    // An order's changes in the order they happened; and the deliveries in a span of time, by status
    // then time, so that asking for them reads only what it returns.
    crear += "CREATE INDEX IF NOT EXISTS historial_orden ON historial (orden, numero);\n"
             "CREATE INDEX IF NOT EXISTS historial_estado_hora ON historial (despues_estado, hora);\n";
    return crear;
}

// With an empty prefix it gives the names of the columns of `registros` itself, as
// `restaurar_orden` needs.
std::string columnas_lado(const char* lado)
{
    return columnas_con_prefijo(lado) + ", " + lado + "monto_texto";
}

const std::string& columnas_cambio()
{
    static const std::string columnas_leidas =
        "numero, orden, hora, puesto, accion, " + columnas_lado("antes_") + ", " + columnas_lado("despues_");
    return columnas_leidas;
}

// The values start after numero, orden, hora, puesto and accion, which are columns 0 to 4.
constexpr int primer_valor = 5;
// One more than the values, for the amount's text. With 8 values a side, the earlier ones take
// columns 5 to 13 and the later ones start at 14.
constexpr int valores_por_lado = columnas_valores + 1;

// Rebuilds one side of a change from the columns starting at `desde`; the id comes from the
// caller, since the sides do not repeat it.
Registro registro_de(const Fila& fila, std::int64_t id, int desde)
{
    Registro registro;
    registro.id = id;
    for (std::size_t i = 0; i < orden_valores.size(); ++i) {
        const int columna = desde + static_cast<int>(i);
        const int posicion = orden_valores[i];
        // Only the amount has no text member, so it falls to the branches below. A null text
        // leaves the field at its default.
        if (const auto campo = columnas[static_cast<std::size_t>(posicion)].texto) {
            if (!fila.es_nulo(columna))
                registro.*campo = fila.texto(columna);
        } else if (!fila.es_nulo(columna)) {
            registro.monto = fila.real(columna);
        } else if (!fila.es_nulo(desde + columnas_valores)) {
            // The amount's text sits just past the side's values. It is looked at only when the
            // number is null, and with both null the amount stays unset.
            registro.monto = std::string(fila.texto(desde + columnas_valores));
        }
    }
    return registro;
}

// The visitor gets a change that lasts only for its call; `leer_cambios` copies each one for that
// reason.
void visitar_cambios(Conexion& conexion, const std::string& sql, const std::vector<Dato>& datos,
                     const std::function<void(const Cambio&)>& visitar)
{
    conexion.recorrer(sql.c_str(), datos, [&](const Fila& fila) {
        const std::optional<Accion> accion = accion_de(fila.texto(4));
        // A word another program wrote is no change this one knows how to show.
        if (!accion)
            return;
        Cambio cambio;
        cambio.numero = fila.entero(0);
        cambio.id = fila.entero(1);
        cambio.hora = Hora(std::chrono::milliseconds(fila.entero(2)));
        cambio.puesto = fila.texto(3);
        cambio.accion = *accion;
        // A side the action does not have is stored as nulls. Reading it anyway would give a blank
        // order in place of none.
        if (tiene_antes(*accion))
            cambio.antes = registro_de(fila, cambio.id, primer_valor);
        if (tiene_despues(*accion))
            cambio.despues = registro_de(fila, cambio.id, primer_valor + valores_por_lado);
        visitar(cambio);
    });
}

std::vector<Cambio> leer_cambios(Conexion& conexion, const std::string& sql, const std::vector<Dato>& datos)
{
    std::vector<Cambio> cambios;
    visitar_cambios(conexion, sql, datos, [&](const Cambio& cambio) { cambios.push_back(cambio); });
    return cambios;
}

// The texts, then the amount as a number or as a text.
void agregar_valores(std::vector<Dato>& datos, const std::optional<Registro>& registro)
{
    // The texts go first and the amount after them, while `registro_de` reads by place in
    // `orden_valores`; the two agree only as long as Monto is last there.
    for (const int posicion : orden_valores)
        if (posicion != Monto) {
            // Without an order a null is still added for each text, so the values keep matching
            // the numbered markers.
            if (registro)
                datos.emplace_back(texto_columna(*registro, posicion));
            else
                datos.emplace_back(std::monostate{});
        }
    // The number's column is double precision, so a whole amount is widened: 150 is bound as 150.0
    // followed by a null. An amount typed as words is bound as a null followed by the text, and no
    // amount as two nulls.
    const Valor monto = registro ? registro->monto : Valor();
    if (const auto* real = std::get_if<double>(&monto))
        datos.emplace_back(*real);
    else if (const auto* entero = std::get_if<std::int64_t>(&monto))
        datos.emplace_back(static_cast<double>(*entero));
    else
        datos.emplace_back(std::monostate{});
    if (const auto* texto = std::get_if<std::string>(&monto))
        datos.emplace_back(*texto);
    else
        datos.emplace_back(std::monostate{});
}

// Numbers run on from `desde`: marcadores(3, 3) gives "$3, $4, $5".
std::string marcadores(int desde, int cuantos)
{
    std::string texto;
    for (int i = 0; i < cuantos; ++i)
        texto += (i ? ", $" : "$") + std::to_string(desde + i);
    return texto;
}

} // namespace

void crear_historial(Conexion& conexion)
{
    static const std::string crear = sql_crear_historial();
    conexion.ejecutar_guion(crear.c_str());
}

void asegurar_historial(Conexion& conexion)
{
    if (conexion.consultar_texto("SELECT (to_regclass('historial') IS NOT NULL)::text") == "true")
        return;
    Transaccion transaccion(conexion);
    // A second program making the table waits here until the first one's transaction ends, then
    // its script finds everything made and changes nothing.
    conexion.ejecutar("SELECT pg_advisory_xact_lock(hashtext('bruvela historial'))");
    crear_historial(conexion);
    transaccion.confirmar();
}

// Gives the order as the table holds it now, or nothing when it is not stored. The version is
// among the columns read but is not copied into the result.
std::optional<Registro> leer_orden(Conexion& conexion, std::int64_t id)
{
    static const std::string sql =
        std::string("SELECT ") + sql::columnas_leidas + " FROM registros WHERE id = $1";
    // Read by position: a table laid out otherwise fails rather than mixing up the values.
    static constexpr std::array<Oid, 11> tipos = {tipo_int8,   tipo_text, tipo_text, tipo_text,
                                                  tipo_text,   tipo_text, tipo_text, tipo_text,
                                                  tipo_float8, tipo_text, tipo_int8};
    std::optional<Registro> registro;
    conexion.recorrer(
        sql.c_str(), {id},
        [&](const Fila& fila) {
            Registro& leido = registro.emplace();
            leido.id = fila.entero(Id);
            for (int posicion = 0; posicion < columnas_registro; ++posicion)
                if (const auto campo = columnas[static_cast<std::size_t>(posicion)].texto)
                    leido.*campo = fila.texto(posicion);
            // The number comes first and the text only in its absence; the table's CHECK does not
            // let both be set.
            if (!fila.es_nulo(Monto))
                leido.monto = fila.real(Monto);
            else if (!fila.es_nulo(sql::columna_monto_texto))
                leido.monto = std::string(fila.texto(sql::columna_monto_texto));
        },
        tipos);
    return registro;
}

void anotar_cambio(Conexion& conexion, Accion accion, std::int64_t id, const std::optional<Registro>& antes)
{
    // Four markers for the order, time, desk and action, then both sides: with 9 columns a side,
    // $1 to $22.
    static const std::string insertar = "INSERT INTO historial (orden, hora, puesto, accion, " +
                                        columnas_lado("antes_") + ", " + columnas_lado("despues_") +
                                        ") VALUES (" + marcadores(1, 4 + 2 * valores_por_lado) + ")";
    std::vector<Dato> datos = {id, static_cast<std::int64_t>(hora_actual().time_since_epoch().count()),
                               nombre_puesto(), std::string(nombre_accion(accion))};
    agregar_valores(datos, antes);
    // Reading the row back records what the table really kept. For an action that leaves no order
    // behind, this side is all nulls.
    agregar_valores(datos, tiene_despues(accion) ? leer_orden(conexion, id) : std::nullopt);
    conexion.ejecutar(insertar.c_str(), datos);
}

void recorrer_cambios(Conexion& conexion, const std::function<void(const Cambio&)>& visitar)
{
    static const std::string sql = "SELECT " + columnas_cambio() + " FROM historial ORDER BY numero";
    visitar_cambios(conexion, sql, {}, visitar);
}

std::vector<Cambio> leer_historial(Conexion& conexion, std::int64_t id)
{
    static const std::string sql =
        "SELECT " + columnas_cambio() + " FROM historial WHERE orden = $1 ORDER BY numero DESC";
    return leer_cambios(conexion, sql, {id});
}

// One entry for each order that is gone now, newest deletion first. An order deleted twice shows
// only its last deletion, and one deleted and then restored does not show, since its last change
// is the restoring. The check on `registros` also leaves out an order put back without a logged
// change.
std::vector<Cambio> leer_eliminadas(Conexion& conexion)
{
    static const std::string sql =
        "SELECT " + columnas_cambio() +
        " FROM historial AS h WHERE accion = 'eliminar'"
        " AND numero = (SELECT max(numero) FROM historial WHERE orden = h.orden)"
        " AND NOT EXISTS (SELECT 1 FROM registros WHERE id = h.orden) ORDER BY numero DESC";
    return leer_cambios(conexion, sql, {});
}

// The span includes `desde` and excludes `hasta`, so a delivery on the border of two adjoining
// spans counts once. IS DISTINCT FROM lets in an order inserted as already delivered, whose
// earlier status is null and would fail a plain comparison. Saving a delivered order again does
// not count, nor does restoring one.
std::vector<Cambio> leer_entregas(Conexion& conexion, Hora desde, Hora hasta)
{
    static const std::string sql =
        "SELECT " + columnas_cambio() +
        " FROM historial WHERE despues_estado = $1 AND hora >= $2 AND hora < $3"
        " AND accion IN ('insertar', 'actualizar') AND antes_estado IS DISTINCT FROM despues_estado"
        " ORDER BY hora, numero";
    return leer_cambios(conexion, sql,
                        {std::string(estado_entregado),
                         static_cast<std::int64_t>(desde.time_since_epoch().count()),
                         static_cast<std::int64_t>(hasta.time_since_epoch().count())});
}

// Puts a deleted order back under its old id with the values it had when deleted, and logs the
// restoring. Returns false, with nothing written, if the order has no history, its last change is
// not a deletion, or it is stored already.
bool restaurar_orden(Conexion& conexion, std::int64_t id)
{
    static const std::string ultimo =
        "SELECT " + columnas_cambio() + " FROM historial WHERE orden = $1 ORDER BY numero DESC LIMIT 1";
    // The identity is not moved: the next insert still gets a number never given. The version is
    // taken past every one the order had: each update moved it and the count of writes by one, so
    // the count is past them all, and a desk that read the order before its delete is told it changed.
    static const std::string insertar =
        "INSERT INTO registros (id, " + columnas_lado("") +
        ", monto_suma, version) OVERRIDING SYSTEM VALUE VALUES (" + marcadores(1, 2 + valores_por_lado) +
        ", (SELECT least(cuenta + 1, 2147483647)::integer FROM registros_cambios))";
    const std::vector<Cambio> cambios = leer_cambios(conexion, ultimo, {id});
    if (cambios.empty() || cambios.front().accion != Accion::eliminar || leer_orden(conexion, id))
        return false;
    // The optional is filled only for actions that `tiene_antes` accepts, so this relies on a
    // deletion being one of them.
    const Registro& antes = *cambios.front().antes;
    // The values go in the order of the insert's columns: the id, the nine or so of
    // `columnas_lado`, then what the total adds. The version has no marker, as the statement works
    // it out.
    std::vector<Dato> datos = {id};
    agregar_valores(datos, antes);
    // What the total adds for an amount kept as text; for a number the table works it out itself.
    if (const auto* texto = std::get_if<std::string>(&antes.monto)) {
        // The sum's value may come back whole or real; the column is double precision, so either
        // is bound as a double.
        const Valor sumado = valores_en_suma({*texto}).front();
        datos.emplace_back(std::holds_alternative<double>(sumado)
                               ? std::get<double>(sumado)
                               : static_cast<double>(std::get<std::int64_t>(sumado)));
    } else {
        // A null is enough here: `registros_preparar` copies the number into monto_suma, and
        // leaves it null when there is no amount.
        datos.emplace_back(std::monostate{});
    }
    conexion.ejecutar(insertar.c_str(), datos);
    // Comes after the insert, so that the values logged as the later side are those of the
    // restored row.
    anotar_cambio(conexion, Accion::restaurar, id, std::nullopt);
    return true;
}

} // namespace store::postgres
