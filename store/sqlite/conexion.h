#pragma once

#include "store/registro.h"

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <functional>
#include <stop_token>
#include <string>
#include <string_view>

struct sqlite3_stmt;

namespace store::sqlite {

// A read-only view of the row a statement is stepped on; valid only inside the visit.
class Fila {
public:
    explicit Fila(sqlite3_stmt* sentencia) : sentencia_(sentencia) {}

    bool es_nulo(int columna) const;
    bool es_numero(int columna) const;
    std::int64_t entero(int columna) const;
    double real(int columna) const;
    // The text of a column; numbers come back as SQLite writes them.
    std::string_view texto(int columna) const;
    Valor valor(int columna) const;

private:
    sqlite3_stmt* sentencia_;
};

// One action's connection to the database file: opened read-write, closed when the object goes. Only
// `crear_base_datos` creates the file; an action finding it gone fails and leaves nothing behind.
// Every SQLite failure comes out as a `Fallo` naming its cause. Writes run inside a transaction that is
// committed only when the statement succeeded; leaving early rolls it back. Only the thread that made it may
// use it: SQLite does not lock it.
class Conexion {
public:
    enum class Modo { abrir, crear, leer };
    explicit Conexion(const std::filesystem::path& archivo, Modo modo = Modo::abrir);

    // Steps every row of a query, handing each to `visitar`.
    void recorrer(std::string_view sql, const Parametros& parametros,
                  const std::function<void(const Fila&)>& visitar);
    // The same for a "SELECT *" of the orders, once its result columns are checked to be the table's
    // nine in their order: rows are read by position, and a table laid out otherwise would put one
    // order's values under another's name.
    void recorrer_registros(std::string_view sql, const Parametros& parametros,
                            const std::function<void(const Fila&)>& visitar);
    // The work orders a "SELECT *" statement returns.
    std::vector<Registro> consultar(std::string_view sql, const Parametros& parametros = {});
    // The one value of a one-row query (an aggregate).
    Valor consultar_valor(std::string_view sql, const Parametros& parametros = {});
    // Runs an insert, update, delete or schema statement and commits it; returns the rows changed. Inside
    // `escribir_si`, it is committed with the rest.
    int escribir(std::string_view sql, const Parametros& parametros = {});
    // The same with values of any kind, bound as they are: a real stays a real, a null a null.
    int escribir_valores(std::string_view sql, const std::vector<Valor>& valores);
    // Runs `pasos` as one write transaction, the lock taken at once so that what they read is still
    // what they write over; writes inside it are committed with it, and a failure rolls all back.
    void escribir_junto(const std::function<void()>& pasos);
    // Runs `accion` in one write transaction, taken at its start (BEGIN IMMEDIATE) so that what it reads
    // stays as read until it ends, and committed only when `accion` returns true. Another writer is waited
    // for within the busy timeout; a read that had to become a write could fail at once instead.
    bool escribir_si(const std::function<bool()>& accion);

    std::int64_t ultimo_id() const;
    // A connection that must never wait for another program's lock fails at once instead (base_ocupada).
    void no_esperar_ocupada();
    // Until the object goes, a stop request interrupts whatever statement runs or waits for the file
    // (LecturaInterrumpida). A write transaction stops heeding it at its commit: asked for before, it
    // rolls back instead, so that what the caller is told is what was stored.
    void interrumpir_con(std::stop_token parar);
    // Runs `pasos` in one read transaction: what they read comes from one snapshot of the file.
    void leer_junto(const std::function<void()>& pasos);
    const std::filesystem::path& archivo() const { return archivo_; }

private:
    class Transaccion;

    template <typename Accion> auto traducir_fallos(Accion&& accion);
    // Runs `pasos` in a transaction begun with `inicio`, committed when they return true.
    template <typename Pasos> auto en_transaccion(const char* inicio, Pasos&& pasos);
    // Returns whether a stop was asked for; none is heeded after.
    bool dejar_de_interrumpir();
    template <typename Lista> int escribir_lista(std::string_view sql, const Lista& lista);
    void recorrer_sentencia(std::string_view sql, const Parametros& parametros,
                            const std::function<void(const Fila&)>& visitar, bool son_registros);

    std::filesystem::path archivo_;
    SQLite::Database base_;
    std::stop_token parar_;
};

// Creates the database file with its table unless an entry of that name already exists, whatever it
// is. `dar_bienvenida` runs first, only when the file is about to be created. Returns whether it did.
bool crear_base_datos(const std::filesystem::path& archivo, const std::function<void()>& dar_bienvenida);

} // namespace store::sqlite
