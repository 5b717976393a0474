#pragma once

#include "registro.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// The texts the program writes for numbers, and how it reads them back.
namespace store {

// A text read as a number the way every amount has been read since the first one was stored (the
// reading SQLite 3.40 gives a text in a REAL column): blanks (space, tab, line feed, vertical tab,
// form feed, carriage return) around it, an optional sign, ASCII digits with at most one '.', and an
// optional exponent, "e" or "E" with an optional sign and digits; "5." and ".5" are numbers, "1e",
// "0x10", "inf" and "nan" are not. Only the first 18 or 19 significant digits count; the rest are
// skipped, and the scaling by ten is done in long double (below 1e-307 in two steps), so the last bit
// is not always that of the nearest double. Past 1e308 it reads infinity; ten to a power below -341
// times the digits kept reads zero, even where a denormal is nearer.
struct LecturaNumero {
    // The number the text starts with; 0 when it starts with none.
    double valor = 0.0;
    // The whole text, but for blanks around it, is that number.
    bool completa = false;
    // When the whole text is an integer (no '.', no exponent) that fits in 64 bits: that integer.
    std::optional<std::int64_t> entero;
};
LecturaNumero leer_numero(std::string_view texto);

// The shortest text that `leer_numero` reads back as the same double, else its 17 significant digits,
// so an amount copied from the list into the form saves unchanged. Below about 1e-291 a few doubles
// are read back from no text at all.
std::string texto_numero(double valor);

// What the amount column keeps of a typed amount: a number when the whole text reads as one (150,
// 12.50, 1e309 as infinity), otherwise the text itself. An integer that fits in 64 bits is kept
// exactly and comes back as the nearest double; a zero comes back without its sign.
Valor monto_guardado(const std::string& texto);

// Fixed point with exactly two decimals, '.' as separator, no grouping and no exponent. The stored
// double is rounded to the nearest hundredth, an exact tie to the even digit (0.125 -> "0.12").
std::string texto_dos_decimales(double valor);

// What prints after "$": a number with two decimals, a text exactly as stored, nothing for null.
std::string texto_monto(const Valor& monto);

// A stored value as a text field shows it: a text as it is, a number as `texto_numero`, null empty.
std::string texto_valor(const Valor& valor);

} // namespace store
