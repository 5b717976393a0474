/*
 * Keeps the orders, and the history, details, payments and quotes that go with them, in a
 * PostgreSQL database behind the `Almacen` interface. An action borrows the store's kept
 * connection through a `Prestamo`, has the side tables made if it needs them, and opens a
 * transaction where several statements must stand or fall together; the side tables are read and
 * written by free functions that take the connection. The end of the loan undoes what was not
 * confirmed. The connection, its loan flag and the futures have no lock, so a store serves one
 * thread and `abrir_para_hilo` makes one for another.
 */
#include "almacen_postgres.h"

#include "conexion.h"
#include "detalles_postgres.h"
#include "esquema.h"
#include "historial_postgres.h"
#include "pagos_postgres.h"
#include "transaccion.h"

#include "comun/fallo.h"
#include "store/columnas.h"
#include "store/numeros.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <future>
#include <memory>
#include <utility>

namespace store::postgres {

namespace {

// The types handed over with the readings of orders, by position: a whole number, seven texts, the
// amount as a number, the amount as a text, and the version. They have to follow the order of
// `sql::columnas_leidas`.
constexpr std::array<Oid, 11> tipos_leidos = {tipo_int8,   tipo_text, tipo_text, tipo_text,
                                              tipo_text,   tipo_text, tipo_text, tipo_text,
                                              tipo_float8, tipo_text, tipo_int8};
constexpr std::array<Oid, 12> tipos_tabla = {tipo_int8,   tipo_text, tipo_text,   tipo_text,
                                             tipo_text,   tipo_text, tipo_text,   tipo_text,
                                             tipo_float8, tipo_text, tipo_float8, 23};
constexpr std::array<Oid, 1> tipos_suma = {tipo_float8};

// SQLite's LIKE folds ASCII letters only, whatever the server's locale would do with the others.
constexpr const char* plegar_ascii = "'ABCDEFGHIJKLMNOPQRSTUVWXYZ', 'abcdefghijklmnopqrstuvwxyz'";

// Three statements with the same WHERE, so that one list from `datos_de` fits them all. `sumandos`
// is run only when the server refuses `suma` as out of range.
struct Consulta {
    std::string listado;
    std::string suma;
    std::string sumandos;
};

// SQLite refuses a LIKE pattern past 50,000 bytes; the same search is refused here, so that both
// backends answer alike.
Consulta consulta_de(const Filtro& filtro)
{
    std::string donde;
    if (filtro.columna != Filtro::todas) {
        // Measured in bytes and before `datos_de` puts a "%" at each end.
        if (filtro.texto.size() > largo_maximo_busqueda)
            throw Fallo(Causa::desconocida,
                        "el texto buscado pasa de " + std::to_string(largo_maximo_busqueda) + " bytes");
        // `at` throws on a position outside the table, and a column without a text member, such as
        // the amount, is refused below.
        const Columna& columna = columnas.at(static_cast<std::size_t>(filtro.columna));
        if (!columna.texto)
            throw Fallo(Causa::desconocida, std::string("no se busca en la columna ") + columna.nombre);
        // A column's name cannot be a parameter, so it is joined into the statement; it comes from
        // `columnas`, while the searched text travels apart as $1.
        std::string nombre = columna.nombre;
        for (char& letra : nombre)
            letra = static_cast<char>(std::tolower(static_cast<unsigned char>(letra)));
        // No escape character: SQLite's LIKE has none, so "\" is a letter like any other.
        donde = " WHERE translate(" + nombre + ", " + plegar_ascii + ") LIKE translate($1, " + plegar_ascii +
                ") ESCAPE ''";
    }
    // The total adds in the listing's order, so that a total the window adds of listed rows agrees.
    return {std::string("SELECT ") + sql::columnas_leidas + " FROM registros" + donde + " ORDER BY id",
            "SELECT sum(monto_suma ORDER BY id) FROM registros" + donde,
            "SELECT monto_suma FROM registros" + donde + (donde.empty() ? " WHERE" : " AND") +
                " monto_suma IS NOT NULL ORDER BY id"};
}

std::vector<Dato> datos_de(const Filtro& filtro)
{
    // Without a column the statements have no $1, so there must be no value either. Otherwise
    // "ana" is sent as "%ana%" and matches anywhere in the column; a "%" or "_" inside the text
    // keeps its LIKE meaning.
    if (filtro.columna == Filtro::todas)
        return {};
    return {"%" + filtro.texto + "%"};
}

// A zero keeps no sign, as SQLite keeps none.
double sin_signo_en_cero(double valor)
{
    return valor == 0.0 ? 0.0 : valor;
}

// The texts and the amount of an insert or update, in the statements' order: the amount as the form
// typed it becomes a number or a text as `monto_guardado` says, and what the total adds for it.
std::vector<Dato> datos_valores(const Registro& registro)
{
    std::vector<Dato> datos;
    for (const int posicion : orden_valores)
        if (posicion != Monto)
            datos.emplace_back(texto_columna(registro, posicion));
    // The amount fills the last three places: number, text and what it adds to the total. One of
    // the first two is null: "12.50" gives 12.5, null, 12.5, while a text that is no number gives
    // null, the text, and what `valores_en_suma` makes of it.
    const Valor guardado = monto_guardado(texto_columna(registro, Monto));
    if (const auto* texto = std::get_if<std::string>(&guardado)) {
        const Valor sumado = valores_en_suma({*texto}).front();
        datos.emplace_back(std::monostate{});
        datos.emplace_back(*texto);
        datos.emplace_back(std::holds_alternative<double>(sumado)
                               ? std::get<double>(sumado)
                               : static_cast<double>(std::get<std::int64_t>(sumado)));
    } else {
        const double numero = sin_signo_en_cero(std::holds_alternative<double>(guardado)
                                                    ? std::get<double>(guardado)
                                                    : static_cast<double>(std::get<std::int64_t>(guardado)));
        datos.emplace_back(numero);
        datos.emplace_back(std::monostate{});
        datos.emplace_back(numero);
    }
    return datos;
}

MontoLeido monto_de(const Fila& fila)
{
    // The number is looked at first, then the text; with both null the result keeps its default
    // kind, and `leida_de` then leaves the order's amount as it was created.
    if (!fila.es_nulo(Monto))
        return {MontoLeido::Tipo::numero, fila.real(Monto), {}};
    if (!fila.es_nulo(sql::columna_monto_texto))
        return {MontoLeido::Tipo::texto, 0.0, fila.texto(sql::columna_monto_texto)};
    return {};
}

Leida leida_de(const Fila& fila)
{
    Leida leida;
    Registro& registro = leida.registro;
    registro.id = fila.entero(Id);
    // Only columns with a text member in `columnas` are copied here; the id and the amount are of
    // other types and are set apart.
    for (int posicion = 0; posicion < columnas_registro; ++posicion)
        if (const auto campo = columnas[static_cast<std::size_t>(posicion)].texto)
            registro.*campo = fila.texto(posicion);
    const MontoLeido monto = monto_de(fila);
    if (monto.tipo == MontoLeido::Tipo::numero)
        registro.monto = monto.numero;
    else if (monto.tipo == MontoLeido::Tipo::texto)
        registro.monto = std::string(monto.texto);
    leida.version = fila.entero(sql::columna_version);
    return leida;
}

std::optional<Leida> leer_con_version(Conexion& conexion, std::int64_t id)
{
    // Stays empty when no row has that id. The version comes in the same row as the order, so the
    // two belong together when `actualizar_si_intacta` compares them later.
    std::optional<Leida> leida;
    conexion.recorrer(
        sql::buscar_por_id, {id}, [&](const Fila& fila) { leida = leida_de(fila); }, tipos_leidos);
    return leida;
}

// The float8 sum refuses to overflow ("value out of range") where SQLite's gives infinity; the same
// plain running sum, in the same order, is then added here from the same snapshot.
Valor sumar_en(Conexion& conexion, const Consulta& consulta, const std::vector<Dato>& datos)
{
    // After an error PostgreSQL refuses any further statement of the transaction until it goes
    // back to a mark, so without this one the second way of adding could not run. The caller must
    // therefore have a transaction open.
    conexion.ejecutar(sql::marcar);
    Valor total;
    try {
        conexion.recorrer(
            consulta.suma.c_str(), datos,
            [&](const Fila& fila) {
                // A sum over no amounts is NULL, and the total then stays empty instead of
                // becoming 0.
                if (!fila.es_nulo(0))
                    total = fila.real(0);
            },
            tipos_suma);
        conexion.ejecutar(sql::soltar_marca);
    } catch (const FalloServidor& fallo) {
        // Only an overflow has another way; any other failure goes up to the caller. Two amounts
        // of 1e308, for instance, pass what a double holds, and the server gives this error for
        // them.
        if (fallo.estado() != fuera_de_rango)
            throw;
        conexion.ejecutar(sql::volver_a_marca);
        Suma suma(FormaSuma::simple);
        conexion.recorrer(
            consulta.sumandos.c_str(), datos, [&](const Fila& fila) { suma.agregar_real(fila.real(0)); },
            tipos_suma);
        return suma.resultado();
    }
    // SQLite keeps no NaN: infinities that cancel give NULL.
    if (const double* real = std::get_if<double>(&total); real && std::isnan(*real))
        return {};
    return total;
}

// Notices of the trigger that every write to the orders fires, on a connection of their own.
class VigiaPostgres final : public Vigia {
public:
    explicit VigiaPostgres(std::unique_ptr<Conexion> conexion) : conexion_(std::move(conexion))
    {
        // Listening begins with the object: changes committed before it are not announced.
        conexion_->escuchar("registros");
    }
    int socket() const override { return conexion_->socket(); }
    bool hubo_cambios() override { return conexion_->recibir_avisos(); }

private:
    std::unique_ptr<Conexion> conexion_;
};

class AlmacenPostgres final : public Almacen {
public:
    // Nothing connects here; a wrong setting or a server that is down shows at the first action
    // that borrows a connection.
    explicit AlmacenPostgres(std::string ajuste) : ajuste_(std::move(ajuste)) {}

