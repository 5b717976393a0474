#include "modulos.h"

#include "servidor.h"

#include "comun/fallo.h"

#include <cstdint>
#include <cstdlib>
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
using Probar = void (*)(const char*, const char*, PruebaConexion*);
using Recordar = void (*)(const char*, const char*);
using Copiar = void (*)(Almacen*, const TallerServidor*, const char*, const AvanceCopia*, ResumenCopia*);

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

#if defined(_WIN32)
using Modulo = HMODULE;
#else
using Modulo = void*;
#endif

Modulo cargar()
{
    std::string intentos;
    for (const std::filesystem::path& lugar : lugares()) {
        std::error_code error;
        if (!std::filesystem::exists(lugar, error))
            continue;
#if defined(_WIN32)
        // Never unloaded: the stores it makes live as long as the program.
        if (HMODULE modulo = LoadLibraryW(lugar.wstring().c_str()))
            return modulo;
        intentos += lugar.string() + ": no se pudo cargar; ";
#else
        if (void* modulo = dlopen(lugar.c_str(), RTLD_NOW | RTLD_LOCAL))
            return modulo;
        const char* detalle = dlerror();
        intentos += lugar.string() + ": " + (detalle ? detalle : "no se pudo cargar") + "; ";
#endif
    }
    throw Fallo(Causa::desconocida, "no se encontró el módulo del servidor (" + std::string(nombre_modulo) +
                                        ") junto al programa" + (intentos.empty() ? "" : ": " + intentos));
}

Modulo modulo_cargado()
{
    // Loaded once, by the first thread that wants it; a failed load is tried again next time.
    static const Modulo modulo = cargar();
    return modulo;
}

template <typename Funcion> Funcion buscar(const char* nombre)
{
    const Modulo modulo = modulo_cargado();
#if defined(_WIN32)
    void* simbolo = reinterpret_cast<void*>(GetProcAddress(modulo, nombre));
#else
    void* simbolo = dlsym(modulo, nombre);
#endif
    if (!simbolo)
        throw Fallo(Causa::desconocida, std::string("el módulo del servidor (") + nombre_modulo +
                                            ") no tiene " + nombre + "; ¿es de otra versión del programa?");
    return reinterpret_cast<Funcion>(simbolo);
}

} // namespace

std::unique_ptr<Almacen> abrir_por_modulo_postgres(const std::string& conexion)
{
    static const Abrir abrir = buscar<Abrir>("bruvela_abrir_postgres");
    return std::unique_ptr<Almacen>(abrir(conexion.c_str()));
}

PruebaConexion probar_conexion(const std::string& conexion, const std::optional<std::string>& contrasena)
{
    PruebaConexion prueba;
    buscar<Probar>("bruvela_probar_postgres")(conexion.c_str(), contrasena ? contrasena->c_str() : nullptr,
                                              &prueba);
    return prueba;
}

void recordar_contrasena(const std::string& conexion, const std::string& contrasena)
{
    buscar<Recordar>("bruvela_recordar_contrasena_postgres")(conexion.c_str(), contrasena.c_str());
}

void tomar_contrasena_del_entorno()
{
    const char* contrasena = std::getenv("PGPASSWORD");
    if (!contrasena)
        return;
    recordar_contrasena("", contrasena);
#ifdef _WIN32
    _putenv_s("PGPASSWORD", "");
#else
    unsetenv("PGPASSWORD");
#endif
}

ResumenCopia copiar_a_servidor(Almacen& origen, const std::optional<TallerServidor>& taller,
                               const std::string& destino, const AvanceCopia& avance)
{
    ResumenCopia resumen;
    buscar<Copiar>("bruvela_copiar_a_postgres")(&origen, taller ? &*taller : nullptr, destino.c_str(),
                                                &avance, &resumen);
    return resumen;
}

} // namespace store
