/*
 * Stores the workshop's orders, with their history, details, payments and quotes, in one SQLite
 * file. A call that touches the tables opens a connection, has a preparar_ method settle whether
 * the extra tables are there when it needs them, reads or writes, and lets the connection close on
 * return. A change to an order and its history entry share one transaction, so neither is stored
 * without the other. Between calls the store keeps its path, its opening mode and three flags for
 * tables already found. Separate helpers build the SQL of a search, and a watcher holds one
 * connection open to notice commits made elsewhere.
 */
#include "almacen_sqlite.h"

#include "conexion.h"
#include "detalles_sqlite.h"
#include "esquema.h"
#include "forma_suma.h"
#include "historial_sqlite.h"
#include "pagos_sqlite.h"

#include "comun/fallo.h"
#include "store/columnas.h"

#include <cctype>
#include <fstream>
#include <optional>
#include <system_error>

namespace store::sql {

// Builds the listing and the sum from the same condition, so the total covers the same orders as
// the list. For a filter on the column named Marca both end in " WHERE marca LIKE ?"; for todas
// neither has a condition. The searched text never enters the SQL: parametros_de supplies it, and
// must return one parameter exactly when a "?" is added here.
Consulta consulta_de(const Filtro& filtro)
{
    Consulta consulta{"SELECT * FROM registros", "SELECT SUM(monto) FROM registros"};
    if (filtro.columna == Filtro::todas)
        return consulta;
    // The name is joined into the SQL because a placeholder can stand for a value but not for a
    // column. It comes from the program's own column table, and at() throws for an index outside
    // it.
    std::string columna = columnas.at(static_cast<std::size_t>(filtro.columna)).nombre;
    // std::tolower is defined only for values an unsigned char can hold, and a plain char may be
    // negative, hence the cast.
    for (char& letra : columna)
        letra = static_cast<char>(std::tolower(static_cast<unsigned char>(letra)));
    const std::string donde = " WHERE " + columna + " LIKE ?";
    consulta.listado += donde;
    consulta.suma += donde;
    return consulta;
}

// A search for "abc" gives the single parameter "%abc%", which finds the text anywhere in the
// column.
Parametros parametros_de(const Filtro& filtro)
{
    // The SQL for todas has no placeholder, and binding a parameter it lacks would fail.
    if (filtro.columna == Filtro::todas)
        return {};
    return {"%" + filtro.texto + "%"};
}

} // namespace store::sql

namespace store::sqlite {

namespace {

// SQLite has no notices: a connection kept open is asked for its data version, which moves with
// every commit made through any other connection, the write-ahead log's included (which the file's
// time of change misses).
class VigiaSqlite final : public Vigia {
public:
    explicit VigiaSqlite(const std::filesystem::path& archivo) : conexion_(archivo)
    {
        // Asked from the window's idle time: a file another program holds is asked again next time,
        // never waited for. Not known yet, the first question hears a change: one listing too many.
        conexion_.no_esperar_ocupada();
        version_ = leer_version().value_or(Valor{});
    }
    // There is no descriptor to wait on, so changes are found only by calling hubo_cambios from
    // time to time.
    int socket() const override { return -1; }
    bool hubo_cambios() override
    {
        const std::optional<Valor> version = leer_version();
        // A busy file leaves version_ as it was, so a commit missed now is still noticed the next
        // time the question gets an answer.
        if (!version)
            return false;
        // With 3 remembered and 5 read, the answer is true and 5 is remembered; the next call says
        // false unless something else was committed. Several commits between two questions count
        // as one change.
        const bool hubo = *version != version_;
        version_ = *version;
        return hubo;
    }

private:
    // None while another program holds the file.
    std::optional<Valor> leer_version()
    {
        try {
            return conexion_.consultar_valor("PRAGMA data_version");
        } catch (const Fallo& fallo) {
            // Only a busy file counts as not knowing; other failures go on to the caller.
            if (fallo.causa() != Causa::base_ocupada)
                throw;
            return std::nullopt;
        }
    }

