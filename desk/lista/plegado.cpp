#include "desk/lista/plegado.h"

#include <QString>

#include <array>
#include <cstdint>

namespace {

// Letters with no decomposition, spelt as a keyboard without them spells them ("Łukasz" as "lukasz",
// "Straße" as "strasse"); ð too, as its capital Ð looks just like Đ. And the apostrophes and dashes a
// word processor puts in, as the keyboard's. Asked of each letter once folded, and of punctuation before.
const char* deletrear(char32_t letra)
{
    switch (letra) {
    case U'ł':
        return "l";
    case U'ø':
        return "o";
    case U'đ':
    case U'ð':
        return "d";
    case U'ħ':
        return "h";
    case U'ı':
        return "i";
    case U'ß':
        return "ss";
    case U'æ':
        return "ae";
    case U'œ':
        return "oe";
    case U'þ':
        return "th";
    case U'\u2018': // ‘
    case U'\u2019': // ’
    case U'\u02BC': // ʼ
        return "'";
    case U'\u2010': // ‐
    case U'\u2011': // ‑
    case U'\u2013': // –
    case U'\u2014': // —
        return "-";
    default:
        return nullptr;
    }
}

// Qt's Unicode tables decide: compatibility decomposition, case folding, marks dropped.
std::string plegar_con_qt(char32_t letra)
{
    const QString descompuesta = QString::fromUcs4(&letra, 1).normalized(QString::NormalizationForm_KD);
    QString plegada;
    for (const QChar c : descompuesta.toCaseFolded())
        if (!c.isMark())
            plegada += c;
    // Folding the decomposition once more settles the few letters whose folded form decomposes again.
    const QString final_ = plegada.normalized(QString::NormalizationForm_KD);
    QString sin_marcas;
    for (const QChar c : final_) {
        if (c.isMark())
            continue;
        if (const char* deletreada = deletrear(c.unicode()))
            sin_marcas += QLatin1String(deletreada);
        else
            sin_marcas += c;
    }
    return sin_marcas.toStdString();
}

// Every letter of one or two UTF-8 bytes (Latin, Greek, Cyrillic, Hebrew, Arabic ...), folded once:
// the texts a workshop keeps are nearly all made of them, and a table makes folding a megabyte of
// names a matter of milliseconds.
struct Tabla {
    struct Entrada {
        std::uint8_t largo;
        char bytes[15];
    };
    std::array<char, 128> ascii{};
    std::array<Entrada, 0x800 - 0x80> dos_bytes{};

    Tabla()
    {
        for (int c = 0; c < 128; ++c)
            ascii[static_cast<std::size_t>(c)] = static_cast<char>(c >= 'A' && c <= 'Z' ? c + ('a' - 'A')
                                                                   : c == 0             ? ' '
                                                                                        : c);
        for (char32_t c = 0x80; c < 0x800; ++c) {
            std::string plegada = plegar_con_qt(c);
            Entrada& entrada = dos_bytes[c - 0x80];
            if (plegada.size() > sizeof entrada.bytes) // none is; kept unfolded rather than cut
                plegada = QString::fromUcs4(&c, 1).toStdString();
            entrada.largo = static_cast<std::uint8_t>(plegada.size());
            plegada.copy(entrada.bytes, plegada.size());
        }
    }
};

const Tabla& tabla()
{
    static const Tabla unica;
    return unica;
}

bool continuacion(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

} // namespace

void plegar(std::string_view texto, std::string& destino)
{
    const Tabla& t = tabla();
    const auto* p = reinterpret_cast<const unsigned char*>(texto.data());
    const unsigned char* const fin = p + texto.size();
    while (p < fin) {
        const unsigned char b = *p;
        if (b < 0x80) {
            destino.push_back(t.ascii[b]);
            ++p;
        } else if (b >= 0xC2 && b < 0xE0 && p + 1 < fin && continuacion(p[1])) {
            const auto& entrada = t.dos_bytes[((b & 0x1Fu) << 6 | (p[1] & 0x3Fu)) - 0x80];
            destino.append(entrada.bytes, entrada.largo);
            p += 2;
        } else if (b >= 0xE0 && b < 0xF5) {
            const int largo = b < 0xF0 ? 3 : 4;
            bool valida = fin - p >= largo;
            char32_t letra = b & (largo == 3 ? 0x0Fu : 0x07u);
            for (int i = 1; valida && i < largo; ++i) {
                valida = continuacion(p[i]);
                letra = letra << 6 | (p[i] & 0x3Fu);
            }
            if (valida && letra >= 0x800 && letra <= 0x10FFFF && !(letra >= 0xD800 && letra < 0xE000)) {
                if (const char* deletreada = deletrear(letra))
                    destino += deletreada;
                else
                    destino += plegar_con_qt(letra);
                p += largo;
            } else {
                destino.push_back(static_cast<char>(b));
                ++p;
            }
        } else {
            destino.push_back(static_cast<char>(b));
            ++p;
        }
    }
}
