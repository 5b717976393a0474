// A server's module of another build, for the loader to refuse: one of the next version of the program,
// or, built with BRUVELA_MODULO_ANTIGUO, one from before the versioned entry, with the loose entries of old.
#include "store/modulo_servidor.h"

#include <cstdint>

#if defined(_WIN32)
#define BRUVELA_EXPORTA __declspec(dllexport)
#else
#define BRUVELA_EXPORTA __attribute__((visibility("default")))
#endif

#if defined(BRUVELA_MODULO_ANTIGUO)

extern "C" BRUVELA_EXPORTA void* bruvela_abrir_postgres(const char* /*conexion*/)
{
    return nullptr;
}

#else

namespace {

// Only the version: whatever a later version puts after it is for no one here to read.
const std::uint32_t tabla[] = {store::version_modulo_servidor + 1};

} // namespace

extern "C" BRUVELA_EXPORTA const void* bruvela_modulo_postgres(std::uint32_t /*version_pedida*/)
{
    return tabla;
}

#endif
