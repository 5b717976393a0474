#include "modulos.h"

#include "comun/fallo.h"

#include <cstdint>
#include <filesystem>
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

namespace store {

namespace {

using Abrir = Almacen* (*)(const char*);

#if defined(_WIN32)
constexpr const char* nombre_modulo = "bruvela_postgres.dll";
#else
constexpr const char* nombre_modulo = "libbruvela_postgres.so";
#endif

std::filesystem::path carpeta_programa()
{
#if defined(_WIN32)
    wchar_t ruta[MAX_PATH];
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
    return std::filesystem::read_symlink("/proc/self/exe", error).parent_path();
#endif
}

// Where the module may be: beside the program, as the build tree has it, or in the installed
// program's own library folder.
std::vector<std::filesystem::path> lugares()
{
    const std::filesystem::path programa = carpeta_programa();
    return {programa / nombre_modulo, programa.parent_path() / "lib" / "bruvela" / nombre_modulo,
            programa.parent_path() / "lib64" / "bruvela" / nombre_modulo};
}

Abrir cargar()
{
    std::string intentos;
    for (const std::filesystem::path& lugar : lugares()) {
        std::error_code error;
        if (!std::filesystem::exists(lugar, error))
            continue;
#if defined(_WIN32)
        // Never unloaded: the stores it makes live as long as the program.
        if (HMODULE modulo = LoadLibraryW(lugar.wstring().c_str()))
            if (auto abrir = reinterpret_cast<Abrir>(
                    reinterpret_cast<void*>(GetProcAddress(modulo, "bruvela_abrir_postgres"))))
                return abrir;
        intentos += lugar.string() + ": no se pudo cargar; ";
#else
        if (void* modulo = dlopen(lugar.c_str(), RTLD_NOW | RTLD_LOCAL))
            if (void* simbolo = dlsym(modulo, "bruvela_abrir_postgres"))
                return reinterpret_cast<Abrir>(simbolo);
        const char* detalle = dlerror();
        intentos += lugar.string() + ": " + (detalle ? detalle : "no se pudo cargar") + "; ";
#endif
    }
    throw Fallo(Causa::desconocida, "no se encontró el módulo del servidor (" + std::string(nombre_modulo) +
                                        ") junto al programa" + (intentos.empty() ? "" : ": " + intentos));
}

} // namespace

std::unique_ptr<Almacen> abrir_por_modulo_postgres(const std::string& conexion)
{
    // Loaded once, by the first thread that wants it; a failed load is tried again next time.
    static const Abrir abrir = cargar();
    return std::unique_ptr<Almacen>(abrir(conexion.c_str()));
}

} // namespace store