    // Held open for the watcher's whole life: two values of data_version can be compared only when
    // the same connection read both.
    Conexion conexion_;
    Valor version_;
};

// SQLite refuses a LIKE pattern past 50,000 bytes; the search's own two "%" count.
void comprobar_largo(const Filtro& filtro)
{
    // A text of exactly largo_maximo_busqueda bytes still passes. For todas no pattern is built,
    // so the length does not matter.
    if (filtro.columna != Filtro::todas && filtro.texto.size() > largo_maximo_busqueda)
        throw Fallo(Causa::desconocida,
                    "el texto buscado pasa de " + std::to_string(largo_maximo_busqueda) + " bytes");
}

// In a store opened for writing, the methods that change something have missing side tables made
// before they start. The readers of details, payments and quotes only ask for theirs, and answer
// with nothing when they are missing.
class AlmacenSqlite final : public Almacen {
public:
    AlmacenSqlite(std::filesystem::path archivo, Apertura apertura)
        : archivo_(std::move(archivo)), ajuste_(archivo_.string()), apertura_(apertura)
    {}

    const std::string& ajuste() const override { return ajuste_; }

    std::unique_ptr<Almacen> abrir_para_hilo() const override
    {
        // The path is made absolute so that the new store keeps naming the same file if the
        // current directory changes. Its flags start out false, so it looks for the tables itself.
        return std::make_unique<AlmacenSqlite>(std::filesystem::absolute(archivo_), apertura_);
    }

    bool existe() const override { return std::filesystem::exists(archivo_); }

    bool crear_si_falta(const std::function<void()>& dar_bienvenida) override
    {
        const bool creada = crear_base_datos(archivo_, dar_bienvenida);
        // Only a file made just now gets its history here; one that was already there gets it from
        // comprobar_tabla or from the first operation that needs it.
        if (creada) {
            Conexion conexion = conectar();
            preparar_historial(conexion);
        }
        return creada;
    }

    void comprobar_tabla() override
    {
        Conexion conexion = conectar();
        // LIMIT 0 returns no orders, yet the statement must still be prepared and its columns
        // checked, so a missing or different table fails here without reading any data.
        conexion.recorrer_registros("SELECT * FROM registros LIMIT 0", {}, [](const Fila&) {});
        preparar_historial(conexion);
    }

    Valor listar(const Filtro& filtro, const std::function<void(const FilaLeida&)>& visitar,
                 std::stop_token parar) override
    {
        // Checked before connecting, so a text that is too long fails without opening the file.
        comprobar_largo(filtro);
        const sql::Consulta consulta = sql::consulta_de(filtro);
        const Parametros parametros = sql::parametros_de(filtro);
        Conexion conexion = conectar();
        conexion.interrumpir_con(parar);
        // The listing and its total see the same orders, whatever another program commits meanwhile.
        Valor total;
        conexion.leer_junto([&] {
            // One FilaLeida serves the whole listing and is overwritten row by row, so a visitor
            // must copy whatever it wants to keep after it returns.
            FilaLeida leida;
            conexion.recorrer_registros(consulta.listado, parametros, [&](const Fila& fila) {
                leida.id = fila.entero(Id);
                // A negative entry in lugar_texto marks a column that is not handed over as text.
                for (int posicion = 0; posicion < columnas_registro; ++posicion)
                    if (lugar_texto[static_cast<std::size_t>(posicion)] >= 0)
                        leida.textos[static_cast<std::size_t>(posicion)] = fila.texto(posicion);
                // SQLite gives a type to each value rather than holding the column to one, so an
                // amount may be a number, NULL or text. A text is passed on as stored, because
                // reading it as a number would turn one like "abc" into 0.
                if (fila.es_numero(Monto))
                    leida.monto = {MontoLeido::Tipo::numero, fila.real(Monto), {}};
                else if (fila.es_nulo(Monto))
                    leida.monto = {};
                else
                    leida.monto = {MontoLeido::Tipo::texto, 0.0, fila.texto(Monto)};
                visitar(leida);
                // SQLite's own stop check counts its steps, not the time spent in the visitor, so
                // the stop is asked about again after each row. The exception leaves through
                // leer_junto, which ends the transaction.
                if (parar.stop_requested())
                    throw LecturaInterrumpida();
            });
            // Must stay inside leer_junto: outside it, an order committed after the listing could
            // be in the total but not in the list.
            total = conexion.consultar_valor(consulta.suma, parametros);
        });
        return total;
    }

