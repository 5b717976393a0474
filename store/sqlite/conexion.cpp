/*
 * Wraps one SQLite connection: it prepares and steps statements, runs transactions and turns
 * SQLite's errors into Fallo causes. Reads go through recorrer_sentencia, which hands the visitor
 * a Fila that looks at the statement's current row. Writes go through escribir_lista, which opens
 * its own transaction unless en_transaccion already holds one. The stop token given to
 * interrumpir_con is shared by the progress and busy handlers, by traducir_fallos, which tells a
 * stop from a failure, and by en_transaccion, which withdraws it before committing or rolling
 * back.
 */
#include "conexion.h"

#include "esquema.h"

#include "store/almacen.h"
#include "store/columnas.h"

#include "comun/fallo.h"

#include <SQLiteCpp/Exception.h>
#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <system_error>
#include <thread>

namespace store::sqlite {

namespace {

// Together these allow 500 waits of 10 ms, about five seconds, before a busy file becomes an
// error.
constexpr int espera_ocupada_ms = 5000;
constexpr int paso_ocupada_ms = 10;

struct FinalizarSentencia {
    void operator()(sqlite3_stmt* sentencia) const { sqlite3_finalize(sentencia); }
};
using Sentencia = std::unique_ptr<sqlite3_stmt, FinalizarSentencia>;

// Prepared on the raw handle: the listing of a million rows steps it, and SQLiteCpp's column
// objects cost a shared-pointer copy per cell.
template <typename Lista>
Sentencia preparar(SQLite::Database& base, std::string_view sql, const Lista& parametros)
{
    sqlite3_stmt* crudo = nullptr;
    // The length is passed because a string_view need not end in a zero byte.
    const int rc =
        sqlite3_prepare_v2(base.getHandle(), sql.data(), static_cast<int>(sql.size()), &crudo, nullptr);
    Sentencia sentencia(crudo);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(base.getHandle(), rc);
    // SQLite numbers its parameters from 1.
    int indice = 1;
    for (const auto& parametro : parametros) {
        const int rc_bind = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // The branch follows the type held in the variant, so whole numbers, reals and
                // NULL keep their type and the rest is bound as text. SQLITE_TRANSIENT makes
                // SQLite copy the text, so the list need not outlive this call.
                if constexpr (std::is_same_v<T, std::int64_t>)
                    return sqlite3_bind_int64(crudo, indice, v);
                else if constexpr (std::is_same_v<T, double>)
                    return sqlite3_bind_double(crudo, indice, v);
                else if constexpr (std::is_same_v<T, std::monostate>)
                    return sqlite3_bind_null(crudo, indice);
                else
                    return sqlite3_bind_text(crudo, indice, v.data(), static_cast<int>(v.size()),
                                             SQLITE_TRANSIENT);
            },
            parametro);
        if (rc_bind != SQLITE_OK)
            throw SQLite::Exception(base.getHandle(), rc_bind);
        ++indice;
    }
    return sentencia;
}

Causa causa_de(int codigo, std::string_view mensaje, const std::filesystem::path& archivo)
{
    // The low byte is the primary code. Extended code 517, a busy snapshot, gives 517 & 0xff = 5,
    // which is SQLITE_BUSY, so the extended codes need no cases of their own.
    switch (codigo & 0xff) {
    case SQLITE_ERROR:
        // A database without the orders' table: another program's file, or an emptied one.
        return mensaje.find("no such table") != std::string_view::npos ? Causa::tabla_distinta
                                                                       : Causa::desconocida;
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Causa::base_ocupada;
    case SQLITE_READONLY:
    case SQLITE_PERM:
        return Causa::solo_lectura;
    case SQLITE_FULL:
        return Causa::disco_lleno;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Causa::no_es_base;
    case SQLITE_CANTOPEN: {
        // SQLite gives this code for a missing file, a directory and a file it may not open, so
        // the path itself is looked at. status follows links: a link to nothing counts as missing.
        std::error_code error;
        const auto estado = std::filesystem::status(archivo, error);
        if (!std::filesystem::exists(estado))
            return Causa::falta_base;
        if (!std::filesystem::is_regular_file(estado))
            return Causa::no_es_base;
        // The file is there but cannot be opened for writing, or its journal cannot be made beside it.
        return Causa::solo_lectura;
    }
    default:
        return Causa::desconocida;
    }
}

