#pragma once

#include <QImage>

#include <filesystem>

// Reads a JPEG picture and scales it to exactly `ancho` × `alto` pixels with a Lanczos filter,
// whatever its proportions. Throws when the file cannot be read or decoded.
QImage cargar_imagen_escalada(const std::filesystem::path& archivo, int ancho, int alto);