    Valor sumar(const Filtro& filtro) override
    {
        comprobar_largo(filtro);
        const sql::Consulta consulta = sql::consulta_de(filtro);
        // The temporary connection lives until the end of the full expression, long enough for the
        // value to be read.
        return conectar().consultar_valor(consulta.suma, sql::parametros_de(filtro));
    }

    FormaSuma forma_suma() const override { return sqlite::forma_suma(); }

    std::size_t filas_estimadas() const override
    {
        // Every stored order takes some 64 bytes of the file at least; pages not written to cost nothing.
        std::error_code error;
        // A file of 6,400 bytes gives 6400 / 64 + 16 = 116 rows. A size that cannot be read gives
        // 0 instead of an exception.
        const auto tamano = std::filesystem::file_size(archivo_, error);
        return error ? 0 : tamano / 64 + 16;
    }

    std::optional<Registro> leer(std::int64_t id) override
    {
        // An Id that no order has gives an empty list, which becomes nullopt and not a failure.
        auto registros = conectar().consultar(sql::buscar_por_id, {id});
        if (registros.empty())
            return std::nullopt;
        return std::move(registros.front());
    }

    std::int64_t insertar(const Registro& registro, std::stop_token parar) override
    {
        Conexion conexion = conectar();
        conexion.interrumpir_con(std::move(parar));
        // Done before the transaction opens, since SQLite does not nest one BEGIN in another and
        // the steps below count on the history being there.
        preparar_historial(conexion);
        std::int64_t id = 0;
        conexion.escribir_junto([&] {
            conexion.escribir(sql::insertar, parametros_valores(registro));
            // Read straight after the insert: a later insert on this connection, such as one into
            // another table, would replace the value.
            id = conexion.ultimo_id();
            // A new order has no earlier values, hence the nullopt. If this or the next step
            // throws, the order just inserted is rolled back too.
            anotar_cambio(conexion, Accion::insertar, id, std::nullopt);
            cerrar_si_entregada(conexion, id);
        });
        return id;
    }

    bool actualizar(const Registro& registro, std::stop_token parar) override
    {
        Parametros parametros = parametros_valores(registro);
        // The Id follows the values as the last parameter, so the order of this list must match
        // the placeholders of sql::actualizar.
        parametros.emplace_back(registro.id);
        Conexion conexion = conectar();
        conexion.interrumpir_con(std::move(parar));
        preparar_historial(conexion);
        bool hecho = false;
        conexion.escribir_junto([&] {
            // Read inside the write transaction, so no other program can change the order between
            // this reading and the update, and the history gets the values that were really
            // replaced.
            const std::optional<Registro> antes = leer_orden(conexion, registro.id);
            // With no order of that Id the update is not run and nothing is noted; the transaction
            // then commits without changes and the caller gets false.
            hecho = antes && conexion.escribir(sql::actualizar, parametros) > 0;
            if (hecho) {
                anotar_cambio(conexion, Accion::actualizar, registro.id, antes);
                cerrar_si_entregada(conexion, registro.id);
            }
        });
        return hecho;
    }

    bool eliminar(std::int64_t id, std::stop_token parar) override
    {
        Conexion conexion = conectar();
        conexion.interrumpir_con(std::move(parar));
        preparar_historial(conexion);
        bool hecho = false;
        conexion.escribir_junto([&] {
            // The values must be taken before the delete, as afterwards the table no longer has
            // them to hand to the history.
            const std::optional<Registro> antes = leer_orden(conexion, id);
            hecho = antes && conexion.escribir(sql::eliminar, {id}) > 0;
            if (hecho)
                anotar_cambio(conexion, Accion::eliminar, id, antes);
        });
        return hecho;
    }

    std::vector<Cambio> historial(std::int64_t id) override
    {
        Conexion conexion = conectar();
        // Only a store opened read-only can get false here; one opened for writing makes the
        // tables and goes on.
        if (!preparar_historial(conexion))
            return {};
        return leer_historial(conexion, id);
    }

    std::vector<Cambio> eliminadas() override
    {
        Conexion conexion = conectar();
        if (!preparar_historial(conexion))
            return {};
        return leer_eliminadas(conexion);
    }

