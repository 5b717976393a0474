#pragma once

#include "texto_pdf.h"

#include <cstddef>
#include <limits>
#include <map>
#include <string>
#include <string_view>
#include <vector>

// libharu's handle types, declared as hpdf.h declares them, so that only the writer's sources include it.
struct _HPDF_Dict_Rec;
struct _HPDF_FontDef_Rec;

class DocumentoHaru;

// The writer's fonts on one document: the standard ones in WinAnsi encoding, and, for a letter WinAnsi
// lacks, a TrueType fallback font (DejaVu Sans Mono for Courier) where that font has it. The fallback
// is read at the first letter it may have to show and embedded, only the glyphs used, at the first
// letter it shows, so only a document that prints such a letter carries it. Strings are UTF-8 and
// become letters as texto_pdf.h says.
//
// Widths are in thousandths of the size, as the fonts' metrics give them, measured on the converted
// bytes, the ones the font shows; the writer turns them into millimetres.
class FuentesPdf {
public:
    using Fuente = _HPDF_Dict_Rec*;

    // Past this many letters a text is cut with "…" whatever it measures: libharu's longest string,
    // less one. The narrowest glyph of the standard fonts (Times' quote, 180/1000 of the size) is wide
    // enough that fewer fit the widest line at any size above a tenth of a point: what lies past them
    // could never show.
    static constexpr std::size_t letras_medibles = 65534;

    // The font in use; the writer keeps it across a page's header.
    struct Eleccion {
        Fuente fuente = nullptr;
        const char* archivo_respaldo = nullptr; // none for a font without a fallback
        double tamano = 12.0;
    };

    // A run of letters in one font.
    struct Tramo {
        Fuente fuente;
        std::string bytes;
    };

    struct TextoMedido {
        std::vector<Letra> letras;
        std::vector<unsigned long> anchos; // each letter's
        unsigned long total = 0;
        // More letters followed than were asked for.
        bool recortado = false;
    };

    explicit FuentesPdf(DocumentoHaru& documento);
    FuentesPdf(const FuentesPdf&) = delete;
    FuentesPdf& operator=(const FuentesPdf&) = delete;

    // family "Courier", "Helvetica" or "Times"; style "", "B", "I" or "BI"; size in points.
    void elegir(std::string_view familia, std::string_view estilo, double tamano);
    const Eleccion& eleccion() const { return eleccion_; }
    void restablecer(const Eleccion& eleccion) { eleccion_ = eleccion; }
    bool hay_fuente() const { return eleccion_.fuente != nullptr; }
    double tamano() const { return eleccion_.tamano; }

    // The text's first `maximo` letters in the chosen font, each measured.
    TextoMedido medir_texto(std::string_view texto,
                            std::size_t maximo = std::numeric_limits<std::size_t>::max());
    // The "…" a cut text ends with, in the chosen font.
    unsigned long medir_suspensivos();
    // letras[desde, hasta), then "…" when `suspensivos`, as runs that each print in one font.
    std::vector<Tramo> formar_tramos(const std::vector<Letra>& letras, std::size_t desde, std::size_t hasta,
                                     bool suspensivos);
    // The chosen font's capitals' height.
    int leer_altura_mayusculas() const;

    // A text as the chosen font prints it, in UTF-8: each letter as the page shows it.
    std::string prever_texto(std::string_view texto);

private:
    // A TrueType font that stands in for a standard one, read at the first letter it may have to show.
    struct Respaldo {
        const char* nombre = nullptr; // libharu's; none when the file could not be read
        _HPDF_FontDef_Rec* definicion = nullptr;
        Fuente fuente = nullptr; // made at the first letter it shows: only then is it embedded
    };
    Respaldo* cargar_respaldo();
    bool tiene_en_respaldo(char32_t codigo);
    Fuente fuente_de(const Letra& letra);
    unsigned long medir(const Letra& letra);
    TextoSeparado separar(std::string_view texto, std::size_t maximo);

    DocumentoHaru& documento_;
    std::map<std::string, Respaldo> respaldos_; // by file
    Eleccion eleccion_;
};
