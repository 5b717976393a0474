/*
 * Finds the phones' shared library near the executable, loads it and hands out its table of
 * functions. `modulo_telefonos` is the way in: its first successful call runs `cargar`, which
 * walks through `lugares`, opens the file, looks up the entry function and checks the interface
 * version before trusting the table's layout. Later calls return the same table. Failures leave as
 * a `Fallo` with the technical detail.
 */
#include "modulo.h"

#include "comun/fallo.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

#if defined(_WIN32)
#include <windows.h>
#else
#include <dlfcn.h>
#endif
#if defined(__APPLE__)
#include <mach-o/dyld.h>
#endif

namespace contacto {

namespace {

#if defined(_WIN32)
constexpr const char* nombre_modulo = "bruvela_telefonos.dll";
#else
// macOS takes this branch too, so the module is looked for there with the suffix ".so".
constexpr const char* nombre_modulo = "libbruvela_telefonos.so";
#endif

std::filesystem::path carpeta_programa()
{
#if defined(_WIN32)
    wchar_t ruta[MAX_PATH];
    // The returned length does not count the final null, so the string is built from it directly.
    const DWORD largo = GetModuleFileNameW(nullptr, ruta, MAX_PATH);
    return std::filesystem::path(std::wstring(ruta, largo)).parent_path();
#elif defined(__APPLE__)
    char ruta[4096];
    std::uint32_t largo = sizeof ruta;
    if (_NSGetExecutablePath(ruta, &largo) != 0)
        return {};
    return std::filesystem::path(ruta).parent_path();
#else
    std::error_code error;
    // The link leads to the real executable, so a program started through a symbolic link
    // elsewhere still finds its module. With `error` passed, a failed read gives an empty path
    // instead of throwing.
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
#endif
}

// The same places as the server's module (store/modulos.cpp).
std::vector<std::filesystem::path> lugares()
{
    const std::filesystem::path programa = carpeta_programa();
    // For a program in /usr/bin: that folder itself, then /usr/lib/bruvela, then
    // /usr/lib64/bruvela. The order matters, since the first file that loads decides.
    return {programa / nombre_modulo, programa.parent_path() / "lib" / "bruvela" / nombre_modulo,
            programa.parent_path() / "lib64" / "bruvela" / nombre_modulo};
}

#if defined(_WIN32)
using Biblioteca = HMODULE;
#else
using Biblioteca = void*;
#endif

// Null when the file would not load, and why added to `intentos`. Never unloaded.
Biblioteca abrir_biblioteca(const std::filesystem::path& archivo, std::string& intentos)
{
#if defined(_WIN32)
    if (HMODULE biblioteca = LoadLibraryW(archivo.wstring().c_str()))
        return biblioteca;
    intentos += archivo.string() + ": no se pudo cargar; ";
#else
    // `RTLD_NOW` makes a missing symbol fail here, where it can be reported, and not in the middle
    // of a later call. `RTLD_LOCAL` keeps the module's symbols from serving libraries loaded
    // afterwards.
    if (void* biblioteca = dlopen(archivo.c_str(), RTLD_NOW | RTLD_LOCAL))
        return biblioteca;
    // Read once into a variable, because `dlerror` clears the message as it returns it and a
    // second call would give null.
    const char* detalle = dlerror();
    intentos += archivo.string() + ": " + (detalle ? detalle : "no se pudo cargar") + "; ";
#endif
    return nullptr;
}

// Null when the library does not export that name; `cargar` then refuses the file.
EntradaModuloTelefonos buscar_entrada(Biblioteca biblioteca)
{
#if defined(_WIN32)
    return reinterpret_cast<EntradaModuloTelefonos>(
        GetProcAddress(biblioteca, nombre_entrada_modulo_telefonos));
#else
    return reinterpret_cast<EntradaModuloTelefonos>(dlsym(biblioteca, nombre_entrada_modulo_telefonos));
#endif
}

[[noreturn]] void rechazar(const std::filesystem::path& archivo, const std::string& por_que)
{
    throw Fallo(Causa::desconocida, "el módulo de teléfonos (" + archivo.string() +
                                        ") es de otra versión del programa (" + por_que +
                                        "): reinstale el programa");
}

// The first place whose file loads is the one: a module there of another version is refused, not passed
// over for another. Only its version is read before it is known to be the program's own.
const ModuloTelefonos& cargar()
{
    std::string intentos;
    for (const std::filesystem::path& lugar : lugares()) {
        std::error_code error;
        // A missing file is passed over without a note, and so is one whose existence cannot be
        // checked; `intentos` lists just the files that were there and would not load.
        if (!std::filesystem::exists(lugar, error))
            continue;
        const Biblioteca biblioteca = abrir_biblioteca(lugar, intentos);
        if (!biblioteca)
            continue;
        const EntradaModuloTelefonos entrada = buscar_entrada(biblioteca);
        if (!entrada)
            rechazar(lugar, std::string("no tiene ") + nombre_entrada_modulo_telefonos);
        // The module is told which interface is wanted and may answer null if it does not have it.
        const void* tabla = entrada(version_modulo_telefonos);
        if (!tabla)
            rechazar(lugar, "no ofrece la interfaz " + std::to_string(version_modulo_telefonos));
        // Relies on the table starting with its version as a 32-bit number. That has to hold in
        // every version of the interface, or a mismatch could not be recognised.
        const std::uint32_t version = *static_cast<const std::uint32_t*>(tabla);
        if (version != version_modulo_telefonos)
            rechazar(lugar, "interfaz " + std::to_string(version) + ", se esperaba " +
                                std::to_string(version_modulo_telefonos));
        // The table belongs to the module, so this reference is good only while the library stays
        // loaded.
        return *static_cast<const ModuloTelefonos*>(tabla);
    }
    // Reached when no place had a file that loads. The text after the colon appears only if some
    // file was there and failed.
    throw Fallo(Causa::desconocida, "no se encontró el módulo de teléfonos (" + std::string(nombre_modulo) +
                                        ") junto al programa" + (intentos.empty() ? "" : ": " + intentos));
}

} // namespace

const ModuloTelefonos& modulo_telefonos()
{
    // Loaded once, by the first thread that wants it; a failed load is tried again next time.
    static const ModuloTelefonos& cargado = cargar();
    return cargado;
}

} // namespace contacto
