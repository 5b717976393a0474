#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// A throwaway CUPS server for the tests: one cupsd per test process, started on first use on a Unix
// socket in a temporary folder with its own configuration, spool and logs, and stopped with the process.
// Starting it points the process at it (CUPS_SERVER). Its queues are raw queues whose printer writes
// every job it is handed to a file of its own, as a receipt printer on USB would get it.
namespace servidor_cups {

// Why there is no server to test against (cupsd is not installed, or it would not start); nothing once
// it runs.
std::optional<std::string> explicar_ausencia();

// Whether the tests run in continuous integration, where a missing server is a failure, not a skip.
bool exigir_servidor();

// Adds a queue, enabled and accepting jobs, whose printer has printed nothing yet. Names are the tests'
// to keep apart: the server is shared by every test of the process.
void crear_cola(const std::string& nombre);

// The system's default queue from now on (lpadmin -d).
void hacer_predeterminada(const std::string& nombre);

// Stops the queue as a person would from the system's printer settings (cupsdisable): jobs wait.
void pausar(const std::string& nombre);

// Makes the queue refuse new jobs (cupsreject).
void rechazar_trabajos(const std::string& nombre);

// Everything the queue's printer received so far, once none of the queue's jobs is still pending or
// printing; throws when one is still there after half a minute.
std::vector<unsigned char> leer_impreso(const std::string& nombre);

// How many of the queue's jobs were completed.
int contar_trabajos_completos(const std::string& nombre);

// The server's folder, where its logs are (log/error_log).
std::filesystem::path carpeta();

} // namespace servidor_cups

// Skips the test when there is no server, but fails it in continuous integration.
#define EXIGIR_SERVIDOR_CUPS()                                                                               \
    do {                                                                                                     \
        if (const auto ausencia = servidor_cups::explicar_ausencia()) {                                      \
            if (servidor_cups::exigir_servidor())                                                            \
                FAIL() << "no hay servidor CUPS de prueba: " << *ausencia;                                   \
            GTEST_SKIP() << "no hay servidor CUPS de prueba: " << *ausencia;                                 \
        }                                                                                                    \
    } while (false)
