#include "numeros.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <iterator>

namespace store {

std::string texto_numero(double valor)
{
    // SQLite reads 9e999 back as infinity; "inf" it would keep as text.
    if (std::isinf(valor))
        return valor > 0 ? "9e999" : "-9e999";
    char texto[32];
    const auto resultado = std::to_chars(std::begin(texto), std::end(texto), valor);
    return {texto, resultado.ptr};
}

std::string texto_dos_decimales(double valor)
{
    // fmt prints the exact binary value, so a true tie (0.125) goes to even and 2.675, stored as
    // 2.67499..., goes down, as it should.
    return fmt::format("{:.2f}", valor);
}

std::string texto_monto(const Valor& monto)
{
    struct Visitante {
        std::string operator()(std::monostate) const { return {}; }
        // Formatted as an integer: going through double would lose digits past 2^53.
        std::string operator()(std::int64_t entero) const { return fmt::format("{}.00", entero); }
        std::string operator()(double real) const { return texto_dos_decimales(real); }
        std::string operator()(const std::string& texto) const { return texto; }
    };
    return std::visit(Visitante{}, monto);
}

std::string texto_valor(const Valor& valor)
{
    struct Visitante {
        std::string operator()(std::monostate) const { return {}; }
        std::string operator()(std::int64_t entero) const { return std::to_string(entero); }
        std::string operator()(double real) const { return texto_numero(real); }
        std::string operator()(const std::string& texto) const { return texto; }
    };
    return std::visit(Visitante{}, valor);
}

} // namespace store