    bool restaurar(std::int64_t id, std::stop_token parar) override
    {
        Conexion conexion = conectar();
        conexion.interrumpir_con(std::move(parar));
        preparar_historial(conexion);
        bool hecho = false;
        conexion.escribir_junto([&] {
            // The history decides whether the order can be brought back; when it cannot, the
            // closing step is skipped and the caller gets false.
            hecho = restaurar_orden(conexion, id);
            if (hecho)
                cerrar_si_entregada(conexion, id);
        });
        return hecho;
    }

    std::vector<Cambio> entregas_entre(Hora desde, Hora hasta) override
    {
        Conexion conexion = conectar();
        if (!preparar_historial(conexion))
            return {};
        return leer_entregas(conexion, desde, hasta);
    }

    void recorrer_cambios(const std::function<void(const Cambio&)>& visitar) override
    {
        Conexion conexion = conectar();
        if (preparar_historial(conexion))
            sqlite::recorrer_cambios(conexion, visitar);
    }

    std::int64_t mayor_id_dado() override
    {
        Conexion conexion = conectar();
        const bool con_historial = preparar_historial(conexion);
        // AUTOINCREMENT keeps the largest Id ever given in sqlite_sequence; another program may have
        // written past it, and the history names orders deleted since.
        std::string sql = "SELECT max(coalesce((SELECT max(Id) FROM registros), 0)";
        // SQLite creates sqlite_sequence only once a table uses AUTOINCREMENT, and naming a
        // missing table would make the whole query fail, so its presence is asked first.
        if (conexion.consultar_valor("SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'") !=
            Valor(std::int64_t{0}))
            sql += ", coalesce((SELECT max(seq) FROM sqlite_sequence WHERE name = 'registros'), 0)";
        if (con_historial)
            sql += ", coalesce((SELECT max(orden) FROM historial), 0)";
        // The last 0 gives max at least two arguments. With a single one SQLite would take it for
        // the aggregate max, not the one that compares its arguments. With 12 in the table, 15 in
        // the sequence and 14 in the history the result is 15.
        const Valor mayor = conexion.consultar_valor(sql + ", 0)");
        return std::holds_alternative<std::int64_t>(mayor) ? std::get<std::int64_t>(mayor) : 0;
    }

    Escritura actualizar_si_intacta(const Registro& registro, const Leida& leida,
                                    std::stop_token parar) override
    {
        // The table keeps no version: the values read are compared with the stored ones under the lock.
        Escritura escritura;
        Conexion conexion = conectar();
        conexion.interrumpir_con(std::move(parar));
        preparar_historial(conexion);
        // Returning false rolls the transaction back, so an order that is missing or has changed
        // is left exactly as found.
        conexion.escribir_si([&] {
            auto guardadas = conexion.consultar(sql::buscar_por_id, {registro.id});
            if (guardadas.empty()) {
                escritura.desenlace = Escritura::Desenlace::no_existe;
                return false;
            }
            if (!mismos_valores(guardadas.front(), leida.registro)) {
                // The stored order goes back to the caller, who can show what changed meanwhile.
                // Its version is 0 because the table has none to give.
                escritura = {Escritura::Desenlace::cambiada, {std::move(guardadas.front()), 0}};
                return false;
            }
            Parametros parametros = parametros_valores(registro);
            parametros.emplace_back(registro.id);
            conexion.escribir(sql::actualizar, parametros);
            // guardadas.front() is still whole here, as it is moved from only in the branch that
            // has already returned. It holds the values the update has just replaced.
            anotar_cambio(conexion, Accion::actualizar, registro.id, guardadas.front());
            cerrar_si_entregada(conexion, registro.id);
            return true;
        });
        return escritura;
    }

    std::string marca_cambios() const override
    {
        // The header's change counter moves with every committed write in the journal modes the program
        // uses; the size and time of the file and of a write-ahead log cover the others.
        std::string marca;
        std::ifstream archivo(archivo_, std::ios::binary);
        char cabecera[28] = {};
        // A file shorter than 28 bytes, or one that cannot be opened, adds no counter, and the
        // mark is made of sizes and times alone.
        if (archivo.read(cabecera, sizeof cabecera))
            marca.assign(cabecera + 24, 4);
        // Each file adds "/size@time", with 0 for what cannot be read, so a write-ahead log that
        // appears or vanishes also changes the mark. The mark is only good for comparing with
        // another one.
        for (const auto& ruta : {archivo_, std::filesystem::path(archivo_.string() + "-wal")}) {
            std::error_code error;
            const auto tamano = std::filesystem::file_size(ruta, error);
            const auto hora = std::filesystem::last_write_time(ruta, error);
            marca += '/' + std::to_string(error ? 0 : tamano) + '@' +
                     std::to_string(error ? 0 : hora.time_since_epoch().count());
        }
        return marca;
    }