bool es_igual_sin_mayusculas(std::string_view a, std::string_view b)
{
    // The sizes must be compared first, as std::equal reads as many characters from b as a has.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Accepts a table whose first columns have the expected names in the expected order, in any letter
// case; further columns after them are allowed. The rest of the code reads by position, so a
// different order would put values in the wrong fields.
void comprobar_columnas(sqlite3_stmt* sentencia)
{
    const int cantidad = sqlite3_column_count(sentencia);
    bool iguales = cantidad >= columnas_registro;
    std::string halladas;
    // Goes on past a mismatch so that the message can name all the columns found.
    for (int i = 0; i < cantidad; ++i) {
        const char* nombre = sqlite3_column_name(sentencia, i);
        const std::string_view nombre_hallado = nombre ? nombre : "";
        halladas += (i ? ", " : "") + std::string(nombre_hallado);
        if (i < columnas_registro &&
            !es_igual_sin_mayusculas(nombre_hallado, columnas[static_cast<std::size_t>(i)].nombre))
            iguales = false;
    }
    if (!iguales)
        throw Fallo(Causa::tabla_distinta,
                    "la tabla registros no empieza por las columnas Id, Nombre, Producto, Fecha, Marca, "
                    "Falla, Reparacion, Estado, Monto; tiene: " +
                        halladas);
}

// True with a row ready to read, false at the end; any other result throws, busy and interrupted
// ones included.
bool avanzar(SQLite::Database& base, sqlite3_stmt* sentencia)
{
    const int rc = sqlite3_step(sentencia);
    if (rc == SQLITE_ROW)
        return true;
    if (rc == SQLITE_DONE)
        return false;
    throw SQLite::Exception(base.getHandle(), rc);
}

} // namespace

bool Fila::es_nulo(int columna) const
{
    return sqlite3_column_type(sentencia_, columna) == SQLITE_NULL;
}

bool Fila::es_numero(int columna) const
{
    const int tipo = sqlite3_column_type(sentencia_, columna);
    return tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT;
}

std::int64_t Fila::entero(int columna) const
{
    // SQLite converts what is stored, so NULL or a text with no number reads as 0; ask for the
    // type first where that matters.
    return sqlite3_column_int64(sentencia_, columna);
}

double Fila::real(int columna) const
{
    return sqlite3_column_double(sentencia_, columna);
}

std::string_view Fila::texto(int columna) const
{
    // The text is asked for before its length, because this call may convert the value and
    // sqlite3_column_bytes then counts the converted bytes. The view holds only until the next
    // step or the statement's end.
    const auto* datos = reinterpret_cast<const char*>(sqlite3_column_text(sentencia_, columna));
    if (!datos)
        return {};
    return {datos, static_cast<std::size_t>(sqlite3_column_bytes(sentencia_, columna))};
}

Valor Fila::valor(int columna) const
{
    // The type decides the alternative, so a number stored as text stays a text. The default also
    // takes blobs, whose bytes are copied into a string.
    switch (sqlite3_column_type(sentencia_, columna)) {
    case SQLITE_INTEGER:
        return entero(columna);
    case SQLITE_FLOAT:
        return real(columna);
    case SQLITE_NULL:
        return std::monostate{};
    default:
        return std::string(texto(columna));
    }
}

// NOMUTEX: a connection lives within one action on one thread, so SQLite's lock around every call on
// it protects nothing, and it was a third of the time spent stepping a million rows.
namespace {

SQLite::Database abrir(const std::filesystem::path& archivo, Conexion::Modo modo)
{
    int opciones = (modo == Conexion::Modo::leer ? SQLite::OPEN_READONLY : SQLite::OPEN_READWRITE) |
                   SQLite::OPEN_NOMUTEX;
    // Without this flag a missing file fails to open, and causa_de reports it as falta_base.
    if (modo == Conexion::Modo::crear)
        opciones |= SQLite::OPEN_CREATE;
    try {
        return SQLite::Database(archivo.string(), opciones);
    } catch (const SQLite::Exception& error) {
        // Translated here and not by traducir_fallos, as this runs while the connection is still
        // being built and no stop can have been given.
        throw Fallo(causa_de(error.getExtendedErrorCode(), error.what(), archivo), error.what());
    }
}

} // namespace

