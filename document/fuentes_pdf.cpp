// The writer's text: its fonts and their fallback, and how a cell's text is measured, fitted and drawn.
#include "escritor_pdf.h"

#include "texto_pdf.h"

#include <fmt/format.h>
#include <hpdf.h>
#include <hpdf_fontdef.h>

#include <algorithm>
#include <array>
#include <iostream>
#include <stdexcept>
#include <system_error>

namespace fs = std::filesystem;

namespace {

const Letra puntos_suspensivos{"\x85", false}; // "…" in CP1252
// Past this many letters a text is cut with "…" whatever it measures. The narrowest glyph of the
// standard fonts (Times' quote, 180/1000 of the size) is wide enough that fewer fit the widest line at
// any size above a tenth of a point: what lies past them could never show.
constexpr std::size_t letras_medibles = HPDF_LIMIT_MAX_STRING_LEN - 1;

struct FuenteEstandar {
    std::string_view familia;
    std::string_view estilo;
    const char* nombre;
    // In BRUVELA_FUENTES_RESPALDO. fonts-dejavu-core has no oblique Sans Mono; the upright one stands
    // in, since only a letter Courier lacks ever prints in it.
    const char* respaldo;
};

constexpr std::array<FuenteEstandar, 12> fuentes_estandar{{
    {"Courier", "", "Courier", "DejaVuSansMono.ttf"},
    {"Courier", "B", "Courier-Bold", "DejaVuSansMono-Bold.ttf"},
    {"Courier", "I", "Courier-Oblique", "DejaVuSansMono.ttf"},
    {"Courier", "BI", "Courier-BoldOblique", "DejaVuSansMono-Bold.ttf"},
    {"Helvetica", "", "Helvetica", nullptr},
    {"Helvetica", "B", "Helvetica-Bold", nullptr},
    {"Helvetica", "I", "Helvetica-Oblique", nullptr},
    {"Helvetica", "BI", "Helvetica-BoldOblique", nullptr},
    {"Times", "", "Times-Roman", nullptr},
    {"Times", "B", "Times-Bold", nullptr},
    {"Times", "I", "Times-Italic", nullptr},
    {"Times", "BI", "Times-BoldItalic", nullptr},
}};

} // namespace

void EscritorPdf::establecer_fuente(std::string_view familia, std::string_view estilo, double tamano)
{
    const auto elegida =
        std::find_if(fuentes_estandar.begin(), fuentes_estandar.end(), [&](const auto& fuente) {
            return fuente.familia == familia && fuente.estilo == estilo;
        });
    if (elegida == fuentes_estandar.end())
        throw std::invalid_argument(fmt::format("fuente desconocida: {} {}", familia, estilo));
    if (!(tamano > 0))
        throw std::invalid_argument(fmt::format("tamaño de fuente no válido: {}", tamano));
    // Not embedded: every PDF reader has the standard fonts.
    estilo_.fuente = HPDF_GetFont(documento_.get(), elegida->nombre, "WinAnsiEncoding");
    comprobar("HPDF_GetFont");
    estilo_.archivo_respaldo = elegida->respaldo;
    estilo_.tamano = tamano;
}

EscritorPdf::Respaldo* EscritorPdf::cargar_respaldo()
{
    if (estilo_.archivo_respaldo == nullptr)
        return nullptr;
    const auto [posicion, nuevo] = respaldos_.try_emplace(estilo_.archivo_respaldo);
    Respaldo& respaldo = posicion->second;
    if (nuevo) {
        const fs::path archivo = fs::path(BRUVELA_FUENTES_RESPALDO) / estilo_.archivo_respaldo;
        std::error_code error;
        // The order prints all the same, those letters as "?"; the reason goes to standard error.
        if (fs::is_regular_file(archivo, error)) {
            respaldo.nombre = HPDF_LoadTTFontFromFile(documento_.get(), archivo.string().c_str(), HPDF_TRUE);
            try {
                comprobar("HPDF_LoadTTFontFromFile");
                respaldo.definicion = HPDF_GetFontDef(documento_.get(), respaldo.nombre);
                comprobar("HPDF_GetFontDef");
            } catch (const std::exception& fallo) {
                respaldo = {};
                std::cerr << "bruvela: la fuente " << archivo.string() << " no se pudo leer: " << fallo.what()
                          << std::endl;
            }
        } else {
            std::cerr << "bruvela: falta la fuente " << archivo.string()
                      << ": las letras que Courier no tiene salen como \"?\"" << std::endl;
        }
    }
    return respaldo.definicion != nullptr ? &respaldo : nullptr;
}

bool EscritorPdf::tiene_en_respaldo(char32_t codigo)
{
    // libharu's TrueType fonts reach no further than the Basic Multilingual Plane.
    if (codigo > 0xFFFF)
        return false;
    const Respaldo* respaldo = cargar_respaldo();
    return respaldo != nullptr &&
           HPDF_TTFontDef_GetGlyphid(respaldo->definicion, static_cast<HPDF_UINT16>(codigo)) != 0;
}

