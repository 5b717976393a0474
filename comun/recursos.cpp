#include "recursos.h"

#include <system_error>

namespace recursos {

namespace {
std::optional<std::filesystem::path> carpeta_instalada;
}

std::optional<std::filesystem::path> buscar_carpeta_instalada(const std::filesystem::path& carpeta_programa)
{
    // A build tree has no share/bruvela beside bin/, so only an installed program finds one; the
    // imagenes folder inside it is what `cmake --install` lays down.
    const std::filesystem::path candidatas[] = {
        carpeta_programa / ".." / "share" / "bruvela",
        carpeta_programa / ".." / "Resources",
        carpeta_programa / "share" / "bruvela",
    };
    for (const auto& candidata : candidatas) {
        std::error_code error;
        if (std::filesystem::is_directory(candidata / "imagenes", error))
            return std::filesystem::weakly_canonical(candidata, error);
    }
    return std::nullopt;
}

void establecer_carpeta_programa(const std::filesystem::path& carpeta_programa)
{
    carpeta_instalada = buscar_carpeta_instalada(carpeta_programa);
}

std::filesystem::path ruta_recurso(std::string_view relativo)
{
    const std::filesystem::path base =
        carpeta_instalada ? *carpeta_instalada : std::filesystem::current_path();
    return base / std::filesystem::path(relativo).make_preferred();
}

} // namespace recursos