    const std::string& ajuste() const override { return ajuste_; }

    std::unique_ptr<Almacen> abrir_para_hilo() const override
    {
        // Only the setting is shared: the new store makes its own connection and does its own
        // check of the side tables.
        return std::make_unique<AlmacenPostgres>(ajuste_);
    }

    void anticipar(Anticipo anticipo) override
    {
        // The setting is copied into the task, so the other thread touches nothing of this store.
        // A failure to connect waits in the future and is thrown where the connection is taken.
        // Destroying a future made by `std::async` waits for its task, so a store discarded at
        // once still waits for the attempt to end.
        const auto conectar = [ajuste = ajuste_] { return std::make_unique<Conexion>(ajuste); };
        // Asking twice begins nothing new: a connection already kept or already under way is
        // enough.
        if (!conexion_ && !futura_.valid())
            futura_ = std::async(std::launch::async, conectar);
        if (anticipo == Anticipo::acciones_y_vigia && !futura_vigia_.valid())
            futura_vigia_ = std::async(std::launch::async, conectar);
    }

    bool existe() const override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        return conexion.consultar_texto(sql::existe_tabla) == "true";
    }

    bool crear_si_falta(const std::function<void()>& dar_bienvenida) override
    {
        {
            // This loan ends with the block, so the kept connection is free while the welcome
            // runs, however long that takes.
            const Prestamo prestamo(*this);
            Conexion& conexion = prestamo.conexion();
            if (conexion.consultar_texto(sql::existe_tabla) == "true")
                return false;
        }
        if (dar_bienvenida)
            dar_bienvenida();
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        Transaccion transaccion(conexion);
        // Another desk may have made the tables during the welcome, so after waiting for its turn
        // this one asks again. It then answers false even though the welcome was given, and leaves
        // the transaction unconfirmed with no table made.
        conexion.ejecutar(sql::esperar_creacion);
        if (conexion.consultar_texto(sql::existe_tabla) == "true")
            return false;
        // The tables and the history are made in one transaction, so a failure between them leaves
        // neither.
        conexion.ejecutar_guion(sql::crear_tablas);
        crear_historial(conexion);
        transaccion.confirmar();
        return true;
    }

