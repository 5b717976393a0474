#include "orden.h"

#include "detalles_impresos.h"
#include "pdf.h"
#include "visor.h"

#include "store/columnas.h"
#include "store/numeros.h"

#include <fmt/format.h>

namespace {

constexpr double alto_fila = 5;
constexpr bool con_relleno = true;
// The details' labels stand in a column of their own, wide enough for "Fecha prometida:".
constexpr double ancho_etiqueta_detalle = 45;

// A row that would end inside the footer goes to a new page (its header runs, its number counts on),
// so the body always ends above the footer's line. A label asks for room for the first line of what
// it names too, so that the two are never parted by a page break.
void reservar_filas(PDF& pdf, int filas = 1, double alto = alto_fila)
{
    if (pdf.y() + filas * alto > EscritorPdf::alto_pagina - PDF::alto_pie)
        pdf.agregar_pagina();
}

// One row per detail, each value filled beside its label and wrapped under itself; a millimetre apart,
// so that the filled values do not run together. The amount then stands as far from the last value as
// it stands from the repair without them.
void escribir_detalles(PDF& pdf, const std::vector<DetalleImpreso>& impresos, double alto = alto_fila,
                       double ancho_etiqueta = ancho_etiqueta_detalle, double espacio_final = 9)
{
    if (impresos.empty())
        return;
    for (const DetalleImpreso& impreso : impresos) {
        reservar_filas(pdf, 1, alto);
        pdf.celda(ancho_etiqueta, alto, impreso.etiqueta);
        pdf.celda_ajustada(0, alto, impreso.valor, con_relleno);
        pdf.salto_linea(1);
    }
    pdf.salto_linea(espacio_final);
}

// A copy of a two-copy sheet: Courier 9 on 4 mm rows, each label beside its value.
constexpr double tamano_copia = 9;
constexpr double fila_copia = 4;
constexpr double etiqueta_copia = 40;
constexpr double mitad_hoja = EscritorPdf::alto_pagina / 2;
// Between a copy's end and the cut line, and between the line and the next copy.
constexpr double espacio_corte = 4;
// What the workshop's copy needs under the cut line on the same page: its heading and first rows.
constexpr double comienzo_copia = 40;

void escribir_copia(PDF& pdf, const store::Registro& orden, const DatosTaller& taller,
                    const std::vector<DetalleImpreso>& impresos, const char* titulo, bool con_firma)
{
    pdf.escribir_encabezado(PDF::encabezado_copia);
    pdf.establecer_fuente("Courier", "B", 10);
    pdf.celda(0, fila_copia + 1, titulo, 0, 1, "C");
    pdf.establecer_fuente("Courier", "", tamano_copia);

    pdf.celda(etiqueta_copia, fila_copia, "Numero de Orden:");
    pdf.celda(35, fila_copia, "#" + std::to_string(orden.id), 0, 0, "", con_relleno);
    pdf.celda(8, fila_copia);
    pdf.celda(30, fila_copia, "Fecha recibido:");
    pdf.celda_ajustada(0, fila_copia, orden.fecha, con_relleno);
    pdf.salto_linea(2);

    for (const store::Columna& columna : store::columnas) {
        if (!columna.etiqueta_impresa)
            continue;
        reservar_filas(pdf, 1, fila_copia);
        pdf.celda(etiqueta_copia, fila_copia, columna.etiqueta_impresa);
        pdf.celda_ajustada(0, fila_copia, orden.*columna.texto, con_relleno);
        pdf.salto_linea(1);
    }
    pdf.salto_linea(1);
    escribir_detalles(pdf, impresos, fila_copia, etiqueta_copia, 1);

    reservar_filas(pdf, 1, fila_copia);
    pdf.celda(etiqueta_copia, fila_copia, "Monto a Pagar:");
    pdf.celda_ajustada(40, fila_copia, "$" + store::texto_monto(orden.monto), con_relleno);
    pdf.salto_linea(2);

    reservar_filas(pdf, 2, fila_copia);
    pdf.celda(0, fila_copia, "Condiciones:", 0, 1);
    for (std::size_t i = 0; i < taller.condiciones.size(); ++i) {
        const std::string numero = fmt::format("{}.- ", i + 1);
        pdf.celda_ajustada(0, fila_copia, numero + taller.condiciones[i], false, pdf.ancho_texto(numero));
    }
    if (con_firma) {
        pdf.salto_linea(6);
        reservar_filas(pdf, 1, fila_copia);
        pdf.celda(0, fila_copia, "Firma: ______________________", 0, 1, "L");
    }
}

std::vector<unsigned char> componer_dos_copias(const store::Registro& orden, const DatosTaller& taller,
                                               const std::vector<DetalleImpreso>& impresos)
{
    PDF pdf(taller, false);
    pdf.establecer_propiedades(fmt::format("Orden {}", orden.id), taller.nombre, "Bruvela");
    pdf.agregar_pagina();
    pdf.establecer_color_relleno(230, 230, 230);
    escribir_copia(pdf, orden, taller, impresos, "Copia del cliente", false);

    const bool en_su_mitad = pdf.numero_pagina() == 1 && pdf.y() + espacio_corte <= mitad_hoja;
    const double corte = en_su_mitad ? mitad_hoja : pdf.y() + espacio_corte;
    if (corte + espacio_corte + comienzo_copia > EscritorPdf::alto_pagina - PDF::alto_pie) {
        // The page's end parts the copies.
        pdf.agregar_pagina();
    } else {
        pdf.linea_discontinua(0, EscritorPdf::ancho_pagina, corte);
        pdf.establecer_y(corte + espacio_corte);
    }
    escribir_copia(pdf, orden, taller, impresos, "Copia del taller", true);
    return pdf.terminar();
}

} // namespace

