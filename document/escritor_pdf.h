#pragma once

#include "documento_haru.h"
#include "fuentes_pdf.h"

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// libharu's handle type, declared as hpdf.h declares it, so that only the writer's sources include it.
struct _HPDF_Dict_Rec;

// A small writer over libharu for a portrait document measured in millimetres from the page's
// top-left corner: A4 with 10 mm margins left, top and right unless a FormatoPagina says otherwise
// (a label's page is its own size). The text goes through the standard
// fonts in WinAnsi encoding; strings are UTF-8 and are converted on the way in. A letter WinAnsi lacks
// prints, at the same size and on the same baseline, in a TrueType fallback font (DejaVu Sans Mono for
// Courier) where that font has it: the font is embedded, only the glyphs used, and only in a document
// that prints such a letter. Anything else prints as texto_pdf.h says. The fonts are a FuentesPdf's
// (fuentes_pdf.h); how a measured text fits its room is maquetacion_pdf.h's.
//
// Every libharu failure becomes a Fallo (a std::runtime_error), thrown right after the call that
// failed and naming libharu's error code (see documento_haru.h). A logo that is missing, unreadable
// or not a usable JPEG fails with Causa::imagen. The writer only composes: the finished document comes
// out as bytes, and whoever wants it on disk writes it. Text widths are measured on the converted
// bytes, the ones the font shows.
//
// A cell's text is one line, never wrapped. It may run past its own cell when nothing follows on
// the same row (line != 0), up to the right margin; a cell followed by another (line 0) keeps its
// text inside itself, so that it never runs under the next one. A text wider than that room is set
// at a smaller size, down to half the chosen size; a text wider still is cut with "…" where the
// room ends. So nothing ever runs off the page, and what prints stays readable. A text of any length
// prints: only its start, far more than any line holds, is ever measured. A text that must print
// whole, however long, goes in a celda_ajustada, which wraps it instead.
class EscritorPdf {
public:
    // The A4 sheet's, the default page.
    static constexpr double ancho_pagina = 210.0;
    static constexpr double alto_pagina = 297.0;
    static constexpr double margen = 10.0;

    // Every page of a document has this size; the margin stands left, top and right.
    struct FormatoPagina {
        double ancho = ancho_pagina;
        double alto = alto_pagina;
        double margen = EscritorPdf::margen;
    };
    // Space between a cell's edge and its text.
    static constexpr double relleno_celda = 1.0;
    // The smallest share of the chosen size a too wide text is set at.
    static constexpr double reduccion_minima = 0.5;

    EscritorPdf();
    explicit EscritorPdf(FormatoPagina formato);
    virtual ~EscritorPdf();
    EscritorPdf(const EscritorPdf&) = delete;
    EscritorPdf& operator=(const EscritorPdf&) = delete;

    // Closes the open page (its footer runs), opens a new one at the margins' corner and runs its
    // header. The font and fill colour in use before come back afterwards, so a body that runs onto
    // a new page keeps its own.
    void agregar_pagina();

    // family "Courier", "Helvetica" or "Times"; style "", "B", "I" or "BI"; size in points.
    void establecer_fuente(std::string_view familia, std::string_view estilo, double tamano);
    void establecer_color_relleno(int rojo, int verde, int azul);

    // The document's properties a viewer shows; the creation date is now, in local time.
    void establecer_propiedades(std::string_view titulo, std::string_view autor, std::string_view creador);

    // A box at the current position: width 0 reaches the right margin; border 1 draws its frame;
    // line 0 leaves the position at the box's right edge, line 1 at the left margin one box lower;
    // alignment "" or "L" (left, after the padding) or "C" (centred); fill paints it with the fill
    // colour. The text is centred vertically.
    void celda(double ancho, double alto, std::string_view texto = {}, int borde = 0, int linea = 0,
               std::string_view alineacion = {}, bool relleno = false);
    void salto_linea(double alto);

    // A box as celda draws it at the end of a row (line 1, left alignment), for a text that must
    // print whole: one that fits its line at the chosen size prints exactly as celda prints it. A
    // wider one wraps at the chosen size onto as many lines of height `alto` as it needs, breaking at
    // a space where it can and inside a word only when the word alone is wider than the line; lines
    // after the first start `sangria` further right. Its box reaches the right margin, as its lines
    // do, and grows with them. A line that would end past the lower limit goes to a new page, where
    // the box goes on. Nothing is set smaller and nothing is left out.
    void celda_ajustada(double ancho, double alto, std::string_view texto, bool relleno = false,
                        double sangria = 0);

    // The width of a text at the chosen font and size, in millimetres.
    double ancho_texto(std::string_view texto);

    // The smallest share of the chosen size a too wide cell's text is set at before it is cut (a label
    // cuts sooner than a sheet, to stay readable); reduccion_minima unless set.
    void establecer_reduccion(double reduccion);

    // A celda_ajustada's line never ends closer than this to the page's bottom edge.
    void establecer_limite_inferior(double distancia);

    // A JPEG file drawn at (x, y), its height in proportion to its own; the position does not move.
    void imagen(const std::filesystem::path& archivo, double x, double y, double ancho);

    // A distance from the top, or from the bottom when negative; x goes back to the left margin.
    void establecer_y(double distancia);
    // The next cell's top-left corner.
    void establecer_posicion(double x, double y);

    // A black box, filled, without a frame: a barcode's bar.
    void rectangulo_negro(double x, double y, double ancho, double alto);
    // A thin dashed line across, from x1 to x2 at height y: where a sheet is cut.
    void linea_discontinua(double x1, double x2, double y);

    const FormatoPagina& formato() const { return formato_; }

    // A text as the chosen font prints it, in UTF-8: each letter as the page shows it (see texto_pdf.h),
    // so that a screen can show what will print.
    std::string prever_texto(std::string_view texto);

    double x() const { return x_; }
    double y() const { return y_; }
    int numero_pagina() const { return paginas_; }

    // Runs the last page's footer and gives the whole document's bytes; nothing is written anywhere.
    std::vector<unsigned char> terminar();

protected:
    virtual void header() {}
    virtual void footer() {}

private:
    using Manejador = _HPDF_Dict_Rec*; // a page or an image
    double limite_derecho() const { return formato_.ancho - formato_.margen; }

    Manejador pagina_abierta(std::string_view operacion) const;
    void cerrar_pagina();

    struct TextoColocado {
        std::vector<FuentesPdf::Tramo> tramos;
        double tamano;
        double inicio;
    };
    TextoColocado colocar_texto(std::string_view texto, double ancho, int linea, std::string_view alineacion);
    void dibujar_caja(double x, double y, double ancho, double alto, int borde, bool relleno);
    double mitad_mayusculas(double tamano) const;
    void escribir_texto(double x, double linea_base, double tamano,
                        const std::vector<FuentesPdf::Tramo>& tramos);
    Manejador cargar_imagen(const std::filesystem::path& archivo);

    FormatoPagina formato_;
    DocumentoHaru documento_;
    FuentesPdf fuentes_{documento_};
    Manejador pagina_ = nullptr;
    std::map<std::filesystem::path, Manejador> imagenes_;
    struct Color {
        double rojo = 0.0, verde = 0.0, azul = 0.0;
    };
    Color color_relleno_;
    double x_ = formato_.margen;
    double y_ = formato_.margen;
    double limite_inferior_ = formato_.margen;
    double reduccion_ = reduccion_minima;
    int paginas_ = 0;
    bool pie_pendiente_ = false;
};
