/*
 * Builds the raw bytes a receipt printer takes, for an order's ticket and for a test page. Both
 * begin with a printer reset, then append commands and text to one buffer in the order the printer
 * is to obey them, and end on a cut. Text is encoded in a code page whose table must already be
 * selected on the printer; an image ticket selects none and sends rasters.
 */
#include "imprenta/ticket_escpos.h"

#include "imprenta/contenido_ticket.h"
#include "imprenta/raster_escpos.h"

#include <fmt/format.h>

#include <initializer_list>

namespace {

constexpr unsigned char esc = 0x1B;
constexpr unsigned char gs = 0x1D;
constexpr unsigned char salto = 0x0A;
// GS ! holds the width in its high four bits and the height in its low four, each as the
// multiplier less one, so 0x11 doubles both.
constexpr unsigned char doble_alto_ancho = 0x11;
constexpr unsigned char corte_con_avance = 66;

using Bytes = std::vector<unsigned char>;

void agregar(Bytes& bytes, std::initializer_list<unsigned char> comando)
{
    bytes.insert(bytes.end(), comando);
}

void agregar(Bytes& bytes, const Bytes& otros)
{
    bytes.insert(bytes.end(), otros.begin(), otros.end());
}

void agregar_tabla(Bytes& bytes, int numero)
{
    agregar(bytes, {esc, 't', static_cast<unsigned char>(numero)});
}

void agregar_linea(Bytes& bytes, std::string_view texto, PaginaCodigos pagina)
{
    const std::string codificado = codificar_pagina(texto, pagina);
    bytes.insert(bytes.end(), codificado.begin(), codificado.end());
    bytes.push_back(salto);
}

void agregar_corte(Bytes& bytes)
{
    agregar(bytes, {gs, 'V', corte_con_avance, 0});
}

// Each style is set before its line and taken back after it, so a line never inherits another's.
void agregar_pieza(Bytes& bytes, const PiezaTicket& pieza, PaginaCodigos pagina, int columnas)
{
    // A QR goes out as a raster even in a text ticket, and returns before any style is set, so
    // there is none to take back.
    if (pieza.tipo == PiezaTicket::Tipo::qr) {
        agregar(bytes, codificar_raster(dibujar_piezas({pieza}, columnas)));
        return;
    }
    // ESC a counts only at the start of a line: it goes before the text, and its reset after the
    // line feed.
    if (pieza.centrada)
        agregar(bytes, {esc, 'a', 1});
    if (pieza.negrita)
        agregar(bytes, {esc, 'E', 1});
    if (pieza.doble)
        agregar(bytes, {gs, '!', doble_alto_ancho});
    agregar_linea(bytes, pieza.texto, pagina);
    if (pieza.doble)
        agregar(bytes, {gs, '!', 0});
    if (pieza.negrita)
        agregar(bytes, {esc, 'E', 0});
    if (pieza.centrada)
        agregar(bytes, {esc, 'a', 0});
}

// ESC @ also resets the selected table, so it must come before agregar_tabla.
Bytes iniciar()
{
    return {esc, '@'};
}

} // namespace

std::vector<unsigned char> componer_ticket(const store::Registro& orden, const DatosTaller& taller,
                                           const store::DetallesGuardados* detalles,
                                           std::optional<int> dias_garantia_taller,
                                           const AjustesTicket& ajustes)
{
    Bytes bytes = iniciar();
    // The number only tells the printer which table to use; the bytes are still encoded by
    // ajustes.pagina, so the two must agree.
    if (!ajustes.como_imagen)
        agregar_tabla(bytes, ajustes.numero_pagina.value_or(numero_usual(ajustes.pagina)));
    for (const CopiaTicket copia : {CopiaTicket::cliente, CopiaTicket::taller}) {
        const std::vector<PiezaTicket> piezas =
            componer_copia(orden, taller, detalles, dias_garantia_taller, ajustes.columnas, copia);
        if (ajustes.como_imagen)
            agregar(bytes, codificar_raster(dibujar_piezas(piezas, ajustes.columnas)));
        else
            for (const PiezaTicket& pieza : piezas)
                agregar_pieza(bytes, pieza, ajustes.pagina, ajustes.columnas);
        agregar_corte(bytes);
    }
    return bytes;
}

std::vector<unsigned char> componer_prueba_ticket(const AjustesTicket& ajustes)
{
    Bytes bytes = iniciar();
    for (const PaginaCodigos pagina : {PaginaCodigos::pc850, PaginaCodigos::pc858, PaginaCodigos::wpc1252}) {
        std::vector<int> numeros{numero_usual(pagina)};
        // A number equal to the usual one is not repeated: PC858 set to 19 prints one block, set
        // to 40 prints two, 19 and then 40.
        if (pagina == ajustes.pagina && ajustes.numero_pagina && *ajustes.numero_pagina != numeros.front())
            numeros.push_back(*ajustes.numero_pagina);
        for (const int numero : numeros) {
            agregar_tabla(bytes, numero);
            agregar_linea(bytes, fmt::format("Tabla {} (ESC t {}):", nombre_codigos(pagina), numero), pagina);
            agregar_linea(bytes, letras_prueba_ticket, pagina);
            agregar_linea(bytes, "", pagina);
        }
    }
    // The loop ends on a WPC1252 table, so the settings' own is selected again for the text that
    // follows.
    agregar_tabla(bytes, ajustes.numero_pagina.value_or(numero_usual(ajustes.pagina)));
    agregar_linea(bytes, "Como imagen:", ajustes.pagina);
    agregar(bytes, codificar_raster(
                       dibujar_piezas({{PiezaTicket::Tipo::texto, letras_prueba_ticket}}, ajustes.columnas)));
    agregar_corte(bytes);
    return bytes;
}
