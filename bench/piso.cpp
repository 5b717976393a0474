/*
 * Times nothing itself: it runs listing and total statements straight through SQLite's C API, as a
 * baseline for callers to time. Each pass opens its own connection, prepares one statement and
 * steps it to the end, either copying the columns into Fila values or only reading them.
 * Connections and statements are held by unique_ptr, so a failure at any step, thrown as a
 * runtime_error, still releases them.
 */
#include "piso.h"

#include <sqlite3.h>

#include <memory>
#include <stdexcept>
#include <string_view>

namespace piso {

namespace {

struct CerrarBase {
    void operator()(sqlite3* base) const { sqlite3_close(base); }
};
struct FinalizarSentencia {
    void operator()(sqlite3_stmt* sentencia) const { sqlite3_finalize(sentencia); }
};
using Base = std::unique_ptr<sqlite3, CerrarBase>;
using Sentencia = std::unique_ptr<sqlite3_stmt, FinalizarSentencia>;

// The message belongs to the connection, so it is copied into the exception while the caller's
// handle is still open.
[[noreturn]] void fallar(sqlite3* base)
{
    throw std::runtime_error(std::string("piso: ") + sqlite3_errmsg(base));
}

// store::sqlite::Conexion's flags, NOMUTEX included: the floor must not pay SQLite's per-call lock when the
// program does not.
Base abrir(const std::filesystem::path& ruta)
{
    sqlite3* crudo = nullptr;
    const int rc = sqlite3_open_v2(ruta.c_str(), &crudo,
                                   SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX, nullptr);
    // Owned before rc is checked: SQLite usually hands back a handle even when opening fails, and
    // it has to be closed too.
    Base base(crudo);
    if (rc != SQLITE_OK)
        fallar(crudo);
    return base;
}

Sentencia preparar(sqlite3* base, const std::string& sql)
{
    sqlite3_stmt* crudo = nullptr;
    if (sqlite3_prepare_v2(base, sql.data(), static_cast<int>(sql.size()), &crudo, nullptr) != SQLITE_OK)
        fallar(base);
    return Sentencia(crudo);
}

// True while there is a row to read, false once the statement is done; any other result throws.
bool avanzar(sqlite3* base, sqlite3_stmt* sentencia)
{
    const int rc = sqlite3_step(sentencia);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        fallar(base);
    return rc == SQLITE_ROW;
}

// The view points into SQLite's own memory and lasts only until the next step or finalize, so
// callers copy it or use it at once. NULL gives an empty view.
std::string_view texto(sqlite3_stmt* sentencia, int columna)
{
    // The text is asked for before its length, so that the byte count is that of the UTF-8 form.
    const auto* datos = reinterpret_cast<const char*>(sqlite3_column_text(sentencia, columna));
    if (!datos)
        return {};
    return {datos, static_cast<std::size_t>(sqlite3_column_bytes(sentencia, columna))};
}

} // namespace

double listar(const std::filesystem::path& ruta, const std::string& sql_listado, const std::string& sql_total,
              std::vector<Fila>& filas)
{
    filas.clear();
    {
        const Base base = abrir(ruta);
        // Declared after the connection so that it is destroyed first: sqlite3_close refuses to
        // close while a statement is still open.
        const Sentencia sentencia = preparar(base.get(), sql_listado);
        sqlite3_stmt* s = sentencia.get();
        while (avanzar(base.get(), s)) {
            Fila& fila = filas.emplace_back();
            fila.id = sqlite3_column_int64(s, 0);
            fila.nombre = texto(s, 1);
            fila.producto = texto(s, 2);
            fila.fecha = texto(s, 3);
            fila.marca = texto(s, 4);
            fila.falla = texto(s, 5);
            fila.reparacion = texto(s, 6);
            fila.estado = texto(s, 7);
            // The type is read before the value, since a conversion by a column call would leave
            // it undefined. A NULL amount keeps the defaults: not a number, 0.0 and empty text.
            const int tipo = sqlite3_column_type(s, 8);
            fila.monto_es_numero = tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT;
            if (fila.monto_es_numero)
                fila.monto = sqlite3_column_double(s, 8);
            else if (tipo != SQLITE_NULL)
                fila.monto_texto = texto(s, 8);
        }
    }
    const Base base = abrir(ruta);
    const Sentencia sentencia = preparar(base.get(), sql_total);
    if (!avanzar(base.get(), sentencia.get()))
        return 0.0;
    // A sum over no rows is NULL, which SQLite reads as 0.0.
    return sqlite3_column_double(sentencia.get(), 0);
}

std::size_t recorrer_sin_copiar(const std::filesystem::path& ruta, const std::string& sql_listado)
{
    const Base base = abrir(ruta);
    const Sentencia sentencia = preparar(base.get(), sql_listado);
    sqlite3_stmt* s = sentencia.get();
    std::size_t bytes = 0;
    while (avanzar(base.get(), s)) {
        // Ids and amounts add at most one each, just enough for their values to be used: id 3 with
        // 40 bytes of text and an amount of 12.5 adds 1 + 40 + 1 = 42.
        bytes += static_cast<std::size_t>(sqlite3_column_int64(s, 0) & 1);
        for (int columna = 1; columna <= 7; ++columna)
            bytes += texto(s, columna).size();
        const int tipo = sqlite3_column_type(s, 8);
        if (tipo == SQLITE_INTEGER || tipo == SQLITE_FLOAT)
            bytes += sqlite3_column_double(s, 8) > 0.0;
        else
            bytes += texto(s, 8).size();
    }
    return bytes;
}

} // namespace piso
