#pragma once

#include <QImage>

#include <string>

// The QR code of `texto` (error correction M) as a 1-bit image `ancho` dots wide (index 1 is ink), centred,
// each module as many dots as make the code about half the width, its quiet zone of four modules still within
// the width. Throws a Fallo when libqrencode cannot encode it.
QImage dibujar_qr(const std::string& texto, int ancho);
