#pragma once

#include "document/ajustes_impresion.h"
#include "store/registro.h"

#include <cstdint>
#include <string>
#include <vector>

// The label stuck on a device, `copias` times (the device, its charger...), as the bytes of a PDF: the
// order's number as a Code 128 barcode of codigo_etiqueta(id), drawn as bars, the number in large
// digits ("#42"), the client's name, the product and the date received. A label cannot grow: a text
// wider than its line is set a little smaller, then cut with "…". A roll makes one page per copy; an
// A4 sheet lays the copies out left to right, then down, onto more sheets as needed. Throws
// std::invalid_argument for fewer than one copy, a Fallo when the PDF cannot be made.
std::vector<unsigned char> componer_pdf_etiqueta(const store::Registro& orden, FormatoEtiqueta formato,
                                                 int copias);

// "etiqueta_<id>.pdf"
std::string nombre_archivo_etiqueta(std::int64_t id);
