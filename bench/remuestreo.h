#pragma once

#include <filesystem>

// Scaling a picture to the window's first size, the program's decoder and Lanczos against Pillow's
// draft and LANCZOS on the same files.
namespace remuestreo {

// Registers the shipped background and a generated 4000 × 3000 photo; the photo is made once into
// the build's cache folder.
void registrar();

void imprimir_resumen();

} // namespace remuestreo