EscritorPdf::Manejador EscritorPdf::fuente_de(const Letra& letra)
{
    if (!letra.respaldo)
        return estilo_.fuente;
    Respaldo* respaldo = cargar_respaldo();
    if (respaldo == nullptr)
        throw std::logic_error("una letra de la fuente de respaldo sin fuente de respaldo");
    if (respaldo->fuente == nullptr) {
        respaldo->fuente = HPDF_GetFont(documento_.get(), respaldo->nombre, "UTF-8");
        comprobar("HPDF_GetFont (respaldo)");
    }
    return respaldo->fuente;
}

unsigned long EscritorPdf::medir(const Letra& letra)
{
    const HPDF_TextWidth medida =
        HPDF_Font_TextWidth(fuente_de(letra), reinterpret_cast<const HPDF_BYTE*>(letra.bytes.data()),
                            static_cast<HPDF_UINT>(letra.bytes.size()));
    comprobar("HPDF_Font_TextWidth");
    return medida.width;
}

std::vector<EscritorPdf::Tramo> EscritorPdf::formar_tramos(const std::vector<Letra>& letras,
                                                           std::size_t desde, std::size_t hasta,
                                                           bool suspensivos)
{
    std::vector<Tramo> tramos;
    const auto agregar = [&](const Letra& letra) {
        Manejador fuente = fuente_de(letra);
        if (tramos.empty() || tramos.back().fuente != fuente)
            tramos.push_back({fuente, {}});
        tramos.back().bytes += letra.bytes;
    };
    for (std::size_t i = desde; i < hasta; ++i)
        agregar(letras[i]);
    if (suspensivos)
        agregar(puntos_suspensivos);
    return tramos;
}

EscritorPdf::TextoColocado EscritorPdf::colocar_texto(std::string_view texto, double ancho, int linea,
                                                      std::string_view alineacion)
{
    const TextoSeparado separado = separar_letras(
        texto, [this](char32_t codigo) { return tiene_en_respaldo(codigo); }, letras_medibles);
    const std::vector<Letra>& letras = separado.letras;
    // A text cut here is cut with "…" below, whatever it measures.
    const bool recortado = separado.recortado;

    // The widths, in thousandths of the size, of every start of the text: a width only grows with
    // the length.
    std::vector<unsigned long> anchos(letras.size() + 1, 0);
    for (std::size_t i = 0; i < letras.size(); ++i)
        anchos[i + 1] = anchos[i] + medir(letras[i]);
    const auto en_mm = [](unsigned long milesimas, double tamano) {
        return static_cast<double>(milesimas) * tamano / 1000.0 / puntos_por_mm;
    };
    const auto entero = [&](double tamano, double inicio) {
        return TextoColocado{formar_tramos(letras, 0, letras.size(), false), tamano, inicio};
    };

    const double ancho_natural = en_mm(anchos.back(), estilo_.tamano);
    if (!recortado && alineacion == "C" && ancho_natural + 2 * relleno_celda <= ancho)
        return entero(estilo_.tamano, x_ + (ancho - ancho_natural) / 2);

    const double inicio = x_ + relleno_celda;
    // The next cell on the row has its own padding, so a text may reach this cell's edge; the last
    // one on a row keeps the padding before the margin.
    const double fin = linea == 0 ? std::min(x_ + ancho, limite_derecho) : limite_derecho - relleno_celda;
    const double espacio = fin - inicio;
    if (!recortado && ancho_natural <= espacio)
        return entero(estilo_.tamano, inicio);

    const double tamano =
        std::max(estilo_.tamano * espacio / ancho_natural, estilo_.tamano * reduccion_minima);
    if (!recortado && en_mm(anchos.back(), tamano) <= espacio)
        return entero(tamano, inicio);

    // The longest start that fits with its "…".
    const unsigned long suspensivos = medir(puntos_suspensivos);
    std::size_t cabe = 0;
    while (cabe < letras.size() && en_mm(anchos[cabe + 1] + suspensivos, tamano) <= espacio)
        ++cabe;
    while (cabe > 0 && letras[cabe - 1].bytes == " ")
        --cabe;
    const bool con_suspensivos = en_mm(anchos[cabe] + suspensivos, tamano) <= espacio;
    return {formar_tramos(letras, 0, cabe, con_suspensivos), tamano, inicio};
}

std::vector<Letra> EscritorPdf::separar(std::string_view texto)
{
    return separar_letras(texto, [this](char32_t codigo) { return tiene_en_respaldo(codigo); }).letras;
}

double EscritorPdf::mitad_mayusculas(double tamano) const
{
    // Capitals centred on the box's middle line, which is what the eye reads as centred; a fallback
    // font's letters stand on the same baseline.
    return HPDF_Font_GetCapHeight(estilo_.fuente) * tamano / 2000.0 / puntos_por_mm;
}