    std::unique_ptr<Vigia> vigilar() const override { return std::make_unique<VigiaSqlite>(archivo_); }

    std::optional<DetallesGuardados> leer_detalles(std::int64_t id) override
    {
        Conexion conexion = conectar();
        if (!preparar_detalles(conexion))
            return std::nullopt;
        return sqlite::leer_detalles(conexion, id);
    }

    bool guardar_detalles(std::int64_t id, const Detalles& detalles, std::stop_token parar) override
    {
        Conexion conexion = conectar();
        conexion.interrumpir_con(std::move(parar));
        // Makes sure of the details' tables as well as the history, so this write does not need
        // preparar_detalles.
        preparar_historial(conexion);
        bool hecho = false;
        conexion.escribir_junto([&] { hecho = sqlite::guardar_detalles(conexion, id, detalles); });
        return hecho;
    }

    bool anotar_aviso(std::int64_t id, const std::string& via, std::stop_token parar) override
    {
        Conexion conexion = conectar();
        conexion.interrumpir_con(std::move(parar));
        preparar_historial(conexion);
        bool hecho = false;
        conexion.escribir_junto([&] { hecho = sqlite::anotar_aviso(conexion, id, via); });
        return hecho;
    }

    std::vector<NotaDetalle> historial_detalles(std::int64_t id) override
    {
        Conexion conexion = conectar();
        if (!preparar_detalles(conexion))
            return {};
        return leer_notas(conexion, id);
    }

    void recorrer_seguimiento(const std::function<void(const Seguimiento&)>& visitar,
                              std::stop_token parar) override
    {
        Conexion conexion = conectar();
        conexion.interrumpir_con(parar);
        // The stop goes both to the connection, which ends a long SQLite step, and to the walk
        // itself. leer_junto keeps all its queries on the same state of the file.
        if (preparar_detalles(conexion))
            conexion.leer_junto([&] { sqlite::recorrer_seguimiento(conexion, visitar, parar); });
    }

    std::vector<ClienteConocido> clientes_conocidos(std::string_view texto, std::size_t limite) override
    {
        Conexion conexion = conectar();
        if (!preparar_detalles(conexion))
            return {};
        return sqlite::clientes_conocidos(conexion, texto, limite);
    }

    void
    recorrer_detalles(const std::function<void(std::int64_t, const DetallesGuardados&)>& visitar) override
    {
        Conexion conexion = conectar();
        if (preparar_detalles(conexion))
            sqlite::recorrer_detalles(conexion, visitar);
    }

    void recorrer_notas_detalle(const std::function<void(const NotaDetalle&)>& visitar) override
    {
        Conexion conexion = conectar();
        if (preparar_detalles(conexion))
            recorrer_notas(conexion, visitar);
    }

    Aceptacion registrar_pago(std::int64_t id, const PagoNuevo& pago, std::stop_token parar) override
    {
        // A refused payment is not an exception: the Aceptacion comes back saying so, and escribir
        // rolls back whatever the step had written.
        return escribir(std::move(parar),
                        [&](Conexion& conexion) { return sqlite::registrar_pago(conexion, id, pago); });
    }

    std::vector<Pago> pagos(std::int64_t id) override
    {
        Conexion conexion = conectar();
        return preparar_pagos(conexion) ? leer_pagos(conexion, id) : std::vector<Pago>();
    }

    void recorrer_pagos_entre(Hora desde, Hora hasta, const std::function<void(const Pago&)>& visitar,
                              std::stop_token parar) override
    {
        Conexion conexion = conectar();
        conexion.interrumpir_con(parar);
        if (preparar_pagos(conexion))
            sqlite::recorrer_pagos_entre(conexion, desde, hasta, visitar, parar);
    }

