/*
 * Puts a shell script named xdg-open at the front of PATH, so code that opens a file with the
 * desktop's viewer runs the script instead. The script records its standard streams, its
 * environment and its arguments; a test then waits with esperar and looks at variables with
 * variable.
 */
#include "visor_falso.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <thread>

VisorFalso::VisorFalso(const std::filesystem::path& carpeta) : carpeta_(carpeta)
{
    std::filesystem::create_directories(carpeta_);
    // Each record is written here and then renamed within the folder, so a reader never meets half
    // of one. The arguments go last: once that record exists, so do the others.
    const std::string provisional = (carpeta_ / "visor.tmp").string();
    {
        std::ofstream guion(carpeta_ / "xdg-open");
        // Its standard streams are read before any redirection here changes them; written first, so
        // that they are there once the record is.
        guion << "#!/bin/sh\n"
              << "entrada=$(readlink /proc/$$/fd/0) salida=$(readlink /proc/$$/fd/1) errores=$(readlink "
                 "/proc/$$/fd/2)\n"
              << "printf '%s\\n' \"$entrada\" \"$salida\" \"$errores\" > '" << provisional << "' && mv '"
              << provisional << "' '" << registro_flujos().string() << "'\n"
              << "env > '" << provisional << "' && mv '" << provisional << "' '"
              << registro_entorno().string() << "'\n"
              << "{ pwd; echo \"$#\"; printf '%s\\n' \"$@\"; } > '" << provisional << "' && mv '"
              << provisional << "' '" << registro().string() << "'\n";
    }
    // The block above closed the script, so its text is complete before it can be run.
    std::filesystem::permissions(carpeta_ / "xdg-open", std::filesystem::perms::owner_all);
    path_anterior_ = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("PATH", (carpeta_.string() + ":" + path_anterior_).c_str(), 1);
}

VisorFalso::~VisorFalso()
{
    setenv("PATH", path_anterior_.c_str(), 1);
}

// The text is the working folder, the number of arguments and then each argument, one per line.
std::optional<std::string> VisorFalso::esperar(std::chrono::milliseconds limite) const
{
    const auto fin = std::chrono::steady_clock::now() + limite;
    while (!std::filesystem::exists(registro())) {
        if (std::chrono::steady_clock::now() > fin)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::ifstream entrada(registro(), std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

// The "=" keeps LANG from matching LANGUAGE. Call it after esperar has returned a record.
std::optional<std::string> VisorFalso::variable(const std::string& nombre) const
{
    std::ifstream entrada(registro_entorno());
    for (std::string linea; std::getline(entrada, linea);)
        if (linea.starts_with(nombre + "="))
            return linea.substr(nombre.size() + 1);
    return std::nullopt;
}