    void comprobar_tabla() override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        // The rows are ignored: the check is that the statement runs, with the types expected of
        // the table's columns handed along.
        conexion.recorrer(
            sql::comprobar, {}, [](const Fila&) {}, tipos_tabla);
        preparar_historial(conexion);
    }

    Valor listar(const Filtro& filtro, const std::function<void(const FilaLeida&)>& visitar,
                 std::stop_token parar) override
    {
        // Built before a connection is borrowed, so that a search that is refused costs no trip to
        // the server.
        const Consulta consulta = consulta_de(filtro);
        const std::vector<Dato> datos = datos_de(filtro);
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        conexion.interrumpir_con(parar);
        // The rows and the total are read in one transaction, so that a save by another desk
        // between the two does not make them disagree.
        Transaccion lectura(conexion, sql::empezar_lectura);
        // One object is refilled for each row, so a visitor that wants a row after its call
        // returns must copy it.
        FilaLeida leida;
        conexion.recorrer(
            consulta.listado.c_str(), datos,
            [&](const Fila& fila) {
                leida.id = fila.entero(Id);
                for (int posicion = 0; posicion < columnas_registro; ++posicion)
                    if (lugar_texto[static_cast<std::size_t>(posicion)] >= 0)
                        leida.textos[static_cast<std::size_t>(posicion)] = fila.texto(posicion);
                leida.monto = monto_de(fila);
                leida.version = fila.entero(sql::columna_version);
                visitar(leida);
                // Looked at after the visit, so the row at hand has already been delivered when
                // the listing stops. The exception leaves the transaction unconfirmed, for the
                // loan to clear up, and no total is given.
                if (parar.stop_requested())
                    throw LecturaInterrumpida();
            },
            tipos_leidos);
        const Valor total = sumar_en(conexion, consulta, datos);
        lectura.confirmar();
        return total;
    }

