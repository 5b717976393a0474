/*
 * Builds a ticket copy as a flat list of pieces, each one printed line or the QR code, in the
 * order they leave the printer. componer_copia sends its text through agregar_texto, which wraps
 * it with partir_en_columnas and gives every resulting line the same style. The wrapping borrows
 * the PDF layout's line breaker, with widths counted in letters instead of millimetres. Nothing is
 * drawn here: a piece carries only its text and style flags.
 */
#include "imprenta/contenido_ticket.h"

#include "imprenta/codigo_etiqueta.h"
#include "imprenta/paginas_codigos.h"

#include "document/detalles_impresos.h"
#include "document/maquetacion_pdf.h"
#include "document/texto_pdf.h"
#include "store/columnas.h"
#include "store/numeros.h"

#include <fmt/format.h>

#include <algorithm>

namespace {

// A double-width style wraps at half the columns, so at 42 columns the title breaks after 21
// letters at most. dibujar_piezas halves the count the same way when it picks the font, and the
// two must stay in step or a title no longer fits the paper.
void agregar_texto(std::vector<PiezaTicket>& piezas, std::string_view texto, int columnas,
                   PiezaTicket estilo = {})
{
    for (std::string& linea : partir_en_columnas(texto, estilo.doble ? columnas / 2 : columnas)) {
        // Each line starts from a fresh copy of the style; whatever text the style held is
        // replaced.
        PiezaTicket pieza = estilo;
        pieza.texto = std::move(linea);
        piezas.push_back(std::move(pieza));
    }
}

void agregar_blanco(std::vector<PiezaTicket>& piezas)
{
    piezas.push_back({});
}

} // namespace

std::vector<std::string> partir_en_columnas(std::string_view utf8, int columnas)
{
    const std::u32string letras = separar_letras_ticket(utf8);
    std::vector<Letra> separadas;
    separadas.reserve(letras.size());
    for (const char32_t letra : letras)
        separadas.push_back({codificar_utf8(letra)});
    // Every letter is one unit wide, so a width passed to the breaker is a number of columns.
    const std::vector<unsigned long> anchos(separadas.size(), 1);
    // Raised to 1 before the cast, since a negative count would turn into a huge unsigned width. A
    // double-width text on a one-column ticket gets here with 0.
    const auto ancho = static_cast<unsigned long>(std::max(columnas, 1));
    std::vector<std::string> lineas;
    for (const auto& renglon : maquetacion_pdf::partir_renglones(separadas, anchos, ancho, ancho)) {
        // A line is the half-open range [desde, hasta) of letters, not bytes, so a multi-byte
        // letter is never cut in two.
        std::string linea;
        for (std::size_t i = renglon.desde; i < renglon.hasta; ++i)
            linea += separadas[i].bytes;
        lineas.push_back(std::move(linea));
    }
    // Callers can count on at least one line: an empty value still takes up its row under its
    // label.
    if (lineas.empty())
        lineas.emplace_back();
    return lineas;
}

std::vector<PiezaTicket> componer_copia(const store::Registro& orden, const DatosTaller& taller,
                                        const store::DetallesGuardados* detalles,
                                        std::optional<int> dias_garantia_taller, int columnas,
                                        CopiaTicket copia)
{
    std::vector<PiezaTicket> piezas;
    PiezaTicket titulo;
    titulo.negrita = titulo.doble = titulo.centrada = true;
    agregar_texto(piezas, taller.nombre, columnas, titulo);
    PiezaTicket centrada;
    centrada.centrada = true;
    // Lines that are empty or only spaces are dropped here, as agregar_texto would print them as
    // blank rows.
    for (const std::string& linea : taller.lineas)
        if (linea.find_first_not_of(' ') != std::string::npos)
            agregar_texto(piezas, linea, columnas, centrada);
    agregar_blanco(piezas);

    PiezaTicket negrita;
    negrita.negrita = true;
    agregar_texto(piezas, fmt::format("Numero de Orden: #{}", orden.id), columnas, negrita);
    agregar_texto(piezas, "Fecha recibido: " + orden.fecha, columnas);
    agregar_blanco(piezas);
    for (const store::Columna& columna : store::columnas) {
        if (!columna.etiqueta_impresa)
            continue;
        agregar_texto(piezas, columna.etiqueta_impresa, columnas, negrita);
        agregar_texto(piezas, orden.*columna.texto, columnas);
    }
    // Null when the order has no details to print; the separating blank is then left out too.
    if (detalles) {
        const std::vector<DetalleImpreso> impresos = detalles_impresos(*detalles, dias_garantia_taller);
        if (!impresos.empty())
            agregar_blanco(piezas);
        for (const DetalleImpreso& impreso : impresos)
            agregar_texto(piezas, impreso.etiqueta + " " + impreso.valor, columnas);
    }
    agregar_blanco(piezas);
    agregar_texto(piezas, "Monto a Pagar: $" + store::texto_monto(orden.monto), columnas, negrita);
    agregar_blanco(piezas);

    if (!taller.condiciones.empty())
        agregar_texto(piezas, "Condiciones:", columnas, negrita);
    // Numbered from 1: the first condition prints as "1.- ...".
    for (std::size_t i = 0; i < taller.condiciones.size(); ++i)
        agregar_texto(piezas, fmt::format("{}.- {}", i + 1, taller.condiciones[i]), columnas);
    agregar_blanco(piezas);

    // Pushed directly, because wrapping would split the code's data over several pieces.
    piezas.push_back({PiezaTicket::Tipo::qr, codigo_etiqueta(orden.id)});
    agregar_texto(piezas, copia == CopiaTicket::cliente ? "Copia del cliente" : "Copia del taller", columnas,
                  centrada);
    if (copia == CopiaTicket::taller) {
        agregar_blanco(piezas);
        agregar_blanco(piezas);
        // "Firma: " takes 7 letters, so at 42 columns 35 underscores fill the line exactly. The
        // floor of 4 also keeps the count from going negative on very narrow tickets.
        const int raya = std::max(columnas - 7, 4);
        agregar_texto(piezas, "Firma: " + std::string(static_cast<std::size_t>(raya), '_'), columnas);
    }
    return piezas;
}
