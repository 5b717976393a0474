#include "etiqueta.h"

#include "codigo_barras.h"
#include "codigo_etiqueta.h"

#include "document/escritor_pdf.h"
#include "document/maquetacion_pdf.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace {

// Where a format's labels lie: each `ancho` x `alto`, `columnas` x `filas` to a page, the first one's
// corner at (izquierda, arriba), `separacion` between columns. The A4 sheets are the common ones:
// 2 x 7 labels of 99.1 x 38.1 mm (as Avery L7163) and 3 x 8 labels of 70 x 37 mm, edge to edge.
struct Disposicion {
    double ancho_pagina, alto_pagina;
    double ancho, alto;
    int columnas, filas;
    double izquierda, arriba, separacion;
    double margen; // inside each label, kept clear of print
};

Disposicion disponer(FormatoEtiqueta formato)
{
    switch (formato) {
    case FormatoEtiqueta::rollo_62x29:
        return {62, 29, 62, 29, 1, 1, 0, 0, 0, 2};
    case FormatoEtiqueta::rollo_50x25:
        return {50, 25, 50, 25, 1, 1, 0, 0, 0, 1.5};
    case FormatoEtiqueta::a4_dos_por_fila:
        return {210, 297, 99.1, 38.1, 2, 7, 4.65, 15.15, 2.5, 3};
    case FormatoEtiqueta::a4_tres_por_fila:
        return {210, 297, 70, 37, 3, 8, 0, 0.5, 0, 3};
    }
    throw std::invalid_argument("formato de etiqueta desconocido");
}

// The barcode's quiet zones, and the module's width: at least 0.25 mm, so that a common scanner reads
// it, at most 0.5 mm, and a whole number of a 203 dpi printer's dots (0.125 mm), so that every bar
// prints as wide as the module says.
constexpr int zona_silenciosa = 10;
constexpr double modulo_minimo = 0.25;
constexpr double modulo_maximo = 0.5;
constexpr double punto_impresora = 0.125;
// A text wider than its line is set down to this share of its size, then cut.
constexpr double reduccion_etiqueta = 0.8;

double medir_modulo(const CodigoBarras& codigo, double ancho)
{
    const double cabe = ancho / (codigo.modulos + 2 * zona_silenciosa);
    const double modulo = std::min(modulo_maximo, std::floor(cabe / punto_impresora) * punto_impresora);
    if (modulo < modulo_minimo)
        throw std::invalid_argument(
            fmt::format("el código de {} módulos no cabe en {} mm", codigo.modulos, ancho));
    return modulo;
}

// The size in points of a text that fills a row `alto` mm high.
double tamano_para(double alto)
{
    return alto * maquetacion_pdf::puntos_por_mm * 0.8;
}

// One label with its top-left corner at (x, y). Its inside, clear of the margin, is split top to
// bottom: the number and the date, the name, the product, then the barcode under them.
void dibujar_etiqueta(EscritorPdf& pdf, const store::Registro& orden, const CodigoBarras& codigo,
                      const Disposicion& disposicion, double x, double y)
{
    const double izquierda = x + disposicion.margen;
    const double ancho = disposicion.ancho - 2 * disposicion.margen;
    const double alto = disposicion.alto - 2 * disposicion.margen;
    const double fila_numero = alto * 0.28;
    const double fila = alto * 0.16;
    double arriba = y + disposicion.margen;

    pdf.establecer_posicion(izquierda, arriba);
    pdf.establecer_fuente("Helvetica", "B", tamano_para(fila_numero));
    pdf.celda(ancho * 0.5, fila_numero, "#" + std::to_string(orden.id));
    pdf.establecer_fuente("Helvetica", "", tamano_para(fila));
    pdf.celda(ancho * 0.5, fila_numero, orden.fecha);
    arriba += fila_numero;

    pdf.establecer_posicion(izquierda, arriba);
    pdf.establecer_fuente("Helvetica", "B", tamano_para(fila));
    pdf.celda(ancho, fila, orden.nombre);
    arriba += fila;

    pdf.establecer_posicion(izquierda, arriba);
    pdf.establecer_fuente("Helvetica", "", tamano_para(fila));
    pdf.celda(ancho, fila, orden.producto);
    arriba += fila + 0.5;

    const double modulo = medir_modulo(codigo, ancho);
    const double inicio = izquierda + (ancho - codigo.modulos * modulo) / 2;
    const double alto_barras = y + disposicion.alto - disposicion.margen - arriba;
    for (const CodigoBarras::Barra& barra : codigo.barras)
        pdf.rectangulo_negro(inicio + barra.inicio * modulo, arriba, barra.ancho * modulo, alto_barras);
}

} // namespace

std::vector<unsigned char> componer_pdf_etiqueta(const store::Registro& orden, FormatoEtiqueta formato,
                                                 int copias)
{
    if (copias < 1)
        throw std::invalid_argument(fmt::format("copias de la etiqueta no válidas: {}", copias));
    const Disposicion disposicion = disponer(formato);
    const CodigoBarras codigo = codificar_code128(codigo_etiqueta(orden.id));

    // The labels' own margins keep the text off their edges; the page has none.
    EscritorPdf pdf(EscritorPdf::FormatoPagina{disposicion.ancho_pagina, disposicion.alto_pagina, 0});
    pdf.establecer_propiedades(fmt::format("Etiqueta {}", orden.id), "", "Bruvela");
    pdf.establecer_reduccion(reduccion_etiqueta);
    const int por_pagina = disposicion.columnas * disposicion.filas;
    for (int copia = 0; copia < copias; ++copia) {
        const int lugar = copia % por_pagina;
        if (lugar == 0)
            pdf.agregar_pagina();
        const double x = disposicion.izquierda +
                         (lugar % disposicion.columnas) * (disposicion.ancho + disposicion.separacion);
        const double y = disposicion.arriba + (lugar / disposicion.columnas) * disposicion.alto;
        dibujar_etiqueta(pdf, orden, codigo, disposicion, x, y);
    }
    return pdf.terminar();
}

std::string nombre_archivo_etiqueta(std::int64_t id)
{
    return fmt::format("etiqueta_{}.pdf", id);
}