    void recorrer_pagos(const std::function<void(const Pago&)>& visitar) override
    {
        Conexion conexion = conectar();
        if (preparar_pagos(conexion))
            sqlite::recorrer_pagos(conexion, visitar);
    }

    std::optional<PresupuestoGuardado> leer_presupuesto(std::int64_t id) override
    {
        Conexion conexion = conectar();
        return preparar_pagos(conexion) ? sqlite::leer_presupuesto(conexion, id) : std::nullopt;
    }

    Aceptacion guardar_presupuesto(std::int64_t id, const Presupuesto& presupuesto,
                                   std::stop_token parar) override
    {
        return escribir(std::move(parar), [&](Conexion& conexion) {
            return sqlite::guardar_presupuesto(conexion, id, presupuesto);
        });
    }

    void recorrer_presupuestos(
        const std::function<void(std::int64_t, const PresupuestoGuardado&)>& visitar) override
    {
        Conexion conexion = conectar();
        if (preparar_pagos(conexion))
            sqlite::recorrer_presupuestos(conexion, visitar);
    }

    // The file holds no workshop details: reading finds none, and saving reports that nothing was
    // stored.
    std::optional<TallerServidor> leer_taller() override { return std::nullopt; }
    bool guardar_taller(const TallerServidor&) override { return false; }

private:
    // Neither mode creates a file, so a missing one is reported as a failure instead of being
    // replaced by an empty database.
    Conexion conectar() const
    {
        return Conexion(archivo_,
                        apertura_ == Apertura::solo_lectura ? Conexion::Modo::leer : Conexion::Modo::abrir);
    }

    // Once for this store: a file made before the history or the details gets their tables on first use;
    // one only read is asked whether it has the history. Returns whether it is there.
    bool preparar_historial(Conexion& conexion)
    {
        // Asked on every call and not remembered, as another program may add the history while
        // this store is open.
        if (apertura_ == Apertura::solo_lectura)
            return tiene_historial(conexion);
        if (historial_listo_)
            return true;
        asegurar_historial(conexion);
        asegurar_detalles(conexion);
        asegurar_pagos(conexion);
        // Set only after all three calls have succeeded; if one throws, the next operation tries
        // again.
        historial_listo_ = true;
        return true;
    }

    // Whether the details' tables are there. A read only asks, never writing: it must not wait for, nor
    // hold up, another program's write; a file without them has no details yet.
    bool preparar_detalles(Conexion& conexion)
    {
        // historial_listo_ is enough, since preparar_historial makes the details' tables before
        // setting it. A positive answer is kept; a negative one is asked again next time, because
        // the tables may be made later.
        if (!detalles_listos_)
            detalles_listos_ = historial_listo_ || tiene_detalles(conexion);
        return detalles_listos_;
    }

    // The same for the payments' and quotes' tables.
    bool preparar_pagos(Conexion& conexion)
    {
        if (!pagos_listos_)
            pagos_listos_ = historial_listo_ || tiene_pagos(conexion);
        return pagos_listos_;
    }

    // Runs `paso` in one write transaction, the tables made first when missing.
    template <typename Paso> Aceptacion escribir(std::stop_token parar, const Paso& paso)
    {
        Conexion conexion = conectar();
        conexion.interrumpir_con(std::move(parar));
        preparar_historial(conexion);
        Aceptacion aceptacion;
        // A refusal rolls back, yet aceptacion is declared outside the lambda so that its reason
        // still reaches the caller.
        conexion.escribir_si([&] {
            aceptacion = paso(conexion);
            return aceptacion.aceptada();
        });
        return aceptacion;
    }

    // Must stay declared before ajuste_: members are initialised in this order, and ajuste_ is
    // built from archivo_ after the constructor's argument has been moved away.
    std::filesystem::path archivo_;
    std::string ajuste_;
    Apertura apertura_;
    // These flags go from false to true and never back, so tables dropped while the store lives
    // are not noticed here.
    bool historial_listo_ = false;
    bool detalles_listos_ = false;
    bool pagos_listos_ = false;
};

} // namespace

// Only builds the object; the file is not touched until an operation connects, so a wrong path
// shows up there and not here.
std::unique_ptr<Almacen> abrir(const std::filesystem::path& archivo, Apertura apertura)
{
    return std::make_unique<AlmacenSqlite>(archivo, apertura);
}

} // namespace store::sqlite
