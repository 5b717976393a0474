#pragma once

#include <cstdint>
#include <string>
#include <variant>

// An amount as the store hands it over: the alternatives and their order are those of store::Valor,
// so a stored value passes straight in.
using Monto = std::variant<std::monostate, std::int64_t, double, std::string>;

// Fixed point with exactly two decimals, '.' as separator, no grouping and no exponent. The stored
// double is rounded to the nearest hundredth, an exact tie to the even digit (0.125 -> "0.12").
std::string texto_dos_decimales(double valor);

// What prints after "$": a number with two decimals, a text exactly as stored, nothing for null.
std::string texto_monto(const Monto& monto);
