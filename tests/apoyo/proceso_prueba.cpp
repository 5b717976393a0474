/*
 * Runs helper processes for tests: lanzar starts one with its output appended to a log,
 * esperar_respuesta polls until it answers, and terminar stops it and deletes its folder. A pid of
 * 0 means there is no process left to stop.
 */
#include "proceso_prueba.h"

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace proceso_prueba {

namespace fs = std::filesystem;

fs::path crear_carpeta(const std::string& prefijo)
{
    std::string plantilla = (fs::temp_directory_path() / (prefijo + "-XXXXXX")).string();
    if (!mkdtemp(plantilla.data()))
        throw std::runtime_error("no se pudo crear la carpeta del servidor");
    return plantilla;
}

pid_t lanzar(const std::vector<std::string>& argumentos, const fs::path& registro, int senal_al_morir,
             const Identidad& identidad)
{
    // The pointers borrow from argumentos, and execv needs the closing null.
    std::vector<char*> argv;
    for (const std::string& argumento : argumentos)
        argv.push_back(const_cast<char*>(argumento.c_str()));
    argv.push_back(nullptr);
    // O_CLOEXEC drops this descriptor at exec, while the dup2 copies stay open.
    const int salida = open(registro.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (salida < 0)
        throw std::runtime_error("no se pudo abrir " + registro.string());
    const pid_t hijo = fork();
    if (hijo == 0) {
        dup2(salida, STDOUT_FILENO);
        dup2(salida, STDERR_FILENO);
        // Groups go before the user, since after setuid the process may no longer change them.
        if (identidad.cambiar &&
            (setgroups(0, nullptr) != 0 || setgid(identidad.gid) != 0 || setuid(identidad.uid) != 0))
            _exit(126);
        // Set after the identity change, which would clear it.
        prctl(PR_SET_PDEATHSIG, senal_al_morir);
        execv(argv[0], argv.data());
        // _exit skips the exit handlers and buffers copied from the parent.
        _exit(127);
    }
    close(salida);
    if (hijo < 0)
        throw std::runtime_error("no se pudo lanzar " + argumentos.front());
    return hijo;
}

bool esperar_exito(pid_t proceso)
{
    int estado = 0;
    waitpid(proceso, &estado, 0);
    return WIFEXITED(estado) && WEXITSTATUS(estado) == 0;
}

void esperar_respuesta(pid_t& proceso, const std::function<bool()>& responde, std::chrono::seconds plazo,
                       const std::string& nombre, const std::function<std::string()>& explicar)
{
    const auto inicio = std::chrono::steady_clock::now();
    while (!responde()) {
        int estado = 0;
        if (waitpid(proceso, &estado, WNOHANG) == proceso) {
            // Already reaped, so terminar must not signal a pid that may be reused.
            proceso = 0;
            throw std::runtime_error(nombre + " no arrancó:\n" + explicar());
        }
        if (std::chrono::steady_clock::now() - inicio > plazo)
            throw std::runtime_error(nombre + " no respondió a tiempo:\n" + explicar());
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
}

void terminar(pid_t proceso, int senal, const fs::path& carpeta)
{
    if (proceso > 0) {
        kill(proceso, senal);
        int estado = 0;
        // Wait for the end before deleting the files it may be using.
        waitpid(proceso, &estado, 0);
    }
    std::error_code error;
    if (!carpeta.empty())
        fs::remove_all(carpeta, error);
}

// A file that cannot be opened reads as empty.
std::string leer_archivo(const fs::path& ruta)
{
    std::ifstream archivo(ruta, std::ios::binary);
    std::stringstream texto;
    texto << archivo.rdbuf();
    return texto.str();
}

} // namespace proceso_prueba
