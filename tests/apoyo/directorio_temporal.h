#pragma once

#include <filesystem>

// Runs a test inside a fresh empty working directory and returns to the previous one afterwards,
// removing what the test left behind.
class DirectorioTemporal {
public:
    DirectorioTemporal();
    ~DirectorioTemporal();
    DirectorioTemporal(const DirectorioTemporal&) = delete;
    DirectorioTemporal& operator=(const DirectorioTemporal&) = delete;

    const std::filesystem::path& ruta() const { return ruta_; }

private:
    std::filesystem::path anterior_;
    std::filesystem::path ruta_;
};

// Copies the shipped pictures into `destino`/imagenes, as a program run from there would find them.
void copiar_imagenes(const std::filesystem::path& destino = std::filesystem::current_path());

// The project's source folder, for fixtures that read shipped files.
std::filesystem::path carpeta_fuentes();
