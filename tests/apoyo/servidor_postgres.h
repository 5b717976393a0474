#pragma once

#include <optional>
#include <string>

// A throwaway PostgreSQL server for the tests: started once per test process on a Unix socket in a
// temporary folder, on first use, and stopped with the process. Under root it runs as "nobody", since
// the server refuses to run as root; the tests connect as its superuser, "bruvela", without a password.
namespace servidor_postgres {

// Why there is no server to test against (its programs are not installed, or it would not start);
// nothing once it runs.
std::optional<std::string> explicar_ausencia();

// Whether the tests run in continuous integration, where a missing server is a failure, not a skip.
bool exigir_servidor();

// A connection setting ("host=... dbname=... user=...") for a fresh, empty database made for the caller.
std::string crear_base();

// The folder of the server's socket, for settings written as URIs.
std::string carpeta_socket();

// Runs SQL through a connection of its own, as another program would.
void ejecutar_sql(const std::string& ajuste, const std::string& sql);

// The first value of the first row of a query, as text; none for NULL or no row.
std::optional<std::string> consultar(const std::string& ajuste, const std::string& sql);

} // namespace servidor_postgres

// Skips the test when there is no server, but fails it in continuous integration.
#define EXIGIR_SERVIDOR_POSTGRES()                                                                           \
    do {                                                                                                     \
        if (const auto ausencia = servidor_postgres::explicar_ausencia()) {                                  \
            if (servidor_postgres::exigir_servidor())                                                        \
                FAIL() << "no hay servidor PostgreSQL de prueba: " << *ausencia;                             \
            GTEST_SKIP() << "no hay servidor PostgreSQL de prueba: " << *ausencia;                           \
        }                                                                                                    \
    } while (false)