    Valor sumar(const Filtro& filtro) override
    {
        const Consulta consulta = consulta_de(filtro);
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        // Needed even for a single sum, since `sumar_en` sets a mark and that requires an open
        // transaction.
        Transaccion lectura(conexion, sql::empezar_lectura);
        const Valor total = sumar_en(conexion, consulta, datos_de(filtro));
        lectura.confirmar();
        return total;
    }

    // float8's sum is a plain running sum, here in the listing's order.
    FormaSuma forma_suma() const override { return FormaSuma::simple; }

    std::size_t filas_estimadas() const override
    {
        try {
            const Prestamo prestamo(*this);
            const auto estimadas = prestamo.conexion().consultar_texto(sql::filas_estimadas);
            return estimadas ? std::stoull(*estimadas) : 0;
        } catch (const Fallo&) {
            // An estimate is not worth failing for: a `Fallo`, even one from connecting, counts as
            // 0, like a missing answer.
            return 0;
        }
    }

    std::optional<Registro> leer(std::int64_t id) override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        std::optional<Leida> leida = leer_con_version(conexion, id);
        return leida ? std::optional(std::move(leida->registro)) : std::nullopt;
    }

    std::int64_t insertar(const Registro& registro, std::stop_token parar) override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        // Comes before the stop token and the transaction on purpose: neither a stop request nor a
        // failed insert should undo the making of the side tables.
        preparar_historial(conexion);
        std::int64_t id = 0;
        // A failure before the commit closes the connection, and the server rolls it all back.
        conexion.interrumpir_con(std::move(parar));
        Transaccion transaccion(conexion);
        // The server gives the id and the statement returns it; the history entry needs it, so it
        // can only be written afterwards.
        conexion.recorrer(sql::insertar, datos_valores(registro),
                          [&](const Fila& fila) { id = fila.entero(0); });
        anotar_cambio(conexion, Accion::insertar, id, std::nullopt);
        cerrar_si_entregada(conexion, id);
        transaccion.confirmar();
        return id;
    }

    bool actualizar(const Registro& registro, std::stop_token parar) override
    {
        std::vector<Dato> datos = datos_valores(registro);
        // The id goes after the values, as the statement's last parameter.
        datos.emplace_back(registro.id);
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        conexion.interrumpir_con(std::move(parar));
        Transaccion transaccion(conexion);
        const std::optional<Registro> antes = leer_para_cambiar(conexion, registro.id);
        // When the order is gone the statement is not even sent, and the answer is false.
        const bool hecho = antes && conexion.ejecutar(sql::actualizar, datos) > 0;
        if (hecho) {
            anotar_cambio(conexion, Accion::actualizar, registro.id, antes);
            cerrar_si_entregada(conexion, registro.id);
        }
        // Confirmed even when nothing was changed, which ends the transaction and lets go of its
        // lock.
        transaccion.confirmar();
        return hecho;
    }

    bool eliminar(std::int64_t id, std::stop_token parar) override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        conexion.interrumpir_con(std::move(parar));
        Transaccion transaccion(conexion);
        const std::optional<Registro> antes = leer_para_cambiar(conexion, id);
        const bool hecho = antes && conexion.ejecutar(sql::eliminar, {id}) > 0;
        // By now the row is gone, so the copy read before the delete is the one that goes to the
        // history.
        if (hecho)
            anotar_cambio(conexion, Accion::eliminar, id, antes);
        transaccion.confirmar();
        return hecho;
    }

    std::vector<Cambio> historial(std::int64_t id) override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        return leer_historial(conexion, id);
    }

    std::vector<Cambio> eliminadas() override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        return leer_eliminadas(conexion);
    }

    bool restaurar(std::int64_t id, std::stop_token parar) override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        conexion.interrumpir_con(std::move(parar));
        Transaccion transaccion(conexion);
        // Two desks bringing back the same order: the second waits, then finds it back.
        conexion.ejecutar(sql::esperar_restauracion, {id});
        const bool hecho = restaurar_orden(conexion, id);
        if (hecho)
            cerrar_si_entregada(conexion, id);
        transaccion.confirmar();
        return hecho;
    }

    void recorrer_cambios(const std::function<void(const Cambio&)>& visitar) override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        // The `postgres::` is required: inside the class the member of the same name hides the
        // free function. The other calls written this way need it for the same reason.
        postgres::recorrer_cambios(conexion, visitar);
    }

    std::int64_t mayor_id_dado() override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        // No answer counts as 0, the same as no id given yet.
        return std::stoll(conexion.consultar_texto(sql::mayor_id_dado).value_or("0"));
    }

    std::vector<Cambio> entregas_entre(Hora desde, Hora hasta) override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        return leer_entregas(conexion, desde, hasta);
    }

    Escritura actualizar_si_intacta(const Registro& registro, const Leida& leida,
                                    std::stop_token parar) override
    {
        std::vector<Dato> datos = datos_valores(registro);
        datos.emplace_back(registro.id);
        // The version follows the id, after the values, as the last parameter.
        datos.emplace_back(leida.version);
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        // The order locked, its version checked and the history written in one transaction: a save
        // committed meanwhile is waited for, then seen to have moved the version.
        conexion.interrumpir_con(std::move(parar));
        Transaccion transaccion(conexion);
        const std::optional<Registro> antes = leer_para_cambiar(conexion, registro.id);
        // If the order was read at version 7 and another desk's save has moved it on, the
        // statement matches no row and nothing is written, neither the order nor its history.
        const bool hecho = antes && conexion.ejecutar(sql::actualizar_si_version, datos) > 0;
        if (hecho) {
            anotar_cambio(conexion, Accion::actualizar, registro.id, antes);
            cerrar_si_entregada(conexion, registro.id);
        }
        transaccion.confirmar();
        if (hecho)
            return {};
        // Read after the transaction has ended, so it shows the order as it is now, possibly later
        // than the save that got in the way. That same reading tells an order changed from one
        // deleted, and gives the caller the version to try again with.
        std::optional<Leida> guardada = leer_con_version(conexion, registro.id);
        if (!guardada)
            return {Escritura::Desenlace::no_existe, {}};
        return {Escritura::Desenlace::cambiada, std::move(*guardada)};
    }

    std::string marca_cambios() const override
    {
        const Prestamo prestamo(*this);
        return prestamo.conexion().consultar_texto(sql::marca_cambios).value_or("");
    }

    std::unique_ptr<Vigia> vigilar() const override
    {
        // One begun ahead is taken unless the server ended it meanwhile; its failure is this one's.
        std::unique_ptr<Conexion> hecha;
        // Taking the result empties the future, so a second watcher gets a connection of its own
        // unless another is begun ahead.
        if (futura_vigia_.valid())
            hecha = futura_vigia_.get();
        if (!hecha || !hecha->en_reposo())
            hecha = std::make_unique<Conexion>(ajuste_);
        // The watcher owns its connection and refers to nothing of the store, so it may outlive
        // it.
        return std::make_unique<VigiaPostgres>(std::move(hecha));
    }

    std::optional<TallerServidor> leer_taller() override
    {
        std::optional<TallerServidor> taller;
        const Prestamo prestamo(*this);
        prestamo.conexion().recorrer(sql::leer_taller, {}, [&](const Fila& fila) {
            const auto texto = [&](int columna) {
                return fila.es_nulo(columna) ? std::string() : std::string(fila.texto(columna));
            };
            // Made only when a row arrives, so a table with no row answers none and not an empty
            // workshop.
            taller.emplace();
            taller->nombre = texto(0);
            // The lines fill the columns from 1 up to the conditions in column 4, so `lineas` has
            // to hold exactly three.
            for (std::size_t i = 0; i < taller->lineas.size(); ++i)
                taller->lineas[i] = texto(static_cast<int>(i) + 1);
            std::string condiciones = texto(4);
            // One condition per line, blank ones kept: "a", an empty line and "b" come back as
            // three. The "<=" gives a text that ends in a line break its last, empty condition; a
            // wholly empty text gives none.
            for (std::size_t inicio = 0; !condiciones.empty() && inicio <= condiciones.size();) {
                const std::size_t fin = std::min(condiciones.find('\n', inicio), condiciones.size());
                taller->condiciones.push_back(condiciones.substr(inicio, fin - inicio));
                inicio = fin + 1;
            }
        });
        return taller;
    }

    bool guardar_taller(const TallerServidor& taller) override
    {
        std::string condiciones;
        // Joined with line breaks, the mark `leer_taller` splits at, so a condition must not
        // contain one or it would come back as two.
        for (const std::string& condicion : taller.condiciones)
            condiciones += (condiciones.empty() ? "" : "\n") + condicion;
        const Prestamo prestamo(*this);
        prestamo.conexion().ejecutar(sql::guardar_taller, {taller.nombre, taller.lineas[0], taller.lineas[1],
                                                           taller.lineas[2], condiciones});
        // A failure throws, so reaching this line means the data was kept.
        return true;
    }

    std::optional<DetallesGuardados> leer_detalles(std::int64_t id) override
    {
        // A lambda does not convert to an id, so this picks the private template `leer` and not
        // the reading of an order.
        return leer([&](Conexion& conexion) { return postgres::leer_detalles(conexion, id); });
    }

    bool guardar_detalles(std::int64_t id, const Detalles& detalles, std::stop_token parar) override
    {
        return escribir(std::move(parar), [&](Conexion& conexion) {
            return postgres::guardar_detalles(conexion, id, detalles);
        });
    }

    bool anotar_aviso(std::int64_t id, const std::string& via, std::stop_token parar) override
    {
        return escribir(std::move(parar),
                        [&](Conexion& conexion) { return postgres::anotar_aviso(conexion, id, via); });
    }

    std::vector<NotaDetalle> historial_detalles(std::int64_t id) override
    {
        return leer([&](Conexion& conexion) { return leer_notas(conexion, id); });
    }

    void recorrer_seguimiento(const std::function<void(const Seguimiento&)>& visitar,
                              std::stop_token parar) override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        // `leer` takes no stop token, so its steps are written out here. The token goes to the
        // connection, to end a statement under way, and to the walk itself.
        conexion.interrumpir_con(parar);
        postgres::recorrer_seguimiento(conexion, visitar, parar);
    }

    std::vector<ClienteConocido> clientes_conocidos(std::string_view texto, std::size_t limite) override
    {
        return leer(
            [&](Conexion& conexion) { return postgres::clientes_conocidos(conexion, texto, limite); });
    }

    void
    recorrer_detalles(const std::function<void(std::int64_t, const DetallesGuardados&)>& visitar) override
    {
        leer([&](Conexion& conexion) { postgres::recorrer_detalles(conexion, visitar); });
    }

    void recorrer_notas_detalle(const std::function<void(const NotaDetalle&)>& visitar) override
    {
        leer([&](Conexion& conexion) { recorrer_notas(conexion, visitar); });
    }

    Aceptacion registrar_pago(std::int64_t id, const PagoNuevo& pago, std::stop_token parar) override
    {
        // A refusal is a returned value, not an exception, so `escribir` confirms the transaction
        // whether the payment was accepted or not.
        return escribir(std::move(parar),
                        [&](Conexion& conexion) { return postgres::registrar_pago(conexion, id, pago); });
    }

    std::vector<Pago> pagos(std::int64_t id) override
    {
        return leer([&](Conexion& conexion) { return leer_pagos(conexion, id); });
    }

    void recorrer_pagos_entre(Hora desde, Hora hasta, const std::function<void(const Pago&)>& visitar,
                              std::stop_token parar) override
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        conexion.interrumpir_con(parar);
        postgres::recorrer_pagos_entre(conexion, desde, hasta, visitar, parar);
    }

    void recorrer_pagos(const std::function<void(const Pago&)>& visitar) override
    {
        leer([&](Conexion& conexion) { postgres::recorrer_pagos(conexion, visitar); });
    }

    std::optional<PresupuestoGuardado> leer_presupuesto(std::int64_t id) override
    {
        return leer([&](Conexion& conexion) { return postgres::leer_presupuesto(conexion, id); });
    }

    Aceptacion guardar_presupuesto(std::int64_t id, const Presupuesto& presupuesto,
                                   std::stop_token parar) override
    {
        return escribir(std::move(parar), [&](Conexion& conexion) {
            return postgres::guardar_presupuesto(conexion, id, presupuesto);
        });
    }

    void recorrer_presupuestos(
        const std::function<void(std::int64_t, const PresupuestoGuardado&)>& visitar) override
    {
        leer([&](Conexion& conexion) { postgres::recorrer_presupuestos(conexion, visitar); });
    }

