/*
 * Runs SQL on one SQLite connection. `recorrer` prepares a statement, binds its parameters and
 * shows each row to a visitor through a `Fila`; `consultar` and `consultar_valor` build records or
 * a single value on top of it. `escribir` steps its statement inside a transaction instead. A
 * failed prepare, bind or step surfaces as SQLite::Exception.
 */
#include "conexion.h"

#include "columnas.h"
#include "esquema.h"

#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Transaction.h>
#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <system_error>

namespace store {

namespace {

constexpr int espera_ocupada_ms = 5000;

struct FinalizarSentencia {
    void operator()(sqlite3_stmt* sentencia) const { sqlite3_finalize(sentencia); }
};
using Sentencia = std::unique_ptr<sqlite3_stmt, FinalizarSentencia>;

// Prepared on the raw handle: the listing of a million rows steps it, and SQLiteCpp's column
// objects cost a shared-pointer copy per cell.
Sentencia preparar(SQLite::Database& base, std::string_view sql, const Parametros& parametros)
{
    sqlite3_stmt* crudo = nullptr;
    const int rc =
        sqlite3_prepare_v2(base.getHandle(), sql.data(), static_cast<int>(sql.size()), &crudo, nullptr);
    // Owned before the checks, so that a throw below finalizes it; after a failed prepare the
    // handle is null and the deleter is not called.
    Sentencia sentencia(crudo);
    if (rc != SQLITE_OK)
        throw SQLite::Exception(base.getHandle(), rc);
    // SQLite counts bind parameters from 1, but result columns from 0.
    int indice = 1;
    for (const auto& parametro : parametros) {
        const int rc_bind = std::visit(
            [&](const auto& v) {
                using T = std::decay_t<decltype(v)>;
                // What is no integer is bound as text. SQLITE_TRANSIENT has SQLite copy it, so the
                // statement does not depend on how long `parametros` lives.
                if constexpr (std::is_same_v<T, std::int64_t>)
                    return sqlite3_bind_int64(crudo, indice, v);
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

// True with a row ready to read, false once the statement has finished.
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
    return sqlite3_column_int64(sentencia_, columna);
}

double Fila::real(int columna) const
{
    return sqlite3_column_double(sentencia_, columna);
}

// The view points into SQLite's buffer and dies with the next step or the finalize: whoever keeps
// the text must copy it.
std::string_view Fila::texto(int columna) const
{
    const auto* datos = reinterpret_cast<const char*>(sqlite3_column_text(sentencia_, columna));
    if (!datos)
        return {};
    // Asked after the text, so that the length is that of the UTF-8 form.
    return {datos, static_cast<std::size_t>(sqlite3_column_bytes(sentencia_, columna))};
}

Valor Fila::valor(int columna) const
{
    // The type is asked before reading, as it is undefined once SQLite has converted the value.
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
Conexion::Conexion(const std::filesystem::path& archivo)
    : archivo_(archivo),
      base_(archivo.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE | SQLite::OPEN_NOMUTEX)
{
    // Another program briefly reading the file should delay an action, not fail it.
    base_.setBusyTimeout(espera_ocupada_ms);
}

void Conexion::recorrer(std::string_view sql, const Parametros& parametros,
                        const std::function<void(const Fila&)>& visitar)
{
    const Sentencia sentencia = preparar(base_, sql, parametros);
    // One `Fila` serves for all the rows, reading whichever the statement stands on; a visitor
    // must not keep it.
    const Fila fila(sentencia.get());
    while (avanzar(base_, sentencia.get()))
        visitar(fila);
}

std::vector<Registro> Conexion::consultar(std::string_view sql, const Parametros& parametros)
{
    std::vector<Registro> registros;
    recorrer(sql, parametros, [&](const Fila& fila) {
        Registro& registro = registros.emplace_back();
        // Cells are read by position, so the select has to return the columns in the order of
        // `Posicion`.
        registro.id = fila.entero(Id);
        for (int posicion = 0; posicion < columnas_registro; ++posicion)
            if (const auto campo = columnas[static_cast<std::size_t>(posicion)].texto)
                registro.*campo = fila.texto(posicion);
        registro.monto = fila.valor(Monto);
    });
    return registros;
}

Valor Conexion::consultar_valor(std::string_view sql, const Parametros& parametros)
{
    Valor resultado;
    // Each row overwrites the one before, so the last wins; with no rows the default value is
    // returned.
    recorrer(sql, parametros, [&](const Fila& fila) { resultado = fila.valor(0); });
    return resultado;
}

int Conexion::escribir(std::string_view sql, const Parametros& parametros)
{
    // Rolls back when destroyed without a commit, so a throw while preparing or stepping leaves
    // nothing written.
    SQLite::Transaction transaccion(base_);
    const Sentencia sentencia = preparar(base_, sql, parametros);
    while (avanzar(base_, sentencia.get())) {
    }
    // Counts the latest insert, update or delete of the connection; a statement of another kind,
    // such as a create table, leaves the earlier count.
    const int cambios = sqlite3_changes(base_.getHandle());
    transaccion.commit();
    return cambios;
}

std::int64_t Conexion::ultimo_id() const
{
    return base_.getLastInsertRowid();
}

void crear_base_datos(const std::filesystem::path& archivo, const std::function<void()>& dar_bienvenida)
{
    std::error_code error;
    // symlink_status: a dangling link of that name is an entry too, and is left alone.
    if (std::filesystem::exists(std::filesystem::symlink_status(archivo, error)))
        return;
    // Called before the connection creates the file: if it throws, no database is left behind.
    if (dar_bienvenida)
        dar_bienvenida();
    Conexion conexion(archivo);
    conexion.escribir(sql::crear_tabla);
}

} // namespace store
