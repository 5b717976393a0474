#include "texto_pdf.h"

#include <QChar>
#include <QList>
#include <QString>

#include <algorithm>
#include <array>
#include <utility>

namespace {

constexpr char32_t reemplazo = 0xFFFD;
constexpr char desconocido = '?';

// The characters CP1252 puts in 0x80-0x9F, where Latin-1 has control codes.
constexpr std::array<std::pair<char32_t, unsigned char>, 27> extras_cp1252{{
    {0x20AC, 0x80}, {0x201A, 0x82}, {0x0192, 0x83}, {0x201E, 0x84}, {0x2026, 0x85}, {0x2020, 0x86},
    {0x2021, 0x87}, {0x02C6, 0x88}, {0x2030, 0x89}, {0x0160, 0x8A}, {0x2039, 0x8B}, {0x0152, 0x8C},
    {0x017D, 0x8E}, {0x2018, 0x91}, {0x2019, 0x92}, {0x201C, 0x93}, {0x201D, 0x94}, {0x2022, 0x95},
    {0x2013, 0x96}, {0x2014, 0x97}, {0x02DC, 0x98}, {0x2122, 0x99}, {0x0161, 0x9A}, {0x203A, 0x9B},
    {0x0153, 0x9C}, {0x017E, 0x9E}, {0x0178, 0x9F},
}};

// Letters and signs that no Unicode decomposition reduces to something CP1252 has, but whose
// plain form any reader recognises.
constexpr std::array<std::pair<char32_t, char>, 23> parecidos{{
    {0x0141, 'L'},  {0x0142, 'l'},  {0x0110, 'D'},  {0x0111, 'd'}, {0x0126, 'H'}, {0x0127, 'h'},
    {0x0166, 'T'},  {0x0167, 't'},  {0x0131, 'i'},  {0x0138, 'k'}, {0x014A, 'N'}, {0x014B, 'n'},
    {0x0180, 'b'},  {0x2010, '-'},  {0x2012, '-'},  {0x2015, '-'}, {0x2043, '-'}, {0x2212, '-'},
    {0x02BC, '\''}, {0x2032, '\''}, {0x201B, '\''}, {0x2033, '"'}, {0x201F, '"'},
}};

// Strict decoding: an overlong form, a surrogate or a cut sequence yields one replacement per byte.
std::u32string decodificar_utf8(std::string_view texto)
{
    std::u32string salida;
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto inicial = static_cast<unsigned char>(texto[i]);
        std::size_t largo = 0;
        char32_t codigo = 0;
        char32_t minimo = 0;
        if (inicial < 0x80) {
            largo = 1;
            codigo = inicial;
        } else if ((inicial & 0xE0) == 0xC0) {
            largo = 2;
            codigo = inicial & 0x1F;
            minimo = 0x80;
        } else if ((inicial & 0xF0) == 0xE0) {
            largo = 3;
            codigo = inicial & 0x0F;
            minimo = 0x800;
        } else if ((inicial & 0xF8) == 0xF0) {
            largo = 4;
            codigo = inicial & 0x07;
            minimo = 0x10000;
        }
        std::size_t leidos = largo == 0 ? 0 : 1;
        while (leidos < largo && i + leidos < texto.size() &&
               (static_cast<unsigned char>(texto[i + leidos]) & 0xC0) == 0x80) {
            codigo = (codigo << 6) | (static_cast<unsigned char>(texto[i + leidos]) & 0x3F);
            ++leidos;
        }
        const bool valido = largo != 0 && leidos == largo && codigo >= minimo && codigo <= 0x10FFFF &&
                            (codigo < 0xD800 || codigo > 0xDFFF);
        salida += valido ? codigo : reemplazo;
        i += valido ? largo : 1;
    }
    return salida;
}

bool es_invisible(char32_t codigo)
{
    // Combining marks left over, joiners, variation selectors, byte order marks: no glyph of their own.
    switch (QChar::category(codigo)) {
    case QChar::Mark_NonSpacing:
    case QChar::Mark_Enclosing:
    case QChar::Mark_SpacingCombining:
    case QChar::Other_Format:
        return true;
    default:
        return false;
    }
}

// The CP1252 byte for a character, or nothing.
bool byte_directo(char32_t codigo, std::string& salida)
{
    if (codigo == '\t' || codigo == '\n' || codigo == '\v' || codigo == '\f' || codigo == '\r') {
        // A value gets one line: a line break inside it reads as a space.
        salida += ' ';
        return true;
    }
    if ((codigo >= 0x20 && codigo < 0x7F) || (codigo >= 0xA0 && codigo <= 0xFF)) {
        salida += static_cast<char>(codigo);
        return true;
    }
    const auto extra = std::find_if(extras_cp1252.begin(), extras_cp1252.end(),
                                    [codigo](const auto& par) { return par.first == codigo; });
    if (extra != extras_cp1252.end()) {
        salida += static_cast<char>(extra->second);
        return true;
    }
    return false;
}