double EscritorPdf::ancho_texto(std::string_view texto)
{
    if (estilo_.fuente == nullptr)
        throw std::logic_error("ancho_texto: no se eligió ninguna fuente");
    unsigned long milesimas = 0;
    for (const Letra& letra : separar(texto))
        milesimas += medir(letra);
    return static_cast<double>(milesimas) * estilo_.tamano / 1000.0 / puntos_por_mm;
}

namespace {

bool es_espacio(const Letra& letra)
{
    return letra.bytes == " ";
}

struct Renglon {
    std::size_t desde;
    std::size_t hasta;
};

// Greedy lines: each takes as many letters as fit, then gives back the word it would cut, unless that
// word alone fills the line. The spaces where a line breaks print on neither line.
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

} // namespace

void EscritorPdf::celda_ajustada(double ancho, double alto, std::string_view texto, bool relleno,
                                 double sangria)
{
    pagina_abierta("celda_ajustada");
    if (!(alto > 0) || ancho < 0 || sangria < 0)
        throw std::invalid_argument(
            fmt::format("celda ajustada no válida: ancho {}, alto {}, sangría {}", ancho, alto, sangria));
    if (!texto.empty() && estilo_.fuente == nullptr)
        throw std::logic_error("celda_ajustada: no se eligió ninguna fuente");
    const double limite = alto_pagina - limite_inferior_;
    // Whether so many more lines fit on this page; a page just begun takes at least one, however tall.
    bool pagina_nueva = false;
    const auto caben = [&](std::size_t renglones) {
        return y_ + static_cast<double>(renglones) * alto <= limite || (pagina_nueva && renglones == 1);
    };

    const std::vector<Letra> letras = separar(texto);
    std::vector<unsigned long> anchos;
    anchos.reserve(letras.size());
    unsigned long total = 0;
    for (const Letra& letra : letras)
        total += anchos.emplace_back(medir(letra));
    // Measured as celda measures it, so that a text that fits is set by celda itself, byte for byte.
    const double inicio = x_ + relleno_celda;
    const double espacio = limite_derecho - relleno_celda - inicio;
    const double ancho_natural = static_cast<double>(total) * estilo_.tamano / 1000.0 / puntos_por_mm;
    if ((letras.size() <= letras_medibles && ancho_natural <= espacio) || !(espacio > 0)) {
        if (!caben(1))
            agregar_pagina();
        celda(ancho, alto, texto, 0, 1, "", relleno);
        return;
    }

    const auto en_milesimas = [&](double mm) {
        return static_cast<unsigned long>(std::max(mm, 0.0) * puntos_por_mm * 1000.0 / estilo_.tamano);
    };
    sangria = std::min(sangria, espacio / 2);
    const std::vector<Renglon> renglones =
        partir_renglones(letras, anchos, en_milesimas(espacio), en_milesimas(espacio - sangria));

    const double izquierda = x_;
    const double ancho_caja = limite_derecho - izquierda;
    const double tamano = estilo_.tamano;
    std::size_t hechos = 0;
    while (hechos < renglones.size()) {
        std::size_t en_pagina = 0;
        while (hechos + en_pagina < renglones.size() && caben(en_pagina + 1))
            ++en_pagina;
        if (en_pagina == 0) {
            agregar_pagina();
            pagina_nueva = true;
            continue;
        }
        pagina_nueva = false;
        // One box per page, under the lines it holds there.
        dibujar_caja(izquierda, y_, ancho_caja, static_cast<double>(en_pagina) * alto, 0, relleno);
        for (std::size_t i = hechos; i < hechos + en_pagina; ++i) {
            const Renglon& renglon = renglones[i];
            if (renglon.hasta > renglon.desde)
                escribir_texto(inicio + (i == 0 ? 0 : sangria), y_ + alto / 2 + mitad_mayusculas(tamano),
                               tamano, formar_tramos(letras, renglon.desde, renglon.hasta, false));
            y_ += alto;
        }
        hechos += en_pagina;
    }
    x_ = margen;
}

void EscritorPdf::escribir_texto(double x, double linea_base, double tamano, const std::vector<Tramo>& tramos)
{
    HPDF_Page_SetRGBFill(pagina_, 0, 0, 0);
    HPDF_Page_BeginText(pagina_);
    HPDF_Page_MoveTextPos(pagina_, static_cast<HPDF_REAL>(x * puntos_por_mm),
                          static_cast<HPDF_REAL>((alto_pagina - linea_base) * puntos_por_mm));
    // Each run goes on where the one before ended.
    for (const Tramo& tramo : tramos) {
        HPDF_Page_SetFontAndSize(pagina_, tramo.fuente, static_cast<HPDF_REAL>(tamano));
        HPDF_Page_ShowText(pagina_, tramo.bytes.c_str());
    }
    HPDF_Page_EndText(pagina_);
    comprobar("HPDF_Page_ShowText");
}

std::string EscritorPdf::prever_texto(std::string_view texto)
{
    std::string previsto;
    for (const Letra& letra :
         separar_letras(texto, [this](char32_t codigo) { return tiene_en_respaldo(codigo); }).letras)
        previsto += letra.respaldo ? letra.bytes : leer_cp1252(letra.bytes);
    return previsto;
}
