#pragma once

#include "imprenta/paginas_codigos.h"

#include "document/taller.h"
#include "store/detalles.h"
#include "store/registro.h"

#include <optional>
#include <vector>

// How the workshop's receipt printer takes a ticket.
struct AjustesTicket {
    int columnas = 48; // 32 or 42 (58 mm paper, 384 dots), 48 or 56 (80 mm, 576 dots)
    PaginaCodigos pagina = PaginaCodigos::pc858;
    std::optional<int> numero_pagina; // the printer's own number for the table (ESC t n); none: the
                                      // usual one (PC850 2, PC858 19, WPC1252 16)
    bool como_imagen = false;         // the whole ticket as a raster image (GS v 0)
    bool operator==(const AjustesTicket&) const = default;
};

// The order's ticket, the client's copy then the workshop's copy (that one with the signature line), each
// ended by a cut: heading (workshop name and lines), order number and date received, the five fields, the
// printed details, the amount, the conditions, a QR code of codigo_etiqueta(id). Every value wraps at the
// column width, nothing cut. As ESC/POS bytes for the printer's raw queue: text in the chosen table (a letter
// it lacks prints as "?"), or, `como_imagen`, each copy drawn as one picture. Throws a Fallo when the QR
// cannot be made.
std::vector<unsigned char> componer_ticket(const store::Registro& orden, const DatosTaller& taller,
                                           const store::DetallesGuardados* detalles,
                                           std::optional<int> dias_garantia_taller,
                                           const AjustesTicket& ajustes);

// The test page: for each of the three code pages (with its usual number, and the chosen page's number when
// the settings give one), a line naming it and then "ñÑ áéíóú ÁÉÍÓÚ üÜ ¿¡ °ª º €" encoded in it, so the
// workshop sees which reads right; then the same letters as an image; then a cut.
std::vector<unsigned char> componer_prueba_ticket(const AjustesTicket& ajustes);

// The letters the test page shows under each table.
inline constexpr const char* letras_prueba_ticket = "ñÑ áéíóú ÁÉÍÓÚ üÜ ¿¡ °ª º €";
