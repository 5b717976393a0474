/*
 * Runs a program, collects what it writes to standard output and times its first line; leer_cifra
 * then picks one figure out of such output. The output is read to its end before the child is
 * waited for, because a child blocked on a full pipe would never exit. A failed launch, or an exit
 * by signal or with a nonzero code, throws, and the output is lost.
 */
#include "procesos.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <sstream>
#include <stdexcept>

namespace procesos {

Lanzamiento lanzar(const std::vector<std::string>& argumentos)
{
    if (argumentos.empty())
        throw std::invalid_argument("procesos: nada que lanzar");
    int tubo[2];
    if (pipe(tubo) != 0)
        throw std::runtime_error("procesos: no se pudo crear la tubería");
    posix_spawn_file_actions_t acciones;
    posix_spawn_file_actions_init(&acciones);
    // The child writes to the pipe as its standard output; both original descriptors are then
    // closed in it, as it needs neither.
    posix_spawn_file_actions_adddup2(&acciones, tubo[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&acciones, tubo[0]);
    posix_spawn_file_actions_addclose(&acciones, tubo[1]);

    // posix_spawn wants writable char pointers ended by a null one. They point into these copies,
    // which must stay unchanged until the call returns.
    std::vector<std::string> copias = argumentos;
    std::vector<char*> punteros;
    for (std::string& argumento : copias)
        punteros.push_back(argumento.data());
    punteros.push_back(nullptr);

    const auto inicio = std::chrono::steady_clock::now();
    pid_t hijo = 0;
    // The first argument is used as a path, with no search in PATH. Errors come back as the return
    // value, not in errno.
    const int rc = posix_spawn(&hijo, copias.front().c_str(), &acciones, nullptr, punteros.data(), environ);
    posix_spawn_file_actions_destroy(&acciones);
    // The parent's write end must go before reading starts: while it is open, read would never
    // report the end of the output.
    close(tubo[1]);
    if (rc != 0) {
        close(tubo[0]);
        throw std::runtime_error("procesos: no se pudo lanzar " + argumentos.front());
    }

    Lanzamiento lanzamiento;
    bool linea_completa = false;
    char bloque[4096];
    for (ssize_t leidos; (leidos = read(tubo[0], bloque, sizeof bloque)) != 0;) {
        if (leidos < 0) {
            if (errno == EINTR)
                continue;
            break;
        }
        lanzamiento.salida.append(bloque, static_cast<std::size_t>(leidos));
        // Counted from just before the launch, so process start-up is included. If "lis" arrives
        // first and "ta\n" next, the time is taken at the second read.
        if (!linea_completa && lanzamiento.salida.find('\n') != std::string::npos) {
            const std::chrono::duration<double, std::milli> hasta_linea =
                std::chrono::steady_clock::now() - inicio;
            lanzamiento.ms_primera_linea = hasta_linea.count();
            linea_completa = true;
        }
    }
    close(tubo[0]);
    int estado = 0;
    while (waitpid(hijo, &estado, 0) < 0 && errno == EINTR) {
    }
    if (!WIFEXITED(estado) || WEXITSTATUS(estado) != 0)
        throw std::runtime_error("procesos: " + argumentos.front() + " terminó con error");
    return lanzamiento;
}

double leer_cifra(const std::string& salida, const std::string& nombre)
{
    std::istringstream lineas(salida);
    std::string clave;
    double valor = 0.0;
    // Expects alternating names and numbers and returns the first match. In "filas 12 rss_kib
    // 900", rss_kib gives 900. A word where a number should be ends the search, even if the name
    // comes later.
    while (lineas >> clave >> valor)
        if (clave == nombre)
            return valor;
    throw std::runtime_error("procesos: falta " + nombre + " en la salida");
}

} // namespace procesos
