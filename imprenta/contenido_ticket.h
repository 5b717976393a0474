#pragma once

#include "document/taller.h"
#include "store/detalles.h"
#include "store/registro.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Which of the two copies of a ticket: the client takes one, the workshop keeps the signed one.
enum class CopiaTicket { cliente, taller };

// One line of a ticket, already fitted to its columns, or the QR code of the order.
struct PiezaTicket {
    enum class Tipo { texto, qr };
    Tipo tipo = Tipo::texto;
    std::string texto; // UTF-8; blank for an empty line; the QR's data
    bool negrita = false;
    bool doble = false; // twice as wide and as tall: it has half the columns
    bool centrada = false;

    bool operator==(const PiezaTicket&) const = default;
};

// A text in lines of at most `columnas` letters (as separar_letras_ticket counts them), broken at spaces, a
// word longer than a line split across lines. The spaces where a line breaks print on neither line. A blank
// text is one blank line.
std::vector<std::string> partir_en_columnas(std::string_view utf8, int columnas);

// One copy of the order's ticket, line by line, as a printer of `columnas` columns prints it: the same facts
// as the printed sheet (document/orden.h), the unlock code never among them, then the QR code of
// codigo_etiqueta(id); the workshop's copy ends with the signature line.
std::vector<PiezaTicket> componer_copia(const store::Registro& orden, const DatosTaller& taller,
                                        const store::DetallesGuardados* detalles,
                                        std::optional<int> dias_garantia_taller, int columnas,
                                        CopiaTicket copia);
