/*
 * Reads the whole list and its total from a PostgreSQL server through libpq alone, as a baseline
 * for callers to time. listar opens a connection, starts a transaction, runs both statements
 * through recorrer and commits. Values arrive in binary, so numbers are rebuilt from their bytes
 * and text is copied by length. Failures throw, and the owning pointers then clear the result and
 * close the connection, which makes the server drop an unfinished transaction.
 */
#include "piso_postgres.h"

#include "store/postgres/esquema.h"

#include <libpq-fe.h>

#include <bit>
#include <memory>
#include <stdexcept>
#include <string_view>

namespace piso_postgres {

namespace {

struct Cerrar {
    void operator()(PGconn* conexion) const { PQfinish(conexion); }
};
struct Liberar {
    void operator()(PGresult* resultado) const { PQclear(resultado); }
};
using Conexion = std::unique_ptr<PGconn, Cerrar>;
using Resultado = std::unique_ptr<PGresult, Liberar>;

const std::string sql_listado =
    std::string("SELECT ") + store::postgres::sql::columnas_leidas + " FROM registros ORDER BY id";
// Adding doubles in another order can round differently, so the order is fixed to make the sum
// repeatable.
const std::string sql_total = "SELECT sum(monto_suma ORDER BY id) FROM registros";

[[noreturn]] void fallar(PGconn* conexion)
{
    throw std::runtime_error(std::string("piso_postgres: ") + PQerrorMessage(conexion));
}

// For commands that return no rows; a SELECT would answer PGRES_TUPLES_OK and be taken as a
// failure.
void ejecutar(PGconn* conexion, const char* sql)
{
    const Resultado resultado(PQexec(conexion, sql));
    if (PQresultStatus(resultado.get()) != PGRES_COMMAND_OK)
        fallar(conexion);
}

// Binary values are big-endian on the wire.
std::uint64_t ocho_bytes(const PGresult* resultado, int columna)
{
    // Unsigned, or a byte of 0x80 and above would be sign-extended and spoil the higher bits.
    // Bytes ending in 01 02 after six zeros give 1 * 256 + 2 = 258. The column must be eight bytes
    // wide and not NULL.
    const auto* bytes = reinterpret_cast<const unsigned char*>(PQgetvalue(resultado, 0, columna));
    std::uint64_t valor = 0;
    for (int i = 0; i < 8; ++i)
        valor = (valor << 8) | bytes[i];
    return valor;
}

// The view lives only as long as the result, which recorrer clears after each visit.
std::string_view texto(const PGresult* resultado, int columna)
{
    return {PQgetvalue(resultado, 0, columna), static_cast<std::size_t>(PQgetlength(resultado, 0, columna))};
}

// Sends a statement for binary results and visits its rows one at a time.
template <typename Visitar> void recorrer(PGconn* conexion, const std::string& sql, Visitar visitar)
{
    // The last argument asks for binary results. Single-row mode has to be set right after
    // sending, before the first PQgetResult.
    if (!PQsendQueryParams(conexion, sql.c_str(), 0, nullptr, nullptr, nullptr, nullptr, 1) ||
        !PQsetSingleRowMode(conexion))
        fallar(conexion);
    // Read until null, as libpq needs before the connection takes another command. Each row comes
    // as its own result, hence row 0 everywhere, and an empty PGRES_TUPLES_OK closes the set. An
    // error may still come after some rows have been visited.
    while (const Resultado resultado{PQgetResult(conexion)}) {
        const ExecStatusType estado = PQresultStatus(resultado.get());
        if (estado == PGRES_SINGLE_TUPLE)
            visitar(resultado.get());
        else if (estado != PGRES_TUPLES_OK)
            fallar(conexion);
    }
}

Conexion abrir(const std::string& ajuste)
{
    // PQconnectdb returns an object even when the connection fails; owning it here gets it closed
    // after its message is copied.
    Conexion conexion(PQconnectdb(ajuste.c_str()));
    if (PQstatus(conexion.get()) != CONNECTION_OK)
        fallar(conexion.get());
    return conexion;
}

} // namespace

void conectar(const std::string& ajuste)
{
    // The returned connection is a temporary, closed at the end of this statement.
    abrir(ajuste);
}

double listar(const std::string& ajuste, std::vector<Fila>& filas)
{
    namespace sql = store::postgres::sql;
    filas.clear();
    const Conexion conexion = abrir(ajuste);
    ejecutar(conexion.get(), sql::empezar_lectura);
    recorrer(conexion.get(), sql_listado, [&](const PGresult* r) {
        Fila& fila = filas.emplace_back();
        piso::Fila& v = fila.valores;
        v.id = static_cast<std::int64_t>(ocho_bytes(r, 0));
        v.nombre = texto(r, 1);
        v.producto = texto(r, 2);
        v.fecha = texto(r, 3);
        v.marca = texto(r, 4);
        v.falla = texto(r, 5);
        v.reparacion = texto(r, 6);
        v.estado = texto(r, 7);
        // A NULL here means the amount is not numeric; its text, if there is one, comes in a
        // column of its own.
        v.monto_es_numero = !PQgetisnull(r, 0, 8);
        if (v.monto_es_numero)
            v.monto = std::bit_cast<double>(ocho_bytes(r, 8));
        else if (!PQgetisnull(r, 0, sql::columna_monto_texto))
            v.monto_texto = texto(r, sql::columna_monto_texto);
        fila.version = static_cast<std::int64_t>(ocho_bytes(r, sql::columna_version));
    });
    double total = 0.0;
    recorrer(conexion.get(), sql_total, [&](const PGresult* r) {
        // The sum is NULL when there are no rows, and the total then stays 0.0.
        if (!PQgetisnull(r, 0, 0))
            total = std::bit_cast<double>(ocho_bytes(r, 0));
    });
    ejecutar(conexion.get(), "COMMIT");
    return total;
}

} // namespace piso_postgres
