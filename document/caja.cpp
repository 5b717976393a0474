/*
 * Lays out the cash closing from top to bottom in one pass over a PDF object, which keeps its
 * position and font between calls. The order of the calls is therefore the order on paper, and a
 * font stays in force until the next one is set. That is why each bold passage puts the plain font
 * back before the figures that follow it.
 */
#include "caja.h"

#include "pdf.h"

#include "store/importes.h"

#include <fmt/format.h>

#include <cstddef>
#include <map>

namespace {

constexpr double alto_fila = 6;
constexpr double ancho_etiqueta = 70;
// Enough for a counter's methods and people; more would push the signature off the page.
constexpr std::size_t lineas_por_lista = 12;

void titular(PDF& pdf, const std::string& texto)
{
    pdf.salto_linea(3);
    pdf.establecer_fuente("Courier", "B", 12);
    pdf.celda(0, alto_fila, texto, 0, 1);
    pdf.establecer_fuente("Courier", "", 11);
}

// The label's cell does not ask for a line break and the value's does, so the pair shares one
// line.
void escribir_cifra(PDF& pdf, const std::string& etiqueta, const std::string& valor)
{
    pdf.celda(ancho_etiqueta, alto_fila, etiqueta);
    pdf.celda(0, alto_fila, valor, 0, 1);
}

// Each name with its amount, the last line saying how many were left out when they do not all fit.
void escribir_lista(PDF& pdf, const std::map<std::string, std::int64_t>& montos, const char* sin_nombre)
{
    std::size_t escritas = 0;
    // The map runs in name order, so a long list loses its last names, whatever their amounts.
    for (const auto& [nombre, centavos] : montos) {
        // Twelve names print in full; thirteen print eleven and then "… y 2 más", so the list
        // never takes more than twelve lines.
        if (escritas + 1 == lineas_por_lista && montos.size() > lineas_por_lista) {
            pdf.celda(0, alto_fila, fmt::format("… y {} más", montos.size() - escritas), 0, 1);
            return;
        }
        escribir_cifra(pdf, (nombre.empty() ? std::string(sin_nombre) : nombre) + ":",
                       store::texto_pesos(centavos));
        ++escritas;
    }
}

} // namespace

// The days are compared as text, so a single day is recognised only when both are spelled alike.
std::string nombre_archivo_caja(const std::string& desde, const std::string& hasta)
{
    if (desde == hasta)
        return fmt::format("cierre_caja_{}.pdf", desde);
    return fmt::format("cierre_caja_{}_{}.pdf", desde, hasta);
}

std::vector<unsigned char> componer_pdf_caja(const CierreCaja& cierre, const DatosTaller& taller)
{
    using store::TipoPago;
    const store::Caja& caja = cierre.caja;
    PDF pdf(taller);
    pdf.establecer_propiedades("Cierre de caja", taller.nombre, "Bruvela");
    pdf.agregar_pagina();
    pdf.establecer_fuente("Courier", "B", 13);
    pdf.celda(0, alto_fila + 1, "Cierre de caja", 0, 1, "C");
    pdf.establecer_fuente("Courier", "", 11);
    pdf.celda(0, alto_fila, cierre.periodo, 0, 1, "C");
    pdf.salto_linea(2);

    // The notice comes before the figures and does not replace them: the totals below still print.
    if (caja.cantidad == 0)
        pdf.celda(0, alto_fila, "Sin cobros en el período", 0, 1);
    escribir_cifra(pdf, "Movimientos:", std::to_string(caja.cantidad));
    escribir_cifra(pdf, "Señas:", store::texto_pesos(caja.de_tipo(TipoPago::sena)));
    escribir_cifra(pdf, "Pagos:", store::texto_pesos(caja.de_tipo(TipoPago::pago)));
    escribir_cifra(pdf, "Devoluciones:", store::texto_pesos(caja.de_tipo(TipoPago::devolucion)));
    escribir_cifra(pdf, "Neto cobrado:", store::texto_pesos(caja.neto()));

    // The heading depends on the list, so an empty one leaves no title standing alone.
    if (!caja.por_metodo.empty()) {
        titular(pdf, "Por medio de pago");
        escribir_lista(pdf, caja.por_metodo, "(sin medio)");
    }
    if (!caja.por_persona.empty()) {
        titular(pdf, "Por persona");
        escribir_lista(pdf, caja.por_persona, "(sin nombre)");
    }

    pdf.salto_linea(4);
    pdf.establecer_fuente("Courier", "B", 12);
    // Taken from caja.efectivo, not from the net above, because this is the figure to hold against
    // the counted notes.
    pdf.celda(0, alto_fila, "En efectivo, la caja debe tener: " + store::texto_pesos(caja.efectivo), 0, 1);
    pdf.establecer_fuente("Courier", "", 11);
    pdf.salto_linea(6);
    escribir_cifra(pdf, "Contado en la caja:", "$ ____________________");
    pdf.salto_linea(2);
    escribir_cifra(pdf, "Diferencia:", "$ ____________________");
    pdf.salto_linea(14);
    pdf.celda(95, alto_fila, "Firma: ____________________");
    pdf.celda(0, alto_fila, "Aclaración: ____________________", 0, 1);
    return pdf.terminar();
}
