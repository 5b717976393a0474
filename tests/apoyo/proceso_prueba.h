#pragma once

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

// What the tests' throwaway servers (PostgreSQL, CUPS) share: a folder of their own, a program started
// with its output to a log there that dies with the thread that started it, and the wait until it
// answers.
namespace proceso_prueba {

// The user a program runs as: this one, unless `cambiar`.
struct Identidad {
    bool cambiar = false;
    uid_t uid = 0;
    gid_t gid = 0;
};

// A new empty folder under the system's temporary one, named from `prefijo` ("bruvela-pg").
std::filesystem::path crear_carpeta(const std::string& prefijo);

// Starts a program with its output appended to `registro` and returns its process id. Only calls safe
// after fork run in the child. The child gets `senal_al_morir` when the thread that started it ends, even
// killed, so the first use must come from the test's main thread, as a fixture's SetUp does.
pid_t lanzar(const std::vector<std::string>& argumentos, const std::filesystem::path& registro,
             int senal_al_morir, const Identidad& identidad = {});

// Waits for a program to end; whether it exited with 0.
bool esperar_exito(pid_t proceso);

// Waits until `responde()`; throws with `explicar()` when the program ended first or `plazo` passed. The
// process id is set to 0 when it ended.
void esperar_respuesta(pid_t& proceso, const std::function<bool()>& responde, std::chrono::seconds plazo,
                       const std::string& nombre, const std::function<std::string()>& explicar);

// Ends a program with `senal`, waits for it, and removes its folder.
void terminar(pid_t proceso, int senal, const std::filesystem::path& carpeta);

// A file's whole text; empty when it cannot be read.
std::string leer_archivo(const std::filesystem::path& ruta);

} // namespace proceso_prueba
