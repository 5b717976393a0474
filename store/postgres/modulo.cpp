#include "almacen_postgres.h"
#include "contrasenas.h"
#include "copia.h"
#include "fallo_servidor.h"
#include "prueba.h"

#include "store/modulo_servidor.h"

#include <exception>
#include <optional>
#include <type_traits>

#if defined(_WIN32)
#define BRUVELA_EXPORTA __declspec(dllexport)
#else
#define BRUVELA_EXPORTA __attribute__((visibility("default")))
#endif

namespace store {

namespace {

// Fills in what failed; a message that cannot be copied (no memory left) is left out rather than thrown.
Desenlace contar(FalloModulo& fallo, Desenlace desenlace, Causa causa, const char* mensaje,
                 const char* estado = "") noexcept
{
    fallo.causa = causa;
    try {
        fallo.mensaje = mensaje;
        fallo.estado = estado;
    } catch (...) {
    }
    return desenlace;
}

// Runs one operation and tells whatever it threw, so that nothing is thrown out of the module.
template <typename Operacion> Desenlace atrapar(FalloModulo& fallo, const Operacion& operacion) noexcept
{
    try {
        operacion();
        return Desenlace::hecho;
    } catch (const postgres::FalloServidor& error) {
        return contar(fallo, Desenlace::fallo_servidor, error.causa(), error.what(), error.estado().c_str());
    } catch (const Fallo& error) {
        return contar(fallo, Desenlace::fallo, error.causa(), error.what());
    } catch (const LecturaInterrumpida&) {
        return Desenlace::interrumpida;
    } catch (const std::exception& error) {
        return contar(fallo, Desenlace::otra, Causa::desconocida, error.what());
    } catch (...) {
        return Desenlace::otra;
    }
}

Desenlace abrir(const char* conexion, Almacen** almacen, FalloModulo* fallo) noexcept
{
    return atrapar(*fallo, [&] { *almacen = postgres::abrir(conexion).release(); });
}

Desenlace probar(const char* conexion, const char* contrasena, PruebaConexion* prueba,
                 FalloModulo* fallo) noexcept
{
    return atrapar(*fallo, [&] {
        *prueba =
            postgres::probar(conexion, contrasena ? std::optional<std::string>(contrasena) : std::nullopt);
    });
}

Desenlace recordar_contrasena(const char* conexion, const char* contrasena, FalloModulo* fallo) noexcept
{
    return atrapar(*fallo, [&] { postgres::recordar_contrasena(conexion, contrasena); });
}

Desenlace copiar(Almacen* origen, const TallerServidor* taller, const char* destino,
                 const AvanceCopia* avance, ResumenCopia* resumen, FalloModulo* fallo) noexcept
{
    return atrapar(*fallo, [&] { *resumen = postgres::copiar(*origen, taller, destino, avance); });
}

constexpr ModuloServidor tabla{version_modulo_servidor, &abrir, &probar, &recordar_contrasena, &copiar};

} // namespace

} // namespace store

// The module's one entry, found by its name. This module keeps one table, its own: the program reads
// its version and refuses it when it is not the one the program was built with.
extern "C" BRUVELA_EXPORTA const void* bruvela_modulo_postgres(std::uint32_t /*version_pedida*/)
{
    return &store::tabla;
}

static_assert(std::is_same_v<decltype(&bruvela_modulo_postgres), store::EntradaModuloServidor>);
