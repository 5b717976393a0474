/*
 * Pads an order number to a fixed minimum of digits and parses it back, refusing text that does
 * not fit that form.
 */
#include "imprenta/codigo_etiqueta.h"

#include <fmt/format.h>

#include <charconv>

namespace {

constexpr std::size_t cifras_minimas = 6;

} // namespace

std::string codigo_etiqueta(std::int64_t id)
{
    return fmt::format("{:0{}}", id, cifras_minimas);
}

std::optional<std::int64_t> leer_codigo_etiqueta(std::string_view codigo)
{
    // Nineteen digits hold the largest int64; a nineteen-digit number beyond it makes from_chars
    // report an error.
    if (codigo.size() < cifras_minimas || codigo.size() > 19)
        return std::nullopt;
    std::int64_t id = 0;
    const auto [fin, error] = std::from_chars(codigo.data(), codigo.data() + codigo.size(), id);
    if (error != std::errc() || fin != codigo.data() + codigo.size() || id <= 0 || codigo.front() == '-' ||
        codigo.front() == '+')
        return std::nullopt;
    return id;
}
