#include "almacen_postgres.h"
#include "contrasenas.h"
#include "copia.h"
#include "prueba.h"

// The module's one entry: the factory finds it by this name. Failures come out as the store's own
// exceptions; the program and the module share one C++ runtime.
#if defined(_WIN32)
#define BRUVELA_EXPORTA __declspec(dllexport)
#else
#define BRUVELA_EXPORTA __attribute__((visibility("default")))
#endif

extern "C" BRUVELA_EXPORTA store::Almacen* bruvela_abrir_postgres(const char* conexion)
{
    return store::postgres::abrir(conexion).release();
}

extern "C" BRUVELA_EXPORTA void bruvela_probar_postgres(const char* conexion, const char* contrasena,
                                                        store::PruebaConexion* prueba)
{
    *prueba =
        store::postgres::probar(conexion, contrasena ? std::optional<std::string>(contrasena) : std::nullopt);
}

extern "C" BRUVELA_EXPORTA void bruvela_recordar_contrasena_postgres(const char* conexion,
                                                                     const char* contrasena)
{
    store::postgres::recordar_contrasena(conexion, contrasena);
}

extern "C" BRUVELA_EXPORTA void
bruvela_copiar_a_postgres(store::Almacen* origen, const store::TallerServidor* taller, const char* destino,
                          const store::AvanceCopia* avance, store::ResumenCopia* resumen)
{
    *resumen = store::postgres::copiar(*origen, taller, destino, avance);
}
