/*
 * Moves a whole store from any `Almacen` into an empty PostgreSQL base, inside one transaction.
 * `copiar` checks the target, then streams orders, changes, details, payments and quotes through
 * successive COPY commands, and last sets the counters and the workshop's data. The `agregar_`
 * helpers only append text to a batch string in COPY's format, so the order of their calls has to
 * match the column list of the COPY being fed. Batches go to the server whenever they reach
 * `tamano_tanda`, and the remainder goes just before the COPY ends. While a COPY is open its
 * connection can run no other statement, so the table creation and the sequence updates sit
 * between copies.
 */
#include "copia.h"

#include "conexion.h"
#include "detalles_postgres.h"
#include "esquema.h"
#include "historial_postgres.h"
#include "pagos_postgres.h"
#include "transaccion.h"

#include "comun/fallo.h"
#include "store/columnas.h"
#include "store/numeros.h"
#include "store/suma.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <unordered_map>
#include <utility>
#include <vector>

namespace store::postgres {

namespace {

// The target must hold nothing but, at most, the program's own tables, empty.
constexpr const char* tablas_ajenas =
    "SELECT string_agg(c.relname, ', ' ORDER BY c.relname) FROM pg_class c JOIN pg_namespace n ON n.oid = "
    "c.relnamespace WHERE n.nspname = current_schema() AND c.relkind IN ('r', 'p', 'v', 'm', 'f') AND "
    "c.relname NOT IN ('registros', 'registros_cambios', 'taller', 'historial', 'detalles', "
    "'historial_detalles', 'pagos', 'presupuestos')";
// The cast to text makes the answer arrive as "true" or "false", which `comprobar_vacia` compares;
// a boolean in binary would be a single byte.
constexpr const char* hay_ordenes = "SELECT EXISTS (SELECT 1 FROM registros)::text";
// `to_regclass` gives NULL for a missing table instead of an error, which would abort the
// transaction the check runs in. The table's existence alone answers "true", with or without rows.
constexpr const char* hay_detalles = "SELECT (to_regclass('detalles') IS NOT NULL)::text";
constexpr const char* hay_pagos = "SELECT (to_regclass('pagos') IS NOT NULL)::text";
// Past every payment's number the source gave, which refunds name.
constexpr const char* poner_numero_pagos =
    "SELECT setval(pg_get_serial_sequence('pagos', 'numero'), greatest(max(numero), 1), max(numero) IS NOT "
    "NULL)::text FROM pagos";
constexpr const char* hay_taller = "SELECT EXISTS (SELECT 1 FROM taller)::text";
// `agregar_orden` fills these by position: the id, the seven texts, then the three amount columns.
// A column added or moved here must change there too.
constexpr const char* copiar_ordenes =
    "COPY registros (id, nombre, producto, fecha, marca, falla, reparacion, "
    "estado, monto, monto_texto, monto_suma) FROM STDIN";
constexpr const char* hay_historial =
    "SELECT (to_regclass('historial') IS NOT NULL AND EXISTS (SELECT 1 FROM historial))::text";
// The next Id past every number the source gave and every one the target's own identity gave.
constexpr const char* poner_identidad =
    "WITH s AS (SELECT pg_get_serial_sequence('registros', 'id') AS nombre), "
    "m AS (SELECT nombre, greatest($1::bigint, nextval(nombre) - 1) AS mayor FROM s) "
    "SELECT setval(nombre, greatest(mayor, 1), mayor > 0)::text FROM m";
constexpr const char* insertar_taller =
    "INSERT INTO taller (nombre, linea1, linea2, linea3, condiciones) VALUES ($1, $2, $3, $4, $5)";
// Some 1 MiB a message: few round trips, little memory.
constexpr std::size_t tamano_tanda = 1 << 20;

// COPY's text format: a tab between values, a line an order, "\N" for null, backslash escapes.
void agregar_texto(std::string& linea, std::string_view texto)
{
    // Escaping the backslash also keeps a text that reads \N from being taken for null: it travels
    // as \\N. An empty text adds nothing and arrives as an empty value, not as null.
    for (const char letra : texto) {
        switch (letra) {
        case '\\':
            linea += "\\\\";
            break;
        case '\t':
            linea += "\\t";
            break;
        case '\n':
            linea += "\\n";
            break;
        case '\r':
            linea += "\\r";
            break;
        default:
            linea += letra;
        }
    }
}

// A real as the server reads it back to the last bit.
void agregar_real(std::string& linea, double valor)
{
    // printf's spelling of these values varies by platform ("nan", "-nan", "inf"), so the names
    // the server accepts are written out.
    if (std::isnan(valor)) {
        linea += "NaN";
        return;
    }
    if (std::isinf(valor)) {
        linea += valor > 0 ? "Infinity" : "-Infinity";
        return;
    }
    // The longest result has 24 characters: sign, digit, point, 16 digits and an exponent such as
    // e-308. With the closing zero it fits.
    char numero[32];
    // Seventeen significant digits are enough to recover any double: 0.1 goes as
    // 0.10000000000000001. Minus zero compares equal to 0.0, so it is written as plain 0.
    const int largo = std::snprintf(numero, sizeof numero, "%.17g", valor == 0.0 ? 0.0 : valor);
    linea.append(numero, static_cast<std::size_t>(largo));
}

// Appends one order as a complete line. A batch is only sent between lines, so each message ends
// at the end of a row.
void agregar_orden(std::string& tanda, const FilaLeida& fila)
{
    tanda += std::to_string(fila.id);
    for (int posicion = 0; posicion < columnas_registro; ++posicion) {
        // Positions without a text place are left out of the loop; the id goes before it and the
        // amount after it, as the COPY lists them.
        if (lugar_texto[static_cast<std::size_t>(posicion)] < 0)
            continue;
        tanda += '\t';
        agregar_texto(tanda, fila.textos[static_cast<std::size_t>(posicion)]);
    }
    // Each case writes exactly three values: number, text and what the total adds. A null amount
    // gives three nulls, 150.5 gives 150.5, null, 150.5, and a text gives null, the text and its
    // value in the sum.
    switch (fila.monto.tipo) {
    case MontoLeido::Tipo::nulo:
        tanda += "\t\\N\t\\N\t\\N";
        break;
    case MontoLeido::Tipo::numero:
        tanda += '\t';
        agregar_real(tanda, fila.monto.numero);
        tanda += "\t\\N\t";
        agregar_real(tanda, fila.monto.numero);
        break;
    case MontoLeido::Tipo::texto: {
        tanda += "\t\\N\t";
        agregar_texto(tanda, fila.monto.texto);
        tanda += '\t';
        // What the total adds for it, as an insert of the same text would keep.
        const Valor sumado = valores_en_suma({fila.monto.texto}).front();
        // The sum's value may be a real or an integer, and the column takes it as a real. Any
        // other alternative would make `std::get` throw and end the copy.
        agregar_real(tanda, std::holds_alternative<double>(sumado)
                                ? std::get<double>(sumado)
                                : static_cast<double>(std::get<std::int64_t>(sumado)));
        break;
    }
    }
    tanda += '\n';
}

// One side of a change as the history's columns keep it: the texts, the amount as a number or as a
// text; all null for the side a change has none of.
void agregar_lado(std::string& tanda, const std::optional<Registro>& registro)
{
    // The amount is held back for the end because it takes two columns, so the other values keep
    // the order of `orden_valores`.
    for (const int posicion : orden_valores) {
        if (posicion == Monto)
            continue;
        tanda += '\t';
        if (registro)
            agregar_texto(tanda, texto_columna(*registro, posicion));
        else
            tanda += "\\N";
    }
    // With no record on this side the default `Valor` holds neither a number nor a text, so both
    // amount columns below come out null.
    const Valor monto = registro ? registro->monto : Valor();
    tanda += '\t';
    if (const auto* real = std::get_if<double>(&monto))
        agregar_real(tanda, *real);
    else if (const auto* entero = std::get_if<std::int64_t>(&monto))
        agregar_real(tanda, static_cast<double>(*entero));
    else
        tanda += "\\N";
    // At most one of the two amount columns has a value: 1500 gives 1500 and null, while a text
    // gives null and that text.
    tanda += '\t';
    if (const auto* texto = std::get_if<std::string>(&monto))
        agregar_texto(tanda, *texto);
    else
        tanda += "\\N";
}

// Writes the four leading values and then both sides, before and after. The time goes as the bare
// count of its clock's units since the epoch, with no conversion.
void agregar_cambio(std::string& tanda, const Cambio& cambio)
{
    tanda += std::to_string(cambio.id) + '\t' + std::to_string(cambio.hora.time_since_epoch().count()) + '\t';
    agregar_texto(tanda, cambio.puesto);
    tanda += '\t';
    tanda += nombre_accion(cambio.accion);
    agregar_lado(tanda, cambio.antes);
    agregar_lado(tanda, cambio.despues);
    tanda += '\n';
}

// The source's history, oldest first, so that the server numbers its changes in the same order.
void copiar_historial(Conexion& conexion, Almacen& origen)
{
    // Built once, on the first call. `agregar_lado` writes the amount and then its text last on
    // each side, so the prefixed list must end with the amount and be followed by the text's
    // column.
    static const std::string copiar = "COPY historial (orden, hora, puesto, accion, " +
                                      columnas_con_prefijo("antes_") + ", antes_monto_texto, " +
                                      columnas_con_prefijo("despues_") + ", despues_monto_texto) FROM STDIN";
    crear_historial(conexion);
    std::string tanda;
    conexion.empezar_copia(copiar.c_str());
    origen.recorrer_cambios([&](const Cambio& cambio) {
        agregar_cambio(tanda, cambio);
        // The size is checked after a whole line is added, so a batch can pass the limit by up to
        // one line.
        if (tanda.size() >= tamano_tanda) {
            conexion.enviar_copia(tanda);
            tanda.clear();
        }
    });
    if (!tanda.empty())
        conexion.enviar_copia(tanda);
    // Refused rows surface here as an exception, which leaves `copiar` before its commit.
    conexion.terminar_copia();
}

// `valor` is ignored when `hay` is false, so callers pass 0 as a filler. Zero is still a real
// value when `hay` is true: a guarantee of 0 days is written as 0, not as null.
void agregar_opcional(std::string& tanda, bool hay, std::int64_t valor)
{
    tanda += '\t';
    tanda += hay ? std::to_string(valor) : "\\N";
}

// For texts that are never null: an empty one is stored as an empty text.
void agregar_campo(std::string& tanda, std::string_view texto)
{
    tanda += '\t';
    agregar_texto(tanda, texto);
}

// Every order's details as the source keeps them, the code included: a workshop moved to its server keeps
// what its devices were left with. `claves` holds the key of each one's client, found while copying the
// orders; then the changes of the details, oldest first.
void copiar_detalles(Conexion& conexion, const std::vector<std::pair<std::int64_t, DetallesGuardados>>& todos,
                     const std::unordered_map<std::int64_t, std::string>& claves, Almacen& origen)
{
    crear_detalles(conexion);
    std::string tanda;
    conexion.empezar_copia(
        "COPY detalles (id, telefono, telefono2, correo, imei, tipo_codigo, codigo, accesorios, "
        "otros_accesorios, condicion, prometida, dias_garantia, garantia_de, entregada, "
        "aviso_hora, aviso_via, aviso_estado, aviso_puesto, clave_nombre, telefono_digitos) "
        "FROM STDIN");
    // The steps below write the twenty columns in the order of the COPY above; a missing value
    // still has to write its \N, or the line would be short and the server would refuse it.
    for (const auto& [id, guardados] : todos) {
        const Detalles& detalles = guardados.detalles;
        const auto& aviso = guardados.aviso;
        tanda += std::to_string(id);
        for (const std::string* texto :
             {&detalles.telefono, &detalles.telefono2, &detalles.correo, &detalles.imei})
            agregar_campo(tanda, *texto);
        // The code's type is stored as the enumerator's number, so renumbering that enum would
        // change what stored rows mean.
        tanda += '\t' + std::to_string(static_cast<int>(detalles.tipo_codigo));
        agregar_campo(tanda, detalles.codigo);
        tanda += '\t' + std::to_string(detalles.accesorios);
        for (const std::string* texto :
             {&detalles.otros_accesorios, &detalles.condicion, &detalles.prometida})
            agregar_campo(tanda, *texto);
        agregar_opcional(tanda, detalles.dias_garantia.has_value(), detalles.dias_garantia.value_or(0));
        // Here 0 itself means none, unlike the days of guarantee, whose absence is an empty
        // optional.
        agregar_opcional(tanda, detalles.garantia_de != 0, detalles.garantia_de);
        agregar_opcional(tanda, guardados.entregada.has_value(),
                         guardados.entregada ? guardados.entregada->time_since_epoch().count() : 0);
        // The notice's four columns go together: all with values, or all null.
        agregar_opcional(tanda, aviso.has_value(), aviso ? aviso->hora.time_since_epoch().count() : 0);
        if (aviso)
            for (const std::string* texto : {&aviso->via, &aviso->estado, &aviso->puesto})
                agregar_campo(tanda, *texto);
        else
            tanda += "\t\\N\t\\N\t\\N";
        // The key stays empty for details whose order the listing never visited.
        const auto clave = claves.find(id);
        agregar_campo(tanda, clave == claves.end() ? std::string() : clave->second);
        agregar_campo(tanda, solo_digitos(detalles.telefono));
        tanda += '\n';
        if (tanda.size() >= tamano_tanda) {
            conexion.enviar_copia(tanda);
            tanda.clear();
        }
    }
    if (!tanda.empty())
        conexion.enviar_copia(tanda);
    conexion.terminar_copia();

    // The last send does not empty the batch; without this, the final detail rows would be sent
    // again into the next table.
    tanda.clear();
    conexion.empezar_copia("COPY historial_detalles (orden, hora, puesto, campo, antes, despues) FROM STDIN");
    origen.recorrer_notas_detalle([&](const NotaDetalle& nota) {
        tanda += std::to_string(nota.id) + '\t' + std::to_string(nota.hora.time_since_epoch().count());
        for (const std::string* texto : {&nota.puesto, &nota.campo, &nota.antes, &nota.despues})
            agregar_campo(tanda, *texto);
        tanda += '\n';
        if (tanda.size() >= tamano_tanda) {
            conexion.enviar_copia(tanda);
            tanda.clear();
        }
    });
    if (!tanda.empty())
        conexion.enviar_copia(tanda);
    conexion.terminar_copia();
}

// Every payment with the number the source gave it, and every quote: the history's notes of the quotes came
// with the details'.
void copiar_pagos(Conexion& conexion, Almacen& origen)
{
    crear_pagos(conexion);
    std::string tanda;
    // Captures the batch by reference, so the same check serves both the payments and the quotes.
    const auto enviar_si_llena = [&] {
        if (tanda.size() >= tamano_tanda) {
            conexion.enviar_copia(tanda);
            tanda.clear();
        }
    };
    conexion.empezar_copia("COPY pagos (numero, orden, hora, tipo, centavos, metodo, atendio, puesto, nota, "
                           "devuelve) FROM STDIN");
    origen.recorrer_pagos([&](const Pago& pago) {
        tanda += std::to_string(pago.numero) + '\t' + std::to_string(pago.orden) + '\t' +
                 std::to_string(pago.hora.time_since_epoch().count());
        agregar_campo(tanda, clave_tipo_pago(pago.tipo));
        tanda += '\t' + std::to_string(pago.centavos);
        for (const std::string* texto : {&pago.metodo, &pago.atendio, &pago.puesto, &pago.nota})
            agregar_campo(tanda, *texto);
        // 0 means the payment refunds no other; otherwise this is the number of the refunded one,
        // which holds because the numbers are copied unchanged.
        agregar_opcional(tanda, pago.devuelve != 0, pago.devuelve);
        tanda += '\n';
        enviar_si_llena();
    });
    if (!tanda.empty())
        conexion.enviar_copia(tanda);
    conexion.terminar_copia();
    // COPY with explicit numbers does not advance the sequence. With payments up to 57 the next is
    // 58; with none, `max` is NULL and the sequence is set to 1 as not yet used, so the next is 1.
    conexion.consultar_texto(poner_numero_pagos);

    tanda.clear();
    conexion.empezar_copia(
        "COPY presupuestos (id, centavos, valido_hasta, estado, via, hecho, decidido, puesto) FROM STDIN");
    origen.recorrer_presupuestos([&](std::int64_t id, const PresupuestoGuardado& guardado) {
        const Presupuesto& presupuesto = guardado.presupuesto;
        tanda += std::to_string(id) + '\t' + std::to_string(presupuesto.centavos) + '\t' +
                 std::to_string(presupuesto.valido_hasta.time_since_epoch().count());
        agregar_campo(tanda, clave_estado_presupuesto(presupuesto.estado));
        agregar_campo(tanda, presupuesto.via);
        tanda += '\t' + std::to_string(guardado.hecho.time_since_epoch().count());
        // Null for a quote with no decision recorded.
        agregar_opcional(tanda, guardado.decidido.has_value(),
                         guardado.decidido ? guardado.decidido->time_since_epoch().count() : 0);
        agregar_campo(tanda, guardado.puesto);
        tanda += '\n';
        enviar_si_llena();
    });
    if (!tanda.empty())
        conexion.enviar_copia(tanda);
    conexion.terminar_copia();
}

// Throws unless the target can receive the copy, and creates the tables when they are not there.
// It runs inside the caller's transaction, so tables it creates disappear if the copy fails later.
void comprobar_vacia(Conexion& conexion, const std::string& destino)
{
    // `string_agg` over no rows is NULL, which `consultar_texto` returns as none: a value means at
    // least one foreign table, and it is already the list for the message.
    if (const auto ajenas = conexion.consultar_texto(tablas_ajenas))
        throw Fallo(Causa::tabla_distinta, "la base de destino (" + destino +
                                               ") no está vacía: tiene tablas de otro programa (" + *ajenas +
                                               ")");
    if (conexion.consultar_texto(sql::existe_tabla) != "true") {
        conexion.ejecutar_guion(sql::crear_tablas);
        return;
    }
    // A table laid out otherwise fails here, naming the column it lacks.
    conexion.ejecutar(sql::comprobar);
    if (conexion.consultar_texto(hay_ordenes) == "true")
        throw Fallo(Causa::desconocida,
                    "la base de destino (" + destino + ") no está vacía: ya tiene órdenes");
    if (conexion.consultar_texto(hay_historial) == "true")
        throw Fallo(Causa::desconocida,
                    "la base de destino (" + destino + ") no está vacía: ya tiene historial de cambios");
    if (conexion.consultar_texto(hay_detalles) == "true")
        throw Fallo(Causa::desconocida,
                    "la base de destino (" + destino + ") no está vacía: ya tiene detalles de órdenes");
    if (conexion.consultar_texto(hay_pagos) == "true")
        throw Fallo(Causa::desconocida, "la base de destino (" + destino + ") no está vacía: ya tiene pagos");
    if (conexion.consultar_texto(hay_taller) == "true")
        throw Fallo(Causa::desconocida,
                    "la base de destino (" + destino + ") no está vacía: ya tiene los datos del taller");
}

// Joins the lines into the single text the workshop's row keeps: "A" and "B" become "A", a
// newline, "B". No lines give an empty text.
std::string unir(const std::vector<std::string>& renglones)
{
    std::string unidos;
    for (const std::string& renglon : renglones)
        unidos += (unidos.empty() ? "" : "\n") + renglon;
    return unidos;
}

} // namespace

// `taller` may be null, and then no workshop row is written; `avance` may be null or hold no
// function. The summary is returned only after the commit.
ResumenCopia copiar(Almacen& origen, const TallerServidor* taller, const std::string& destino,
                    const AvanceCopia* avance)
{
    // Nothing is committed until every order and the details are in: any failure before leaves the
    // target as it was.
    Conexion conexion(destino);
    Transaccion transaccion(conexion);
    conexion.ejecutar(sql::esperar_creacion);
    comprobar_vacia(conexion, destino);

    // One trigger call an order would cost more than the copy: what they keep is written here, and
    // a role that does not own the table copies with them on.
    bool sin_disparadores = false;
    // PostgreSQL refuses every statement after a failed one until the transaction goes back to a
    // savepoint. The mark confines a refused ALTER TABLE, so the copy can go on in the same
    // transaction.
    conexion.ejecutar(sql::marcar);
    try {
        conexion.ejecutar("ALTER TABLE registros DISABLE TRIGGER USER");
        conexion.ejecutar(sql::soltar_marca);
        // Set only once both statements succeeded, so the triggers are enabled again later only if
        // they were disabled here.
        sin_disparadores = true;
    } catch (const FalloServidor&) {
        conexion.ejecutar(sql::volver_a_marca);
    }

    // The details are read before the orders but written after them: each needs a key made from
    // its order's client name, which is at hand only while the orders pass. They all stay in
    // memory meanwhile.
    std::vector<std::pair<std::int64_t, DetallesGuardados>> detalles;
    std::unordered_map<std::int64_t, std::string> claves;
    origen.recorrer_detalles([&](std::int64_t id, const DetallesGuardados& guardados) {
        detalles.emplace_back(id, guardados);
        claves.emplace(id, std::string());
    });
    const auto estimadas = static_cast<std::int64_t>(origen.filas_estimadas());
    ResumenCopia resumen;
    std::string tanda;
    // The extra room lets the line that crosses the limit usually fit without the string growing.
    tanda.reserve(tamano_tanda + 4096);
    conexion.empezar_copia(copiar_ordenes);
    origen.listar({}, [&](const FilaLeida& fila) {
        agregar_orden(tanda, fila);
        // The key is computed only for orders that have details.
        if (const auto clave = claves.find(fila.id); clave != claves.end())
            clave->second = clave_nombre(fila.textos[Nombre]);
        ++resumen.ordenes;
        resumen.mayor_id = std::max(resumen.mayor_id, fila.id);
        if (tanda.size() >= tamano_tanda) {
            conexion.enviar_copia(tanda);
            tanda.clear();
            // Progress is told once per batch sent. The total is raised to the count when the
            // estimate falls short: an estimate of 900 with 1000 copied reports 1000 of 1000.
            if (avance && *avance)
                (*avance)(resumen.ordenes, std::max(estimadas, resumen.ordenes));
        }
    });
    if (!tanda.empty())
        conexion.enviar_copia(tanda);
    conexion.terminar_copia();
    // Done before the commit, so no other session ever sees the table with its triggers off.
    if (sin_disparadores)
        conexion.ejecutar("ALTER TABLE registros ENABLE TRIGGER USER");

    copiar_historial(conexion, origen);
    copiar_detalles(conexion, detalles, claves, origen);
    copiar_pagos(conexion, origen);
    // The source may have given numbers above its largest remaining order, so the greater of the
    // two counts. With 120 and an unused sequence the next Id is 121; with 0 it is 1.
    conexion.consultar_texto(poner_identidad, {std::max(resumen.mayor_id, origen.mayor_id_dado())});
    // With the triggers off, the copied rows did not move this count; one step stands for all of
    // them.
    conexion.ejecutar("UPDATE registros_cambios SET cuenta = cuenta + 1");
    resumen.taller = taller != nullptr;
    if (taller)
        conexion.ejecutar(insertar_taller, {taller->nombre, taller->lineas[0], taller->lineas[1],
                                            taller->lineas[2], unir(taller->condiciones)});
    transaccion.confirmar();
    // The closing report comes after the commit, so equal figures here mean the data is stored. It
    // is also the only report when the orders never filled a batch.
    if (avance && *avance)
        (*avance)(resumen.ordenes, resumen.ordenes);
    return resumen;
}

} // namespace store::postgres