private:
    // The connection this store keeps for its actions, lent to one at a time. Connecting costs a round
    // trip or three and the server a process, so a desk keeps one; it is made anew when the server ended
    // it. An action that leaves it inside a transaction (a failure midway) or cancelled closes it at once,
    // so that the server rolls back and frees its locks for the other counters now, not at the next
    // action. An action run while another holds it (a visitor's own question) gets a connection of its own.
    class Prestamo {
    public:
        explicit Prestamo(const AlmacenPostgres& almacen) : almacen_(almacen)
        {
            // This happens when, say, a visitor of `listar` calls `leer` on the same store: the
            // connection is busy with the listing. The second one is outside the first one's
            // transaction and does not see what that has not yet committed. It closes with the
            // loan.
            if (almacen_.prestada_) {
                propia_ = std::make_unique<Conexion>(almacen_.ajuste_);
                return;
            }
            // One begun ahead is waited for; its failure is this action's.
            if (almacen_.futura_.valid())
                almacen_.conexion_ = almacen_.futura_.get();
            // A connection the server ended while nobody used it is dropped here, before the
            // action, so that the action begins on a new one.
            if (almacen_.conexion_ && !almacen_.conexion_->en_reposo())
                almacen_.conexion_.reset();
            if (!almacen_.conexion_)
                almacen_.conexion_ = std::make_unique<Conexion>(almacen_.ajuste_);
            // Set last: if connecting throws, the destructor does not run, and a flag raised
            // earlier would stay up and send each later action to a connection of its own.
            almacen_.prestada_ = true;
        }
        ~Prestamo()
        {
            if (propia_)
                return;
            almacen_.prestada_ = false;
            // Cut off from the stop token first, so that a late request cannot cancel the rollback
            // below or the next action.
            const bool interrumpida = almacen_.conexion_->dejar_de_interrumpir();
            if (!interrumpida)
                almacen_.conexion_->deshacer_transaccion();
            // After an ordinary failure the rollback can leave the connection fit for the next
            // action, and it is kept; one that was cancelled, or that is still not at rest, is
            // closed.
            if (interrumpida || !almacen_.conexion_->en_reposo())
                almacen_.conexion_.reset();
        }
        // A copy would hand the same connection back twice and lower the flag while the other loan
        // still used it.
        Prestamo(const Prestamo&) = delete;
        Prestamo& operator=(const Prestamo&) = delete;

        Conexion& conexion() const { return propia_ ? *propia_ : *almacen_.conexion_; }

    private:
        const AlmacenPostgres& almacen_;
        std::unique_ptr<Conexion> propia_;
    };

    // Once for this store: a database made before the history or the details gets their tables on first
    // use.
    void preparar_historial(Conexion& conexion)
    {
        if (historial_listo_)
            return;
        asegurar_historial(conexion);
        asegurar_detalles(conexion);
        asegurar_pagos(conexion);
        // Set last, so that a failure midway is tried again at the next action. It is not lowered
        // by a rollback, which is why callers run this before opening their own transaction:
        // tables undone with it would still be taken as made.
        historial_listo_ = true;
    }

    // Runs `paso` on the kept connection, the tables made first when missing.
    template <typename Paso> auto leer(const Paso& paso) -> decltype(paso(std::declval<Conexion&>()))
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        // The loan ends on return, so the result of `paso` must hold its own data and refer to
        // nothing of the connection.
        return paso(conexion);
    }

    // The same in one write transaction, which a stop request ends having changed nothing.
    template <typename Paso>
    auto escribir(std::stop_token parar, const Paso& paso) -> decltype(paso(std::declval<Conexion&>()))
    {
        const Prestamo prestamo(*this);
        Conexion& conexion = prestamo.conexion();
        preparar_historial(conexion);
        conexion.interrumpir_con(std::move(parar));
        Transaccion transaccion(conexion);
        // Kept aside until the transaction is confirmed: if confirming throws, the caller gets the
        // failure and no result. A step run here must therefore return something.
        auto resultado = paso(conexion);
        transaccion.confirmar();
        return resultado;
    }

    // The order as it is before a write, locked until the transaction ends, so that the history's
    // "before" is what the write replaced.
    static std::optional<Registro> leer_para_cambiar(Conexion& conexion, std::int64_t id)
    {
        // The lock goes before the reading: in the other order, a save committed while this one
        // waited would be missing from the "before". An order that no longer exists gives none.
        conexion.ejecutar(sql::bloquear_orden, {id});
        return leer_orden(conexion, id);
    }

    std::string ajuste_;
    // One flag per object, so the store of another thread makes the check again.
    bool historial_listo_ = false;
    // Null until the first loan and after one that had to drop it. It is mutable, like the fields
    // below, because const actions borrow it too.
    mutable std::unique_ptr<Conexion> conexion_;
    // Filled by `anticipar` and emptied by the next loan that uses the kept connection.
    mutable std::future<std::unique_ptr<Conexion>> futura_;
    mutable std::future<std::unique_ptr<Conexion>> futura_vigia_;
    // Up while a `Prestamo` holds the kept connection; a loan with a connection of its own does
    // not touch it.
    mutable bool prestada_ = false;
};

} // namespace

// Returns without having reached the server, so success here says nothing about the setting.
std::unique_ptr<Almacen> abrir(const std::string& conexion)
{
    return std::make_unique<AlmacenPostgres>(conexion);
}

} // namespace store::postgres
