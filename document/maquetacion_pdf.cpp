/*
 * Fits text that the fonts have already measured into a cell's room, on one line or wrapped over
 * several. Widths stay in whole thousandths of the font size, so one set of measures serves
 * whatever size is tried. ajustar_linea shrinks first and cuts last; partir_renglones keeps the
 * size and returns index ranges into the letters, copying no text.
 */
#include "maquetacion_pdf.h"

#include <algorithm>

namespace maquetacion_pdf {

namespace {

bool es_espacio(const Letra& letra)
{
    return letra.bytes == " ";
}

} // namespace

double convertir_a_mm(unsigned long milesimas, double tamano)
{
    return static_cast<double>(milesimas) * tamano / 1000.0 / puntos_por_mm;
}

unsigned long convertir_a_milesimas(double mm, double tamano)
{
    return static_cast<unsigned long>(std::max(mm, 0.0) * puntos_por_mm * 1000.0 / tamano);
}

Linea ajustar_linea(const FuentesPdf::TextoMedido& texto, unsigned long suspensivos, double tamano,
                    double reduccion, double espacio)
{
    const std::vector<Letra>& letras = texto.letras;
    const double ancho_natural = convertir_a_mm(texto.total, tamano);
    if (!texto.recortado && ancho_natural <= espacio)
        return {letras.size(), false, tamano};

    // At 12 points, a text 50 mm wide would need 9.6 to fit 40 mm; with a reduction of 0.9 it
    // stops at 10.8, still 45 mm wide, and goes on to be cut.
    const double reducido = std::max(tamano * espacio / ancho_natural, tamano * reduccion);
    if (!texto.recortado && convertir_a_mm(texto.total, reducido) <= espacio)
        return {letras.size(), false, reducido};

    // The widths of every start of the text: a width only grows with the length.
    std::vector<unsigned long> anchos(letras.size() + 1, 0);
    for (std::size_t i = 0; i < letras.size(); ++i)
        anchos[i + 1] = anchos[i] + texto.anchos[i];
    // The longest start that fits with its "…".
    std::size_t cabe = 0;
    while (cabe < letras.size() && convertir_a_mm(anchos[cabe + 1] + suspensivos, reducido) <= espacio)
        ++cabe;
    while (cabe > 0 && es_espacio(letras[cabe - 1]))
        --cabe;
    // When not even the "…" fits, no letter did either: the result is 0 letters and no "…".
    return {cabe, convertir_a_mm(anchos[cabe] + suspensivos, reducido) <= espacio, reducido};
}

std::vector<Renglon> partir_renglones(const std::vector<Letra>& letras,
                                      const std::vector<unsigned long>& anchos, unsigned long primero,
                                      unsigned long siguientes)
{
    std::vector<Renglon> renglones;
    std::size_t inicio = 0;
    while (inicio < letras.size()) {
        const unsigned long cabe = renglones.empty() ? primero : siguientes;
        std::size_t fin = inicio;
        unsigned long usado = 0;
        while (fin < letras.size() && usado + anchos[fin] <= cabe)
            usado += anchos[fin++];
        std::size_t corte = fin;
        if (fin < letras.size()) {
            // Starting at fin keeps a word whole when the space after it is the first letter left
            // out. With room for eight letters, "uno dos tres" breaks at 7, after "dos"; without
            // such a place the word is split at fin.
            for (std::size_t k = fin; k > inicio; --k)
                if (es_espacio(letras[k]) && !es_espacio(letras[k - 1])) {
                    corte = k;
                    break;
                }
            // A letter wider than the whole line still gets a line of its own.
            corte = std::max(corte, inicio + 1);
        }
        std::size_t hasta = corte;
        while (hasta > inicio && es_espacio(letras[hasta - 1]))
            --hasta;
        renglones.push_back({inicio, hasta});
        inicio = corte;
        while (inicio < letras.size() && es_espacio(letras[inicio]))
            ++inicio;
    }
    return renglones;
}

} // namespace maquetacion_pdf
