#include "fuentes_pdf.h"

#include "documento_haru.h"

#include <fmt/format.h>
#include <hpdf.h>
#include <hpdf_fontdef.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <iostream>
#include <stdexcept>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

// The header cannot see libharu's constant and spells the number out; the build stops here if the
// library's limit is not 65,535.
static_assert(FuentesPdf::letras_medibles == HPDF_LIMIT_MAX_STRING_LEN - 1);

namespace {

const Letra puntos_suspensivos{"\x85", false}; // "…" in CP1252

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

FuentesPdf::FuentesPdf(DocumentoHaru& documento) : documento_(documento) {}

// Family and style must match a row exactly: "IB" or "courier" is refused. An unknown font or a
// bad size throws before the current choice is touched.
void FuentesPdf::elegir(std::string_view familia, std::string_view estilo, double tamano)
{
    const auto elegida =
        std::find_if(fuentes_estandar.begin(), fuentes_estandar.end(), [&](const auto& fuente) {
            return fuente.familia == familia && fuente.estilo == estilo;
        });
    if (elegida == fuentes_estandar.end())
        throw std::invalid_argument(fmt::format("fuente desconocida: {} {}", familia, estilo));
    // Written as a negation so that NaN, for which `tamano > 0` is false, is refused too.
    if (!(tamano > 0))
        throw std::invalid_argument(fmt::format("tamaño de fuente no válido: {}", tamano));
    // Not embedded: every PDF reader has the standard fonts.
    eleccion_.fuente = HPDF_GetFont(documento_.manejador(), elegida->nombre, "WinAnsiEncoding");
    documento_.comprobar("HPDF_GetFont");
    eleccion_.archivo_respaldo = elegida->respaldo;
    eleccion_.tamano = tamano;
}

FuentesPdf::Respaldo* FuentesPdf::cargar_respaldo()
{
    if (eleccion_.archivo_respaldo == nullptr)
        return nullptr;
    const auto [posicion, nuevo] = respaldos_.try_emplace(eleccion_.archivo_respaldo);
    Respaldo& respaldo = posicion->second;
    if (nuevo) {
        const fs::path archivo = fs::path(BRUVELA_FUENTES_RESPALDO) / eleccion_.archivo_respaldo;
        std::error_code error;
        // The order prints all the same, those letters as "?"; the reason goes to standard error.
        if (fs::is_regular_file(archivo, error)) {
            respaldo.nombre =
                HPDF_LoadTTFontFromFile(documento_.manejador(), archivo.string().c_str(), HPDF_TRUE);
            try {
                documento_.comprobar("HPDF_LoadTTFontFromFile");
                respaldo.definicion = HPDF_GetFontDef(documento_.manejador(), respaldo.nombre);
                documento_.comprobar("HPDF_GetFontDef");
            } catch (const std::exception& fallo) {
                // The name may be set by now without a usable definition; emptying the entry makes
                // it count as no fallback from here on.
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

// Answers separar_letras() for a code point. Glyph 0 is TrueType's missing glyph, so another index
// means the font has the letter. The range test must come before the cast to 16 bits, which would
// turn U+1F600 into U+F600.
bool FuentesPdf::tiene_en_respaldo(char32_t codigo)
{
    // libharu's TrueType fonts reach no further than the Basic Multilingual Plane.
    if (codigo > 0xFFFF)
        return false;
    const Respaldo* respaldo = cargar_respaldo();
    return respaldo != nullptr &&
           HPDF_TTFontDef_GetGlyphid(respaldo->definicion, static_cast<HPDF_UINT16>(codigo)) != 0;
}

FuentesPdf::Fuente FuentesPdf::fuente_de(const Letra& letra)
{
    if (!letra.respaldo)
        return eleccion_.fuente;
    Respaldo* respaldo = cargar_respaldo();
    if (respaldo == nullptr)
        throw std::logic_error("una letra de la fuente de respaldo sin fuente de respaldo");
    if (respaldo->fuente == nullptr) {
        respaldo->fuente = HPDF_GetFont(documento_.manejador(), respaldo->nombre, "UTF-8");
        documento_.comprobar("HPDF_GetFont (respaldo)");
    }
    return respaldo->fuente;
}

unsigned long FuentesPdf::medir(const Letra& letra)
{
    const HPDF_TextWidth medida =
        HPDF_Font_TextWidth(fuente_de(letra), reinterpret_cast<const HPDF_BYTE*>(letra.bytes.data()),
                            static_cast<HPDF_UINT>(letra.bytes.size()));
    documento_.comprobar("HPDF_Font_TextWidth");
    return medida.width;
}

TextoSeparado FuentesPdf::separar(std::string_view texto, std::size_t maximo)
{
    return separar_letras(
        texto, [this](char32_t codigo) { return tiene_en_respaldo(codigo); }, maximo);
}

// anchos[i] is the width of letras[i]; emplace_back returns the width it stored, so one pass fills
// the list and the total. The total leaves out the "…" even when `recortado` is set.
FuentesPdf::TextoMedido FuentesPdf::medir_texto(std::string_view texto, std::size_t maximo)
{
    TextoSeparado separado = separar(texto, maximo);
    TextoMedido medido{std::move(separado.letras), {}, 0, separado.recortado};
    medido.anchos.reserve(medido.letras.size());
    for (const Letra& letra : medido.letras)
        medido.total += medido.anchos.emplace_back(medir(letra));
    return medido;
}

unsigned long FuentesPdf::medir_suspensivos()
{
    return medir(puntos_suspensivos);
}

std::vector<FuentesPdf::Tramo> FuentesPdf::formar_tramos(const std::vector<Letra>& letras, std::size_t desde,
                                                         std::size_t hasta, bool suspensivos)
{
    std::vector<Tramo> tramos;
    const auto agregar = [&](const Letra& letra) {
        Fuente fuente = fuente_de(letra);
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

int FuentesPdf::leer_altura_mayusculas() const
{
    return HPDF_Font_GetCapHeight(eleccion_.fuente);
}

// Fallback letters hold UTF-8 already and are copied; the others hold CP1252 and are converted
// back, so the result shows what the conversion made of the text.
std::string FuentesPdf::prever_texto(std::string_view texto)
{
    std::string previsto;
    for (const Letra& letra : separar(texto, std::numeric_limits<std::size_t>::max()).letras)
        previsto += letra.respaldo ? letra.bytes : leer_cp1252(letra.bytes);
    return previsto;
}
