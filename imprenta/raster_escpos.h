#pragma once

#include "imprenta/contenido_ticket.h"

#include <QImage>

#include <vector>

// The paper's printable width in dots for a number of columns: 384 for 58 mm paper (32 or 42 columns), 576
// for 80 mm paper (48 or 56).
int ancho_puntos(int columnas);

// The rows one GS v 0 command carries at most: printers with a small buffer take no more at once.
inline constexpr int filas_por_banda = 256;

// A ticket's lines drawn as the printer would print them, in DejaVu Sans Mono sized so that `columnas`
// letters fill the paper's width, on a 1-bit image that wide (index 1 is ink): any script the font has
// prints, whatever the printer's tables hold.
QImage dibujar_piezas(const std::vector<PiezaTicket>& piezas, int columnas);

// An image as ESC/POS raster commands (GS v 0, normal density), in bands of at most filas_por_banda rows; a
// dot prints where the image is darker than mid grey.
std::vector<unsigned char> codificar_raster(const QImage& imagen);
