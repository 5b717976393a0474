/*
 * Turns UTF-8 text into the single bytes of a printer's character table. separar_letras_ticket
 * first reduces the text to composed letters with control characters replaced, then byte_de_letra
 * looks for each letter's byte by asking letra_del_byte what every high byte shows. The tables are
 * therefore written in one direction only, byte to letter. The ticket's line breaker splits with
 * the same function, so one byte here is one column there.
 */
#include "imprenta/paginas_codigos.h"

#include <QList>
#include <QString>

#include <algorithm>
#include <array>

namespace {

constexpr char desconocido = '?';
// Takes the place of control characters and undecodable input; byte_de_letra turns it into "?".
constexpr char32_t reemplazo = 0xFFFD;

// What bytes 0x80-0xFF of PC850 show, in order.
// clang-format off
constexpr std::array<char32_t, 128> alta_pc850{{
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,
    0x00FF, 0x00D6, 0x00DC, 0x00F8, 0x00A3, 0x00D8, 0x00D7, 0x0192,
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,
    0x00BF, 0x00AE, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x00C1, 0x00C2, 0x00C0,
    0x00A9, 0x2563, 0x2551, 0x2557, 0x255D, 0x00A2, 0x00A5, 0x2510,
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x00E3, 0x00C3,
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x00A4,
    0x00F0, 0x00D0, 0x00CA, 0x00CB, 0x00C8, 0x0131, 0x00CD, 0x00CE,
    0x00CF, 0x2518, 0x250C, 0x2588, 0x2584, 0x00A6, 0x00CC, 0x2580,
    0x00D3, 0x00DF, 0x00D4, 0x00D2, 0x00F5, 0x00D5, 0x00B5, 0x00FE,
    0x00DE, 0x00DA, 0x00DB, 0x00D9, 0x00FD, 0x00DD, 0x00AF, 0x00B4,
    0x00AD, 0x00B1, 0x2017, 0x00BE, 0x00B6, 0x00A7, 0x00F7, 0x00B8,
    0x00B0, 0x00A8, 0x00B7, 0x00B9, 0x00B3, 0x00B2, 0x25A0, 0x00A0,
}};
// PC858 is PC850 with the euro where PC850 has the dotless i.
constexpr unsigned char euro_pc858 = 0xD5;
// What bytes 0x80-0x9F of Windows-1252 show; 0 where it has nothing. From 0xA0 on it is Latin-1.
constexpr std::array<char32_t, 32> extras_wpc1252{{
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
    0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0,      0x017D, 0,
    0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
    0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
}};
// clang-format on

char32_t letra_del_byte(unsigned char byte, PaginaCodigos pagina)
{
    // The lower half is plain ASCII in all three tables.
    if (byte < 0x80)
        return byte;
    switch (pagina) {
    case PaginaCodigos::pc850:
        return alta_pc850[byte - 0x80u];
    case PaginaCodigos::pc858:
        return byte == euro_pc858 ? 0x20AC : alta_pc850[byte - 0x80u];
    case PaginaCodigos::wpc1252:
        // An empty slot gives 0, which matches no letter because byte_de_letra turns away
        // everything under 0x80 before it searches.
        return byte < 0xA0 ? extras_wpc1252[byte - 0x80u] : byte;
    }
    return 0;
}

// The result is a printable ASCII character or a byte from 0x80 up, so text cannot form a control
// code.
char byte_de_letra(char32_t letra, PaginaCodigos pagina)
{
    if (letra >= 0x20 && letra < 0x7F)
        return static_cast<char>(letra);
    // This must come before the search: U+0000 would otherwise match the empty slot at 0x81 of
    // Windows-1252.
    if (letra < 0x80 || letra == reemplazo)
        return desconocido;
    // "é" (U+00E9) is found at 0x82 in PC850 and at 0xE9 in Windows-1252. The counter is wider
    // than a byte, since an unsigned char would never pass 0xFF and end the loop.
    for (unsigned byte = 0x80; byte <= 0xFF; ++byte)
        if (letra_del_byte(static_cast<unsigned char>(byte), pagina) == letra)
            return static_cast<char>(byte);
    return desconocido;
}

} // namespace

int numero_usual(PaginaCodigos pagina)
{
    switch (pagina) {
    case PaginaCodigos::pc850:
        return 2;
    case PaginaCodigos::pc858:
        return 19;
    case PaginaCodigos::wpc1252:
        return 16;
    }
    return 0;
}

std::u32string separar_letras_ticket(std::string_view utf8)
{
    // Composing comes first because the tables hold accented letters only as single characters:
    // "e" followed by U+0301 becomes U+00E9 and finds its byte.
    const QString compuesto = QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()))
                                  .normalized(QString::NormalizationForm_C);
    std::u32string letras;
    // Walks whole code points, not UTF-16 units, so a letter beyond U+FFFF counts as one column.
    for (const char32_t letra : compuesto.toUcs4()) {
        // Each character becomes its own space, so "\r\n" gives two.
        if (letra == '\t' || letra == '\n' || letra == '\v' || letra == '\f' || letra == '\r')
            letras += U' ';
        else if (letra < 0x20 || (letra >= 0x7F && letra < 0xA0))
            letras += reemplazo;
        else
            letras += letra;
    }
    return letras;
}

std::string codificar_pagina(std::string_view utf8, PaginaCodigos pagina)
{
    // Holds bytes of the chosen table and is no longer UTF-8 once a letter falls outside ASCII.
    std::string bytes;
    for (const char32_t letra : separar_letras_ticket(utf8))
        bytes += byte_de_letra(letra, pagina);
    return bytes;
}
