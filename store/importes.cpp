/*
 * Converts amounts between text and whole cents, so that no arithmetic is done in floating point.
 * Typed text is first stripped of spaces and currency signs, then its marks are judged as
 * thousands or decimals, and the digits are finally gathered by one overflow-checked routine.
 * Stored amounts reach that same routine through their printed text. Unreadable input gives no
 * value rather than a guess, and the two writers accept every 64-bit count, the most negative
 * included.
 */
#include "importes.h"

#include "numeros.h"

#include <algorithm>
#include <limits>
#include <vector>

namespace store {

namespace {

bool es_digito(char letra)
{
    return letra >= '0' && letra <= '9';
}

// True for an empty text, so callers that need a digit must check for emptiness themselves.
bool son_digitos(std::string_view texto)
{
    return std::all_of(texto.begin(), texto.end(), es_digito);
}

// Empty pieces are kept: "1..2" gives "1", "" and "2", which lets the grouping test refuse it. The
// pieces are views into `texto` and must not outlive it.
std::vector<std::string_view> partir(std::string_view texto, char marca)
{
    std::vector<std::string_view> partes;
    for (std::size_t inicio = 0;;) {
        const std::size_t fin = texto.find(marca, inicio);
        partes.push_back(texto.substr(inicio, fin == std::string_view::npos ? fin : fin - inicio));
        if (fin == std::string_view::npos)
            return partes;
        inicio = fin + 1;
    }
}

// Thousands grouped by `marca`: a first group of one to three digits, not a lone leading zero's, and
// every other of exactly three.
bool agrupa_miles(std::string_view entero, char marca)
{
    const std::vector<std::string_view> grupos = partir(entero, marca);
    // At least two groups are required, so plain digits do not count as grouped. "0.500" fails on
    // its leading zero and ".500" on its empty first group.
    if (grupos.size() < 2 || grupos.front().empty() || grupos.front().size() > 3 ||
        grupos.front().front() == '0')
        return false;
    return std::all_of(grupos.begin(), grupos.end(), son_digitos) &&
           std::all_of(grupos.begin() + 1, grupos.end(),
                       [](std::string_view grupo) { return grupo.size() == 3; });
}

std::string sin_marca(std::string_view texto, char marca)
{
    std::string limpio;
    for (const char letra : texto)
        if (letra != marca)
            limpio += letra;
    return limpio;
}

// Whole digits and up to two decimals, in cents; none past 64 bits.
std::optional<std::int64_t> centavos_de(std::string_view entero, std::string_view decimales)
{
    // Either side may be empty but not both: ",50" is 50 cents.
    if (!son_digitos(entero) || !son_digitos(decimales) || decimales.size() > 2 ||
        (entero.empty() && decimales.empty()))
        return std::nullopt;
    constexpr std::int64_t tope = std::numeric_limits<std::int64_t>::max();
    std::int64_t centavos = 0;
    for (const char letra : entero) {
        // Tested before multiplying, since signed overflow is undefined. The greatest amount
        // accepted is 92233720368547758,07; with ,08 the last step is refused.
        if (centavos > (tope - (letra - '0')) / 10)
            return std::nullopt;
        centavos = centavos * 10 + (letra - '0');
    }
    // Always runs twice, so a missing decimal counts as zero: "12" gives 1200 and "12,5" gives
    // 1250.
    for (std::size_t i = 0; i < 2; ++i) {
        const int digito = i < decimales.size() ? decimales[i] - '0' : 0;
        if (centavos > (tope - digito) / 10)
            return std::nullopt;
        centavos = centavos * 10 + digito;
    }
    return centavos;
}

// The text split at its decimal mark, which must come once, with one or two digits after it.
std::optional<std::int64_t> con_decimales(std::string_view entero, std::string_view texto, std::size_t marca)
{
    // A mark with nothing after it, as in "12,", is refused here; three or more decimals are
    // refused by `centavos_de`.
    const std::string_view decimales = texto.substr(marca + 1);
    if (decimales.empty())
        return std::nullopt;
    return centavos_de(entero, decimales);
}

} // namespace

std::optional<std::int64_t> leer_importe(std::string_view escrito)
{
    // Spaces, tabs and "$" are dropped wherever they stand, so "$ 1 234,50" is read as "1234,50".
    // A minus sign is not accepted, so a result is never negative.
    std::string texto;
    for (std::size_t i = 0; i < escrito.size(); ++i) {
        // A no-break space (U+00A0) groups thousands as a space does.
        if (escrito[i] == '\xC2' && i + 1 < escrito.size() && escrito[i + 1] == '\xA0') {
            ++i;
            continue;
        }
        if (escrito[i] != ' ' && escrito[i] != '\t' && escrito[i] != '$')
            texto += escrito[i];
    }
    if (texto.empty() || !std::all_of(texto.begin(), texto.end(), [](char letra) {
            return es_digito(letra) || letra == '.' || letra == ',';
        }))
        return std::nullopt;
    const std::size_t punto = texto.rfind('.');
    const std::size_t coma = texto.rfind(',');
    const bool hay_punto = punto != std::string::npos;
    const bool hay_coma = coma != std::string::npos;
    if (!hay_punto && !hay_coma)
        return centavos_de(texto, {});
    if (hay_punto && hay_coma) {
        // With both marks present the later one is the decimal, whichever it is: "1.234,50" and
        // "1,234.50" both give 123450. The earlier part must then be properly grouped by the other
        // mark and not repeat the decimal one, so "1.23,50" is refused.
        const std::size_t decimal = std::max(punto, coma);
        const char grupo = decimal == punto ? ',' : '.';
        const std::string_view entero = std::string_view(texto).substr(0, decimal);
        if (entero.find(texto[decimal]) != std::string_view::npos || !agrupa_miles(entero, grupo))
            return std::nullopt;
        return con_decimales(sin_marca(entero, grupo), texto, decimal);
    }
    const char marca = hay_punto ? '.' : ',';
    const std::size_t ultima = hay_punto ? punto : coma;
    // With one kind of mark, "1.500" is fifteen hundred (150000 cents), while "12.50" does not
    // group and falls through to decimals, 1250 cents. "1,500" is refused as having three
    // decimals, yet "1,500,000" groups because its comma repeats.
    const bool varias = texto.find(marca) != ultima;
    // One comma is the decimal mark; a dot groups thousands only where it reads so.
    if ((hay_punto || varias) && agrupa_miles(texto, marca))
        return centavos_de(sin_marca(texto, marca), {});
    if (varias)
        return std::nullopt;
    return con_decimales(std::string_view(texto).substr(0, ultima), texto, ultima);
}

std::string texto_centavos(std::int64_t centavos)
{
    // Split without negating: the most negative value has no positive twin.
    const std::int64_t enteros = centavos / 100;
    const std::int64_t resto = centavos % 100;
    const std::int64_t decimales = resto < 0 ? -resto : resto;
    // Division truncates toward zero, so the whole part of -5 cents is 0 and loses the sign, which
    // is added here to give "-0.05". For -1234 the whole part, -12, already carries it.
    const std::string signo = centavos < 0 && enteros == 0 ? "-" : "";
    return signo + std::to_string(enteros) + (decimales < 10 ? ".0" : ".") + std::to_string(decimales);
}

std::optional<std::int64_t> centavos_de_monto(const Valor& monto)
{
    // An amount stored as text or null has no count of cents, even when the text looks like a
    // number.
    if (std::holds_alternative<std::string>(monto) || std::holds_alternative<std::monostate>(monto))
        return std::nullopt;
    // Read back from the very text the ticket prints: "-12.35", "inf" and "nan" being no amount.
    const std::string texto = texto_monto(monto);
    const bool negativo = texto.starts_with('-');
    const std::string_view numero = std::string_view(texto).substr(negativo ? 1 : 0);
    const std::size_t punto = numero.find('.');
    // The distance from the dot to the end is 3 exactly when two decimals follow: in "12.35" it is
    // 5 - 2. Text without a dot is refused too.
    if (punto == std::string_view::npos || numero.size() - punto != 3)
        return std::nullopt;
    const std::optional<std::int64_t> centavos =
        centavos_de(numero.substr(0, punto), numero.substr(punto + 1));
    if (!centavos)
        return std::nullopt;
    // Negating cannot overflow, because the count was gathered as a positive 64-bit number.
    return negativo ? -*centavos : *centavos;
}

std::string texto_pesos(std::int64_t centavos)
{
    // Through unsigned, so that the most negative count keeps its digits.
    const std::uint64_t absoluto =
        centavos < 0 ? 0 - static_cast<std::uint64_t>(centavos) : static_cast<std::uint64_t>(centavos);
    const std::string cifras = std::to_string(absoluto / 100);
    std::string texto = centavos < 0 ? "$ -" : "$ ";
    for (std::size_t i = 0; i < cifras.size(); ++i) {
        // A dot goes in wherever the digits still to write are a multiple of three, except before
        // the first. For -123456789 cents the digits "1234567" become "1.234.567", giving "$
        // -1.234.567,89".
        if (i > 0 && (cifras.size() - i) % 3 == 0)
            texto += '.';
        texto += cifras[i];
    }
    const auto resto = static_cast<unsigned>(absoluto % 100);
    texto += ',';
    // Both digits are written separately so that 5 cents reads ",05".
    texto += static_cast<char>('0' + resto / 10);
    texto += static_cast<char>('0' + resto % 10);
    return texto;
}

} // namespace store
