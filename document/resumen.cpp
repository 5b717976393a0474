/*
 * Composes the summary sheet from texts and figures already prepared in HojaResumen. The sections
 * run down the page in a fixed order: figures and notes, what is waiting, amounts kept as text,
 * and last the bars. The lists before the bars are capped, and the bars divide the height that
 * remains, so they must come after everything else.
 */
#include "resumen.h"

#include "pdf.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstddef>

namespace {

constexpr double alto_fila = 5;
constexpr double ancho_etiqueta = 70;
constexpr std::size_t esperas_impresas = 10;
constexpr std::size_t montos_texto_impresos = 6;
constexpr double ancho_dia = 25;
constexpr double ancho_monto_barra = 40;

// Leaves the regular font set, so the lines after a heading need not set it again.
void titular(PDF& pdf, const std::string& texto)
{
    pdf.salto_linea(2);
    pdf.establecer_fuente("Courier", "B", 12);
    pdf.celda(0, alto_fila, texto, 0, 1);
    pdf.establecer_fuente("Courier", "", 11);
}

// The lines of a list that fit, and one saying how many more there are.
std::vector<std::string> recortar(const std::vector<std::string>& lineas, std::size_t maximo)
{
    if (lineas.size() <= maximo)
        return lineas;
    // The closing line takes one of the places: 12 lines with a maximum of 10 print 9 and "… y 3
    // más", ten in all. maximo must be at least 1.
    std::vector<std::string> cortadas(lineas.begin(),
                                      lineas.begin() + static_cast<std::ptrdiff_t>(maximo - 1));
    cortadas.push_back(fmt::format("… y {} más", lineas.size() - cortadas.size()));
    return cortadas;
}

} // namespace

std::string nombre_archivo_resumen(const std::string& desde, const std::string& hasta)
{
    return fmt::format("resumen_{}_{}.pdf", desde, hasta);
}

std::vector<unsigned char> componer_pdf_resumen(const HojaResumen& hoja, const DatosTaller& taller)
{
    PDF pdf(taller);
    pdf.establecer_propiedades(hoja.titulo, taller.nombre, "Bruvela");
    pdf.agregar_pagina();
    // The bars at the end are filled with this grey.
    pdf.establecer_color_relleno(200, 200, 200);
    pdf.establecer_fuente("Courier", "B", 13);
    pdf.celda(0, alto_fila + 2, hoja.titulo, 0, 1, "C");
    pdf.establecer_fuente("Courier", "", 11);

    for (const auto& [etiqueta, valor] : hoja.cifras) {
        pdf.celda(ancho_etiqueta, alto_fila, etiqueta);
        pdf.celda(0, alto_fila, valor, 0, 1);
    }
    for (const std::string& nota : hoja.notas)
        pdf.celda(0, alto_fila, nota, 0, 1);

    titular(pdf, "En espera");
    std::vector<std::string> esperas;
    for (const auto& [estado, cifra] : hoja.en_espera)
        esperas.push_back(estado + ": " + cifra);
    if (esperas.empty())
        esperas.push_back("Nada en espera");
    for (const std::string& linea : recortar(esperas, esperas_impresas))
        pdf.celda(0, alto_fila, linea, 0, 1);
    if (!hoja.pendientes.empty()) {
        std::string linea = "Esperan a alguien, en la lista:";
        for (std::size_t i = 0; i < hoja.pendientes.size(); ++i)
            linea += (i == 0 ? " " : " · ") + hoja.pendientes[i];
        pdf.celda(0, alto_fila, linea, 0, 1);
    }

    if (!hoja.montos_texto.empty()) {
        titular(pdf, "Montos guardados como texto");
        for (const std::string& linea : recortar(hoja.montos_texto, montos_texto_impresos))
            pdf.celda(0, alto_fila, linea, 0, 1);
    }

    if (hoja.barras.empty())
        return pdf.terminar();
    titular(pdf, "Montos entregados");
    // Whatever room is left above the footer, shared by the bars, never taller than a line.
    const double libre = EscritorPdf::alto_pagina - PDF::alto_pie - 2 - pdf.y();
    // With 93 mm left, 31 bars get 3 mm each, while 7 bars stay at 5 mm.
    const double alto_barra = std::min(alto_fila, libre / static_cast<double>(hoja.barras.size()));
    // Starting from 0 keeps negative amounts from setting the scale.
    double mayor = 0;
    for (const HojaResumen::Barra& barra : hoja.barras)
        mayor = std::max(mayor, barra.valor);
    const double ancho_barras =
        EscritorPdf::ancho_pagina - 2 * EscritorPdf::margen - ancho_dia - ancho_monto_barra;
    for (const HojaResumen::Barra& barra : hoja.barras) {
        pdf.celda(ancho_dia, alto_barra, barra.etiqueta);
        pdf.celda(ancho_monto_barra, alto_barra, barra.texto);
        // The largest amount spans the whole width: against a largest of 200, a bar of 50 takes a
        // quarter. A negative amount counts as 0, and when none is above 0 the division is
        // skipped.
        const double largo = mayor > 0 ? ancho_barras * std::max(0.0, barra.valor) / mayor : 0;
        // A width of 0 would reach the margin: a bar of nothing is no box at all.
        if (largo >= 0.1)
            pdf.celda(largo, alto_barra * 0.8, {}, 0, 0, {}, true);
        // Moves down by the full row though the bar fills only 0.8 of it, which leaves a gap
        // between neighbouring bars.
        pdf.salto_linea(alto_barra);
    }
    return pdf.terminar();
}
