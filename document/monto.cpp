#include "monto.h"

#include <fmt/format.h>

std::string texto_dos_decimales(double valor)
{
    // fmt prints the exact binary value, so a true tie (0.125) goes to even and 2.675, stored as
    // 2.67499..., goes down, as it should.
    return fmt::format("{:.2f}", valor);
}

std::string texto_monto(const Monto& monto)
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