std::string nombre_archivo_orden(std::int64_t id)
{
    return fmt::format("orden_{}.pdf", id);
}

std::vector<unsigned char> componer_pdf_orden(const store::Registro& orden, const DatosTaller& taller,
                                              const store::DetallesGuardados* detalles,
                                              std::optional<int> dias_garantia_taller, HojaOrden hoja)
{
    if (hoja == HojaOrden::dos_copias)
        return componer_dos_copias(orden, taller,
                                   detalles ? detalles_impresos(*detalles, dias_garantia_taller)
                                            : std::vector<DetalleImpreso>{});
    PDF pdf(taller);
    pdf.establecer_propiedades(fmt::format("Orden {}", orden.id), taller.nombre, "Bruvela");
    pdf.agregar_pagina();
    pdf.establecer_fuente("Courier", "", 12);
    pdf.establecer_color_relleno(230, 230, 230);

    pdf.celda(40, alto_fila, "Numero de Orden:");
    pdf.celda(50, alto_fila, "#" + std::to_string(orden.id), 0, 0, "", con_relleno);
    pdf.celda(10, alto_fila);
    pdf.celda(40, alto_fila, "Fecha recibido:");
    // A stored date may be any text: a long one wraps in its own column.
    pdf.celda_ajustada(50, alto_fila, orden.fecha, con_relleno);
    pdf.salto_linea(5);

    // One block per column that prints on its own; the last one stands further from the amount.
    const store::Columna* ultimo = nullptr;
    for (const store::Columna& columna : store::columnas)
        if (columna.etiqueta_impresa)
            ultimo = &columna;
    for (const store::Columna& columna : store::columnas) {
        if (!columna.etiqueta_impresa)
            continue;
        reservar_filas(pdf, 2);
        pdf.celda(40, alto_fila, columna.etiqueta_impresa, 0, 1);
        pdf.celda_ajustada(0, alto_fila, orden.*columna.texto, con_relleno);
        pdf.salto_linea(&columna == ultimo ? 10 : 5);
    }

    if (detalles)
        escribir_detalles(pdf, detalles_impresos(*detalles, dias_garantia_taller));

    reservar_filas(pdf, 2);
    pdf.celda(40, alto_fila, "Monto a Pagar:", 0, 1);
    pdf.celda_ajustada(40, alto_fila, "$" + store::texto_monto(orden.monto), con_relleno);
    pdf.salto_linea(5);

    reservar_filas(pdf, 2);
    pdf.celda(0, alto_fila, "Condiciones:", 0, 1);
    for (std::size_t i = 0; i < taller.condiciones.size(); ++i) {
        // A condition's later lines start under its text, clear of its number.
        const std::string numero = fmt::format("{}.- ", i + 1);
        pdf.celda_ajustada(0, alto_fila, numero + taller.condiciones[i], false, pdf.ancho_texto(numero));
    }
    pdf.salto_linea(10);
    reservar_filas(pdf);
    pdf.celda(0, alto_fila, "Firma: ______________________", 0, 1, "L");

    return pdf.terminar();
}

bool publicar_pdf_orden(std::int64_t id, const std::vector<unsigned char>& pdf)
{
    return publicar_pdf(nombre_archivo_orden(id), pdf);
}
