#include "modulos.h"

#include "postgres/fallo_servidor.h"
#include "servidor.h"

#include "comun/fallo.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <utility>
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
using Biblioteca = HMODULE;
#else
using Biblioteca = void*;
#endif

// Null when the file would not load, and why added to `intentos`.
Biblioteca abrir_biblioteca(const std::filesystem::path& archivo, std::string& intentos)
{
    // Never unloaded: the stores it makes live as long as the program.
#if defined(_WIN32)
    if (HMODULE biblioteca = LoadLibraryW(archivo.wstring().c_str()))
        return biblioteca;
    intentos += archivo.string() + ": no se pudo cargar; ";
#else
    if (void* biblioteca = dlopen(archivo.c_str(), RTLD_NOW | RTLD_LOCAL))
        return biblioteca;
    const char* detalle = dlerror();
    intentos += archivo.string() + ": " + (detalle ? detalle : "no se pudo cargar") + "; ";
#endif
    return nullptr;
}

[[noreturn]] void rechazar(const std::filesystem::path& archivo, const std::string& por_que)
{
    throw Fallo(Causa::desconocida, "el módulo del servidor (" + archivo.string() +
                                        ") es de otra versión del programa (" + por_que +
                                        "): reinstale el programa");
}

// Only the version is read before it is known to be the program's own: a table of another version may
// be laid out otherwise. A refused module stays loaded, never called again.
const ModuloServidor& tomar_tabla(Biblioteca biblioteca, const std::filesystem::path& archivo)
{
#if defined(_WIN32)
    const auto entrada =
        reinterpret_cast<EntradaModuloServidor>(GetProcAddress(biblioteca, nombre_entrada_modulo_servidor));
#else
    const auto entrada =
        reinterpret_cast<EntradaModuloServidor>(dlsym(biblioteca, nombre_entrada_modulo_servidor));
#endif
    if (!entrada)
        rechazar(archivo, std::string("no tiene ") + nombre_entrada_modulo_servidor);
    const void* tabla = entrada(version_modulo_servidor);
    if (!tabla)
        rechazar(archivo, "no ofrece la interfaz " + std::to_string(version_modulo_servidor));
    const std::uint32_t version = *static_cast<const std::uint32_t*>(tabla);
    if (version != version_modulo_servidor)
        rechazar(archivo, "interfaz " + std::to_string(version) + ", se esperaba " +
                              std::to_string(version_modulo_servidor));
    return *static_cast<const ModuloServidor*>(tabla);
}

// The first place whose file loads is the one: a module there of another version is refused, not passed
// over for another.
const ModuloServidor& cargar()
{
    std::string intentos;
    for (const std::filesystem::path& lugar : lugares()) {
        std::error_code error;
        if (!std::filesystem::exists(lugar, error))
            continue;
        if (const Biblioteca biblioteca = abrir_biblioteca(lugar, intentos))
            return tomar_tabla(biblioteca, lugar);
    }
    throw Fallo(Causa::desconocida, "no se encontró el módulo del servidor (" + std::string(nombre_modulo) +
                                        ") junto al programa" + (intentos.empty() ? "" : ": " + intentos));
}

const ModuloServidor& modulo()
{
    // Loaded once, by the first thread that wants it; a failed load is tried again next time.
    static const ModuloServidor& cargado = cargar();
    return cargado;
}

// Throws on this side what the module's operation threw on its own.
void lanzar_si_fallo(Desenlace desenlace, FalloModulo& fallo)
{
    switch (desenlace) {
    case Desenlace::hecho:
        return;
    case Desenlace::fallo:
        throw Fallo(fallo.causa, fallo.mensaje);
    case Desenlace::fallo_servidor:
        throw postgres::FalloServidor(fallo.causa, fallo.mensaje, std::move(fallo.estado));
    case Desenlace::interrumpida:
        throw LecturaInterrumpida();
    case Desenlace::otra:
        break;
    }
    throw std::runtime_error(fallo.mensaje.empty() ? "el módulo del servidor falló sin decir por qué"
                                                   : fallo.mensaje);
}

} // namespace

const ModuloServidor& cargar_modulo_desde(const std::filesystem::path& archivo)
{
    std::string intentos;
    const Biblioteca biblioteca = abrir_biblioteca(archivo, intentos);
    if (!biblioteca)
        throw Fallo(Causa::desconocida,
                    "no se pudo cargar el módulo del servidor: " + intentos.substr(0, intentos.size() - 2));
    return tomar_tabla(biblioteca, archivo);
}

std::unique_ptr<Almacen> abrir_por_modulo_postgres(const std::string& conexion)
{
    Almacen* almacen = nullptr;
    FalloModulo fallo;
    lanzar_si_fallo(modulo().abrir(conexion.c_str(), &almacen, &fallo), fallo);
    return std::unique_ptr<Almacen>(almacen);
}

PruebaConexion probar_conexion(const std::string& conexion, const std::optional<std::string>& contrasena)
{
    PruebaConexion prueba;
    FalloModulo fallo;
    lanzar_si_fallo(
        modulo().probar(conexion.c_str(), contrasena ? contrasena->c_str() : nullptr, &prueba, &fallo),
        fallo);
    return prueba;
}

void recordar_contrasena(const std::string& conexion, const std::string& contrasena)
{
    FalloModulo fallo;
    lanzar_si_fallo(modulo().recordar_contrasena(conexion.c_str(), contrasena.c_str(), &fallo), fallo);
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
    FalloModulo fallo;
    lanzar_si_fallo(
        modulo().copiar(&origen, taller ? &*taller : nullptr, destino.c_str(), &avance, &resumen, &fallo),
        fallo);
    return resumen;
}

} // namespace store
