/*
 * Keeps the log of changes to orders in the table `historial` and answers questions from it.
 * Writing goes through anotar_cambio, which pairs the values its caller read beforehand with those
 * the order has now, so it must run after the order's own write and in the same transaction.
 * Reading goes through visitar_cambios, which turns rows into Cambio objects by column position;
 * the queries differ in filter and order but share one column list. Restoring a deleted order
 * joins both sides: it takes the values from the last logged change, inserts them again and logs
 * that too.
 */
#include "historial_sqlite.h"

#include "esquema.h"

#include "store/columnas.h"

#include <cctype>
#include <string>

namespace store::sqlite {

namespace {

// The values before and after are kept as `registros` keeps them; the amount's column has no type,
// so that a number, a text or a null stays what it was. The time is milliseconds since 1970, UTC.
std::string sql_crear_historial()
{
    // Gathers the value columns twice, first with the prefix antes_ and then with despues_; the
    // status, for one, becomes antes_estado TEXT and despues_estado TEXT.
    std::string valores;
    for (const char* lado : {"antes_", "despues_"})
        for (const int posicion : orden_valores) {
            const Columna& columna = columnas[static_cast<std::size_t>(posicion)];
            std::string nombre = columna.nombre;
            // The cast to unsigned char is needed because std::tolower is undefined for a negative
            // char.
            for (char& letra : nombre)
                letra = static_cast<char>(std::tolower(static_cast<unsigned char>(letra)));
            valores += std::string(",\n    ") + lado + nombre + (columna.texto ? " TEXT" : "");
        }
    return "CREATE TABLE IF NOT EXISTS historial (\n"
           "    numero INTEGER PRIMARY KEY AUTOINCREMENT,\n"
           "    orden INTEGER NOT NULL,\n"
           "    hora INTEGER NOT NULL,\n"
           "    puesto TEXT NOT NULL,\n"
           "    accion TEXT NOT NULL" +
           valores + "\n)";
}

// An order's changes in the order they happened; and the deliveries in a span of time, by status
// then time, so that asking for them reads only what it returns.
constexpr const char* crear_indices[] = {
    "CREATE INDEX IF NOT EXISTS historial_orden ON historial (orden, numero)",
    "CREATE INDEX IF NOT EXISTS historial_estado_hora ON historial (despues_estado, hora)",
};

// The list of columns for the SELECTs whose rows visitar_cambios reads. Its order is a contract
// with that function's indexes: numero is 0, accion is 4, and the values follow. Naming the
// columns keeps reads independent of their order in the table.
const std::string& columnas_cambio()
{
    static const std::string columnas_leidas = "numero, orden, hora, puesto, accion, " +
                                               columnas_con_prefijo("antes_") + ", " +
                                               columnas_con_prefijo("despues_");
    return columnas_leidas;
}

// Index of the first antes_ value, after the five columns numero, orden, hora, puesto and accion.
// A column added before the values must move it.
constexpr int primer_valor = 5;

// Reads one side of a change, with `desde` as the index of its first value. It walks orden_valores
// just as agregar_valores does when writing, so a change to that order reaches both. The id is
// passed in because the value columns do not hold it.
Registro registro_de(const Fila& fila, std::int64_t id, int desde)
{
    Registro registro;
    registro.id = id;
    for (std::size_t i = 0; i < orden_valores.size(); ++i) {
        const int columna = desde + static_cast<int>(i);
        const int posicion = orden_valores[i];
        if (const auto campo = columnas[static_cast<std::size_t>(posicion)].texto)
            registro.*campo = fila.texto(columna);
        else
            registro.monto = fila.valor(columna);
    }
    return registro;
}

// Calls `visitar` row by row without collecting anything, so a long history need not fit in
// memory. The SQL must select columnas_cambio().
void visitar_cambios(Conexion& conexion, const std::string& sql, const Parametros& parametros,
                     const std::function<void(const Cambio&)>& visitar)
{
    conexion.recorrer(sql, parametros, [&](const Fila& fila) {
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
        // A side the action does not have is left empty, so that its null columns are not taken
        // for an order with blank values.
        if (tiene_antes(*accion))
            cambio.antes = registro_de(fila, cambio.id, primer_valor);
        if (tiene_despues(*accion))
            cambio.despues = registro_de(fila, cambio.id, primer_valor + columnas_valores);
        visitar(cambio);
    });
}

std::vector<Cambio> leer_cambios(Conexion& conexion, const std::string& sql, const Parametros& parametros)
{
    std::vector<Cambio> cambios;
    visitar_cambios(conexion, sql, parametros, [&](const Cambio& cambio) { cambios.push_back(cambio); });
    return cambios;
}

// The values as stored: the texts, then the amount as it is.
void agregar_valores(std::vector<Valor>& valores, const std::optional<Registro>& registro)
{
    for (const int posicion : orden_valores) {
        if (!registro)
            valores.emplace_back(std::monostate{});
        else if (columnas[static_cast<std::size_t>(posicion)].texto)
            valores.emplace_back(texto_columna(*registro, posicion));
        else
            valores.emplace_back(registro->monto);
    }
}

// Builds the list of placeholders: 3 gives "?, ?, ?", and 0 gives an empty text.
std::string marcadores(int cuantos)
{
    std::string texto;
    for (int i = 0; i < cuantos; ++i)
        texto += i ? ", ?" : "?";
    return texto;
}

} // namespace

// The table comes first because the indexes name it. IF NOT EXISTS makes repeated calls harmless
// to a table already filled.
void asegurar_historial(Conexion& conexion)
{
    static const std::string crear = sql_crear_historial();
    conexion.escribir(crear);
    for (const char* indice : crear_indices)
        conexion.escribir(indice);
}

bool tiene_historial(Conexion& conexion)
{
    return conexion.consultar_valor("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = "
                                    "'historial'") != Valor(std::int64_t{0});
}

void recorrer_cambios(Conexion& conexion, const std::function<void(const Cambio&)>& visitar)
{
    static const std::string sql = "SELECT " + columnas_cambio() + " FROM historial ORDER BY numero";
    visitar_cambios(conexion, sql, {}, visitar);
}

std::optional<Registro> leer_orden(Conexion& conexion, std::int64_t id)
{
    auto registros = conexion.consultar(sql::buscar_por_id, {id});
    if (registros.empty())
        return std::nullopt;
    return std::move(registros.front());
}

void anotar_cambio(Conexion& conexion, Accion accion, std::int64_t id, const std::optional<Registro>& antes)
{
    static const std::string insertar =
        "INSERT INTO historial (orden, hora, puesto, accion, " + columnas_con_prefijo("antes_") + ", " +
        columnas_con_prefijo("despues_") + ") VALUES (" + marcadores(4 + 2 * columnas_valores) + ")";
    // Four values here, then one block for each side. agregar_valores adds a full block of nulls
    // for a missing order, so the count matches the 4 + 2 * columnas_valores placeholders whatever
    // the action.
    std::vector<Valor> valores = {id, hora_actual().time_since_epoch().count(), nombre_puesto(),
                                  std::string(nombre_accion(accion))};
    agregar_valores(valores, antes);
    agregar_valores(valores, tiene_despues(accion) ? leer_orden(conexion, id) : std::nullopt);
    conexion.escribir_valores(insertar, valores);
}

std::vector<Cambio> leer_historial(Conexion& conexion, std::int64_t id)
{
    static const std::string sql =
        "SELECT " + columnas_cambio() + " FROM historial WHERE orden = ? ORDER BY numero DESC";
    return leer_cambios(conexion, sql, {id});
}

// Lists an order only by its last change: with changes 10 insertar, 15 eliminar and 18 restaurar,
// the highest number is 18, so row 15 is left out. The check against `registros` also drops an
// order that is stored again without a logged change.
std::vector<Cambio> leer_eliminadas(Conexion& conexion)
{
    static const std::string sql =
        "SELECT " + columnas_cambio() +
        " FROM historial AS h WHERE accion = 'eliminar'"
        " AND numero = (SELECT max(numero) FROM historial WHERE orden = h.orden)"
        " AND NOT EXISTS (SELECT 1 FROM registros WHERE id = h.orden) ORDER BY numero DESC";
    return leer_cambios(conexion, sql, {});
}

// Takes changes into the delivered status from `desde` up to but not including `hasta`, so
// adjoining spans never count one twice. IS NOT treats null as a value: a new order stored as
// delivered has no earlier status, and `<>` would lose it. Editing an order already delivered does
// not count, nor does restoring one.
std::vector<Cambio> leer_entregas(Conexion& conexion, Hora desde, Hora hasta)
{
    static const std::string sql =
        "SELECT " + columnas_cambio() +
        " FROM historial WHERE despues_estado = ? AND hora >= ? AND hora < ?"
        " AND accion IN ('insertar', 'actualizar') AND antes_estado IS NOT despues_estado"
        " ORDER BY hora, numero";
    return leer_cambios(
        conexion, sql,
        {std::string(estado_entregado), desde.time_since_epoch().count(), hasta.time_since_epoch().count()});
}

bool restaurar_orden(Conexion& conexion, std::int64_t id)
{
    static const std::string ultimo =
        "SELECT " + columnas_cambio() + " FROM historial WHERE orden = ? ORDER BY numero DESC LIMIT 1";
    static const std::string insertar = "INSERT INTO registros (id, " + columnas_con_prefijo("") +
                                        ") VALUES (" + marcadores(1 + columnas_valores) + ")";
    const std::vector<Cambio> cambios = leer_cambios(conexion, ultimo, {id});
    // Refuses when the order has no history, when its last change is not a deletion, or when the
    // id is stored again. A last row with an unknown action is skipped while reading and also ends
    // here, as an empty list.
    if (cambios.empty() || cambios.front().accion != Accion::eliminar || leer_orden(conexion, id))
        return false;
    // The id is inserted explicitly, so the order returns under its old number and its history
    // still belongs to it.
    std::vector<Valor> valores = {id};
    agregar_valores(valores, cambios.front().antes);
    conexion.escribir_valores(insertar, valores);
    // Must follow the insert, as anotar_cambio reads the stored order for the values after the
    // change.
    anotar_cambio(conexion, Accion::restaurar, id, std::nullopt);
    return true;
}

} // namespace store::sqlite
