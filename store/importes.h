#pragma once

#include "registro.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Money as the counter types, keeps and adds it: whole cents in 64 bits, so that no total ever carries
// binary floating point's errors (0.10 taken a thousand times is exactly 100.00).
namespace store {

// A typed amount read the local way, in cents; none when it is no amount. "$" and spaces are dropped;
// with both "." and "," the last one is the decimal mark and the other groups thousands; with "," alone
// one is the decimal mark and several group thousands; with "." alone it groups thousands when the first
// group has one to three digits not starting with 0 and every other exactly three (as `miles_con_punto`
// in the desk reads "15.000"), else it is the decimal mark. At most two decimals; no sign, no exponent.
std::optional<std::int64_t> leer_importe(std::string_view escrito);

// Cents as the ticket prints amounts: "45000.00", "-0.50".
std::string texto_centavos(std::int64_t centavos);

// Cents as the clerk reads money: the peso sign, the thousands set apart by dots and the cents after a
// comma ("$ 15.000,50"); a negative sum with its sign after the "$", as the printed order writes it
// ("$ -500,50").
std::string texto_pesos(std::int64_t centavos);

// The price an order's `Monto` gives, in cents: the number rounded to cents exactly as `texto_monto` prints
// it, so that the ticket and the balance agree to the cent. None for a text, a null, or a number too large
// for cents.
std::optional<std::int64_t> centavos_de_monto(const Valor& monto);

} // namespace store
