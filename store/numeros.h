#pragma once

#include "registro.h"

#include <string>

// The texts the program writes for numbers.
namespace store {

// The shortest text that reads back as the same double, so an amount copied from the list into the
// form saves unchanged.
std::string texto_numero(double valor);

// What the amount column keeps of a typed amount: a number when SQLite reads the text as one (150,
// 12.50, 1e309 as infinity), otherwise the text itself.
Valor monto_guardado(const std::string& texto);

// Fixed point with exactly two decimals, '.' as separator, no grouping and no exponent. The stored
// double is rounded to the nearest hundredth, an exact tie to the even digit (0.125 -> "0.12").
std::string texto_dos_decimales(double valor);

// What prints after "$": a number with two decimals, a text exactly as stored, nothing for null.
std::string texto_monto(const Valor& monto);

// A stored value as a text field shows it: a text as it is, a number as `texto_numero`, null empty.
std::string texto_valor(const Valor& valor);

} // namespace store