// The plain letter of one that no decomposition reduces, or nothing.
bool byte_parecido(char32_t codigo, std::string& salida)
{
    const auto parecido = std::find_if(parecidos.begin(), parecidos.end(),
                                       [codigo](const auto& par) { return par.first == codigo; });
    if (parecido == parecidos.end())
        return false;
    salida += parecido->second;
    return true;
}

// Arabic and Hebrew letters run right to left and change shape with their neighbours, which a line
// set letter after letter cannot show: they stay out of the fallback font.
bool se_escribe_de_izquierda_a_derecha(char32_t codigo)
{
    if (codigo == reemplazo)
        return false;
    switch (QChar::direction(codigo)) {
    case QChar::DirR:
    case QChar::DirAL:
    case QChar::DirRLE:
    case QChar::DirRLO:
    case QChar::DirRLI:
        return false;
    default:
        return true;
    }
}

// The CP1252 stand-in for a character neither font shows: its plain letters, or one "?".
std::string sustituir(char32_t codigo)
{
    std::string parecido;
    if (byte_parecido(codigo, parecido))
        return parecido;
    // The compatibility decomposition takes a letter to its base letter and marks ("ő" -> "o" + ˝),
    // a ligature to its letters, a wide or styled form to the plain one.
    const QString descompuesto = QString::fromUcs4(&codigo, 1).normalized(QString::NormalizationForm_KD);
    std::string partes;
    for (const char32_t parte : descompuesto.toUcs4())
        if (parte == codigo ||
            !(byte_directo(parte, partes) || byte_parecido(parte, partes) || es_invisible(parte)))
            return std::string(1, desconocido);
    // One unknown character is one "?", however many pieces it decomposes into.
    return partes.empty() ? std::string(1, desconocido) : partes;
}

} // namespace

std::string codificar_utf8(char32_t codigo)
{
    std::string salida;
    if (codigo < 0x80) {
        salida += static_cast<char>(codigo);
    } else if (codigo < 0x800) {
        salida += static_cast<char>(0xC0 | (codigo >> 6));
        salida += static_cast<char>(0x80 | (codigo & 0x3F));
    } else if (codigo < 0x10000) {
        salida += static_cast<char>(0xE0 | (codigo >> 12));
        salida += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
        salida += static_cast<char>(0x80 | (codigo & 0x3F));
    } else {
        salida += static_cast<char>(0xF0 | (codigo >> 18));
        salida += static_cast<char>(0x80 | ((codigo >> 12) & 0x3F));
        salida += static_cast<char>(0x80 | ((codigo >> 6) & 0x3F));
        salida += static_cast<char>(0x80 | (codigo & 0x3F));
    }
    return salida;
}

TextoSeparado separar_letras(std::string_view utf8, const std::function<bool(char32_t)>& en_respaldo,
                             std::size_t maximo)
{
    const std::u32string decodificado = decodificar_utf8(utf8);
    // Composed first, so that an "e" followed by a combining acute prints as the "é" CP1252 has.
    const QString compuesto =
        QString::fromUcs4(decodificado.data(), static_cast<qsizetype>(decodificado.size()))
            .normalized(QString::NormalizationForm_C);
    TextoSeparado texto;
    for (const char32_t codigo : compuesto.toUcs4()) {
        if (texto.letras.size() == maximo) {
            texto.recortado = true;
            break;
        }
        Letra letra;
        // A dash or a quote keeps Courier's own look-alike, which spares embedding a font for it.
        if (byte_directo(codigo, letra.bytes) ||
            (!QChar::isLetter(codigo) && byte_parecido(codigo, letra.bytes)))
            texto.letras.push_back(std::move(letra));
        else if (es_invisible(codigo))
            continue;
        else if (en_respaldo && se_escribe_de_izquierda_a_derecha(codigo) && en_respaldo(codigo))
            texto.letras.push_back({codificar_utf8(codigo), true});
        else
            texto.letras.push_back({sustituir(codigo), false});
    }
    return texto;
}

std::string convertir_a_cp1252(std::string_view utf8)
{
    std::string salida;
    salida.reserve(utf8.size());
    for (const Letra& letra : separar_letras(utf8, {}).letras)
        salida += letra.bytes;
    return salida;
}

std::string preparar_propiedad(std::string_view utf8)
{
    std::string salida;
    for (const char32_t codigo : decodificar_utf8(utf8))
        salida +=
            codigo == reemplazo || codigo > 0xFFFF ? std::string(1, desconocido) : codificar_utf8(codigo);
    return salida;
}

std::string leer_cp1252(std::string_view bytes)
{
    std::string salida;
    salida.reserve(bytes.size());
    for (const char byte : bytes) {
        const auto valor = static_cast<unsigned char>(byte);
        const auto extra = std::find_if(extras_cp1252.begin(), extras_cp1252.end(),
                                        [valor](const auto& par) { return par.second == valor; });
        salida += codificar_utf8(extra != extras_cp1252.end() ? extra->first : char32_t{valor});
    }
    return salida;
}
