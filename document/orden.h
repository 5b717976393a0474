#pragma once

#include "taller.h"

#include "store/detalles.h"
#include "store/registro.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

// The name an order's sheet is published under, "orden_<id>.pdf"; the desk tells the user this name.
std::string nombre_archivo_orden(std::int64_t id);

// One copy on the page, or two on one A4: the client's copy in the top half and the workshop's copy,
// with the signature line, in the bottom half, a dashed cut line between them.
enum class HojaOrden { una_copia, dos_copias };

// The order's sheet, whole, as the bytes of a PDF file: headed with the workshop's details and closed
// with its conditions. Values and conditions print whole, however long: one wider than its line wraps
// onto more lines, at the same size, and the sheet onto more pages. Writes no file and says nothing;
// throws when the sheet cannot be made, a missing or unusable logo included.
//
// The order's `detalles`, when it has some, print between the repair and the amount, one row each, as
// detalles_impresos.h says; `dias_garantia_taller` is the workshop's warranty for an order without its
// own. The unlock code never prints. Without details, or with none that print, the sheet is byte for
// byte the one printed without them.
//
// With `dos_copias` each copy holds the workshop's heading, smaller, the order, the details, the amount
// and the conditions, in a smaller font, so that a usual order fits its half. A copy longer than its
// half is never cut: the client's copy runs on past the middle, onto more pages if need be, the cut
// line is drawn where it ends and the workshop's copy follows it, on a new page when too little of
// the page is left for its heading.
std::vector<unsigned char> componer_pdf_orden(const store::Registro& orden, const DatosTaller& taller,
                                              const store::DetallesGuardados* detalles = nullptr,
                                              std::optional<int> dias_garantia_taller = std::nullopt,
                                              HojaOrden hoja = HojaOrden::una_copia);

// Writes a composed sheet to the order's file in the current folder, says so on standard output and
// hands the file to the system's viewer; returns whether the viewer could be started. Throws when the
// file cannot be written; then no file was replaced, nothing was said and no viewer was started.
// Standard output that cannot be written does not stop it.
bool publicar_pdf_orden(std::int64_t id, const std::vector<unsigned char>& pdf);