template <typename Accion> auto Conexion::traducir_fallos(Accion&& accion)
{
    // Only SQLite's exceptions are translated. A Fallo or LecturaInterrumpida thrown by an inner
    // call passes unchanged, so nested calls do not translate twice.
    try {
        return accion();
    } catch (const SQLite::Exception& error) {
        // A busy file the clerk stopped waiting for is no failure of the file's.
        const int codigo = error.getErrorCode() & 0xff;
        if ((codigo == SQLITE_INTERRUPT || codigo == SQLITE_BUSY) && parar_.stop_requested())
            throw LecturaInterrumpida();
        throw Fallo(causa_de(error.getExtendedErrorCode(), error.what(), archivo_), error.what());
    }
}

Conexion::Conexion(const std::filesystem::path& archivo, Modo modo)
    : archivo_(archivo), base_(abrir(archivo, modo))
{
    // Another program briefly reading the file should delay an action, not fail it.
    base_.setBusyTimeout(espera_ocupada_ms);
}

void Conexion::no_esperar_ocupada()
{
    // With no wait, a locked file fails at once as base_ocupada.
    base_.setBusyTimeout(0);
}

void Conexion::recorrer(std::string_view sql, const Parametros& parametros,
                        const std::function<void(const Fila&)>& visitar)
{
    recorrer_sentencia(sql, parametros, visitar, false);
}

void Conexion::recorrer_registros(std::string_view sql, const Parametros& parametros,
                                  const std::function<void(const Fila&)>& visitar)
{
    recorrer_sentencia(sql, parametros, visitar, true);
}

void Conexion::recorrer_sentencia(std::string_view sql, const Parametros& parametros,
                                  const std::function<void(const Fila&)>& visitar, bool son_registros)
{
    traducir_fallos([&] {
        const Sentencia sentencia = preparar(base_, sql, parametros);
        // Checked before the first step, so the visitor never gets a row of a table with other
        // columns.
        if (son_registros)
            comprobar_columnas(sentencia.get());
        const Fila fila(sentencia.get());
        while (avanzar(base_, sentencia.get()))
            visitar(fila);
    });
}

std::vector<Registro> Conexion::consultar(std::string_view sql, const Parametros& parametros)
{
    std::vector<Registro> registros;
    recorrer_registros(sql, parametros, [&](const Fila& fila) {
        Registro& registro = registros.emplace_back();
        registro.id = fila.entero(Id);
        // texto is a pointer to the Registro member for that column, empty for columns that are
        // not plain text.
        for (int posicion = 0; posicion < columnas_registro; ++posicion)
            if (const auto campo = columnas[static_cast<std::size_t>(posicion)].texto)
                registro.*campo = fila.texto(posicion);
        registro.monto = fila.valor(Monto);
    });
    return registros;
}

Valor Conexion::consultar_valor(std::string_view sql, const Parametros& parametros)
{
    // With several rows the last one wins, and with none the default Valor stays. A SUM over no
    // orders does give one row, holding NULL.
    Valor resultado;
    recorrer(sql, parametros, [&](const Fila& fila) { resultado = fila.valor(0); });
    return resultado;
}

int Conexion::escribir(std::string_view sql, const Parametros& parametros)
{
    return escribir_lista(sql, parametros);
}

int Conexion::escribir_valores(std::string_view sql, const std::vector<Valor>& valores)
{
    return escribir_lista(sql, valores);
}

