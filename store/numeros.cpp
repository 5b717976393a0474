#include "numeros.h"

#include <fmt/format.h>

#include <charconv>
#include <cmath>
#include <iterator>
#include <limits>

namespace store {

namespace {

bool es_blanco(char c)
{
    return c == ' ' || (c >= '\t' && c <= '\r');
}

bool es_digito(char c)
{
    return c >= '0' && c <= '9';
}

// Past this the significand takes no more digits: one more could overflow 64 bits.
constexpr std::int64_t tope_significando = (std::numeric_limits<std::int64_t>::max() - 9) / 10;

// Ten to the `exponente`, squaring in long double as the stored amounts were scaled: the rounding of
// each square is part of the result.
long double potencia_de_diez(int exponente)
{
    long double base = 10.0L;
    long double potencia = 1.0L;
    while (true) {
        if (exponente & 1)
            potencia *= base;
        exponente >>= 1;
        if (exponente == 0)
            break;
        base *= base;
    }
    return potencia;
}

// significando (positive) * 10^exponente, rounded in the same steps as the stored amounts were.
double escalar(std::int64_t significando, int exponente)
{
    // Folding what is exact into the significand first decides when the long double steps apply.
    while (exponente > 0 && significando < std::numeric_limits<std::int64_t>::max() / 10) {
        significando *= 10;
        --exponente;
    }
    while (exponente < 0 && significando % 10 == 0) {
        significando /= 10;
        ++exponente;
    }
    if (exponente == 0)
        return static_cast<double>(significando);
    const long double s = static_cast<long double>(significando);
    const int magnitud = exponente < 0 ? -exponente : exponente;
    if (magnitud >= 342)
        return exponente < 0 ? 0.0 : HUGE_VAL;
    if (magnitud > 307) {
        // In two steps, the second in double, so that 10^308 and beyond need not be one number.
        const long double escala = potencia_de_diez(magnitud - 308);
        double resultado = static_cast<double>(exponente < 0 ? s / escala : s * escala);
        if (exponente < 0)
            resultado /= 1.0e308;
        else
            resultado *= 1.0e308;
        return resultado;
    }
    const long double escala = potencia_de_diez(magnitud);
    return static_cast<double>(exponente < 0 ? s / escala : s * escala);
}

// The integer a complete integer text stands for, when it fits in 64 bits.
std::optional<std::int64_t> leer_entero(std::string_view texto)
{
    while (es_blanco(texto.front()))
        texto.remove_prefix(1);
    while (es_blanco(texto.back()))
        texto.remove_suffix(1);
    if (texto.front() == '+')
        texto.remove_prefix(1);
    std::int64_t entero = 0;
    const auto leido = std::from_chars(texto.data(), texto.data() + texto.size(), entero);
    if (leido.ec != std::errc{})
        return std::nullopt;
    return entero;
}

std::string mas_corto(double valor)
{
    char texto[32];
    const auto resultado = std::to_chars(std::begin(texto), std::end(texto), valor);
    return {texto, resultado.ptr};
}

} // namespace

LecturaNumero leer_numero(std::string_view texto)
{
    LecturaNumero lectura;
    const char* p = texto.data();
    const char* const fin = p + texto.size();
    while (p < fin && es_blanco(*p))
        ++p;
    if (p == fin)
        return lectura;
    const bool negativo = *p == '-';
    if (*p == '-' || *p == '+')
        ++p;

    // The value is significando * 10^(exponente escrito + corrimiento).
    std::int64_t significando = 0;
    int corrimiento = 0;
    bool con_digitos = false;
    bool entera = true;
    while (p < fin && es_digito(*p)) {
        significando = significando * 10 + (*p - '0');
        con_digitos = true;
        ++p;
        for (; significando >= tope_significando && p < fin && es_digito(*p); ++p)
            ++corrimiento;
    }
    if (p < fin && *p == '.') {
        entera = false;
        for (++p; p < fin && es_digito(*p); ++p) {
            if (significando < tope_significando) {
                significando = significando * 10 + (*p - '0');
                --corrimiento;
                con_digitos = true;
            }
        }
    }
    bool exponente_valido = true;
    int exponente = 0;
    if (p < fin && (*p == 'e' || *p == 'E')) {
        entera = false;
        exponente_valido = false;
        ++p;
        const bool exponente_negativo = p < fin && *p == '-';
        if (p < fin && (*p == '-' || *p == '+'))
            ++p;
        // Capped: any exponent this large already gives infinity or zero.
        for (; p < fin && es_digito(*p); ++p) {
            exponente = exponente < 10000 ? exponente * 10 + (*p - '0') : 10000;
            exponente_valido = true;
        }
        if (exponente_negativo)
            exponente = -exponente;
    }
    while (p < fin && es_blanco(*p))
        ++p;

    const double magnitud = significando == 0 ? 0.0 : escalar(significando, exponente + corrimiento);
    lectura.valor = negativo ? -magnitud : magnitud;
    lectura.completa = p == fin && con_digitos && exponente_valido;
    if (lectura.completa && entera)
        lectura.entero = leer_entero(texto);
    return lectura;
}

std::string texto_numero(double valor)
{
    // SQLite reads 9e999 back as infinity; "inf" it would keep as text.
    if (std::isinf(valor))
        return valor > 0 ? "9e999" : "-9e999";
    std::string texto = mas_corto(valor);
    // The shortest text is the nearest reading; the amounts' reading is off by a bit now and then.
    if (!std::isnan(valor) && leer_numero(texto).valor != valor)
        texto = fmt::format("{:.17g}", valor);
    return texto;
}

Valor monto_guardado(const std::string& texto)
{
    const LecturaNumero lectura = leer_numero(texto);
    if (!lectura.completa)
        return texto;
    // Exact as an integer, the amount is read back as the nearest double.
    if (lectura.entero)
        return static_cast<double>(*lectura.entero);
    // A whole number is kept as an integer, and zero has no sign there.
    return lectura.valor == 0.0 ? 0.0 : lectura.valor;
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
