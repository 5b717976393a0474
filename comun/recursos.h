#pragma once

#include <filesystem>
#include <optional>
#include <string_view>

namespace recursos {

// The folder that holds the installed program's pictures, next to its executable
// (<prefix>/bin/bruvela -> <prefix>/share/bruvela; a macOS bundle's Contents/Resources).
// Empty when the program runs from its build tree, where nothing was installed.
std::optional<std::filesystem::path> buscar_carpeta_instalada(const std::filesystem::path& carpeta_programa);

// The workshop's logo, as shipped: the window shows it and every printed page carries it.
inline constexpr std::string_view ruta_logo = "imagenes/logo.jpg";

// Called once at start-up with the folder of the running executable.
void establecer_carpeta_programa(const std::filesystem::path& carpeta_programa);

// Full path of a shipped resource ("imagenes/logo.jpg"): inside the installed resource folder,
// or else in the current working directory at the time of the call.
std::filesystem::path ruta_recurso(std::string_view relativo);

} // namespace recursos