// One transaction on the connection, rolled back when it goes without `confirmar`: a failure midway
// leaves the file as it was. SQLite may have rolled back already (on a full disk, say).
class Conexion::Transaccion {
public:
    Transaccion(SQLite::Database& base, const char* inicio) : base_(base) { base_.exec(inicio); }
    ~Transaccion()
    {
        // Uses the raw call, whose result is ignored, because an exception leaving a destructor
        // during unwinding would end the program. Autocommit being on means no transaction is left
        // to undo.
        if (!confirmada_ && !sqlite3_get_autocommit(base_.getHandle()))
            sqlite3_exec(base_.getHandle(), "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaccion(const Transaccion&) = delete;
    Transaccion& operator=(const Transaccion&) = delete;

    void confirmar()
    {
        base_.exec("COMMIT");
        // Set after COMMIT succeeds; if COMMIT throws, the destructor still rolls back.
        confirmada_ = true;
    }

private:
    SQLite::Database& base_;
    bool confirmada_ = false;
};

template <typename Lista> int Conexion::escribir_lista(std::string_view sql, const Lista& lista)
{
    return traducir_fallos([&] {
        // Inside `escribir_junto` the write is committed with the rest.
        std::optional<Transaccion> transaccion;
        // Autocommit is off inside a transaction, where a second BEGIN would fail.
        if (sqlite3_get_autocommit(base_.getHandle()))
            transaccion.emplace(base_, "BEGIN");
        // Declared after the transaction, so on an exception the statement is finalised before the
        // rollback runs.
        const Sentencia sentencia = preparar(base_, sql, lista);
        while (avanzar(base_, sentencia.get())) {
        }
        const int cambios = sqlite3_changes(base_.getHandle());
        if (transaccion)
            transaccion->confirmar();
        return cambios;
    });
}

template <typename Pasos> auto Conexion::en_transaccion(const char* inicio, Pasos&& pasos)
{
    return traducir_fallos([&] {
        // Left outside the try so that a stop while waiting for the lock still finds parar_ set,
        // and traducir_fallos reports it as a stop and not as a busy file.
        Transaccion transaccion(base_, inicio);
        try {
            // A false result skips the commit, and the transaction's destructor rolls back.
            const bool confirmar = pasos();
            // From here a stop is heeded no more: asked for before, it rolls back instead.
            if (dejar_de_interrumpir())
                throw LecturaInterrumpida();
            if (confirmar)
                transaccion.confirmar();
            return confirmar;
        } catch (...) {
            // Nor may it reach the rollback.
            dejar_de_interrumpir();
            throw;
        }
    });
}

void Conexion::escribir_junto(const std::function<void()>& pasos)
{
    // IMMEDIATE takes the write lock at the start, so what the steps read cannot be changed by
    // another program before they write.
    en_transaccion("BEGIN IMMEDIATE", [&] {
        pasos();
        return true;
    });
}

bool Conexion::escribir_si(const std::function<bool()>& accion)
{
    return en_transaccion("BEGIN IMMEDIATE", accion);
}

void Conexion::leer_junto(const std::function<void()>& pasos)
{
    // A plain BEGIN takes no write lock; the first read fixes the state that the later ones see.
    en_transaccion("BEGIN", [&] {
        pasos();
        return true;
    });
}

std::int64_t Conexion::ultimo_id() const
{
    // Belongs to this connection, so inserts made through others do not alter it.
    return base_.getLastInsertRowid();
}

void Conexion::interrumpir_con(std::stop_token parar)
{
    // Both handlers keep the address of parar_, so the token must be stored before they are set
    // and the connection must stay where it is.
    parar_ = std::move(parar);
    if (!parar_.stop_possible())
        return;
    // Asked every thousand steps of SQLite's machine: a SUM over a million rows stops within microseconds.
    sqlite3_progress_handler(
        base_.getHandle(), 1000,
        [](void* datos) { return static_cast<std::stop_token*>(datos)->stop_requested() ? 1 : 0; }, &parar_);
    // Another program's lock is waited for as long as ever, but in short steps that a stop ends.
    sqlite3_busy_handler(
        base_.getHandle(),
        [](void* datos, int veces) {
            // Returning 0 gives up and lets SQLITE_BUSY through; with veces at 500, 500 * 10
            // reaches the 5000 ms limit.
            if (static_cast<std::stop_token*>(datos)->stop_requested() ||
                veces * paso_ocupada_ms >= espera_ocupada_ms)
                return 0;
            std::this_thread::sleep_for(std::chrono::milliseconds(paso_ocupada_ms));
            return 1;
        },
        &parar_);
}

bool Conexion::dejar_de_interrumpir()
{
    // Read before parar_ is emptied, or the answer would always be false.
    const bool pedido = parar_.stop_requested();
    if (parar_.stop_possible()) {
        sqlite3_progress_handler(base_.getHandle(), 0, nullptr, nullptr);
        // Replaces the busy handler that looks at parar_ with the plain five-second wait, so a
        // commit can still wait for readers to finish.
        base_.setBusyTimeout(espera_ocupada_ms);
        parar_ = {};
    }
    return pedido;
}

bool crear_base_datos(const std::filesystem::path& archivo, const std::function<void()>& dar_bienvenida)
{
    std::error_code error;
    // symlink_status: a dangling link of that name is an entry too, and is left alone.
    if (std::filesystem::exists(std::filesystem::symlink_status(archivo, error)))
        return false;
    // Called only when a file is about to be made, and before it exists: if the welcome throws,
    // nothing is left on disk.
    if (dar_bienvenida)
        dar_bienvenida();
    Conexion conexion(archivo, Conexion::Modo::crear);
    // Runs in its own transaction, since none is open on this new connection.
    conexion.escribir(sql::crear_tabla);
    return true;
}

} // namespace store::sqlite
