#include "almacen_postgres.h"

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
