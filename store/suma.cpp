/*
 * Adds numbers as SQLite's SUM does, in either of its two forms. Integers are summed exactly in
 * entero_ until a real arrives, and in the compensated form also until they overflow; from then on
 * real_ holds the running sum and error_ what rounding took from it. resultado can be asked at any
 * point and changes nothing.
 */
#include "suma.h"

#include "numeros.h"

#include <cmath>
#include <stdexcept>

namespace store {

namespace {

// Past 2^52 an integer is split before it becomes a double, as SQLite does, to lose no digit.
constexpr std::int64_t limite_entero_exacto = 4503599627370496LL;

} // namespace

Suma::Suma(FormaSuma forma) : compensada_(forma == FormaSuma::compensada) {}

// Splitting keeps both parts exact: 9007199254740993 becomes 9007199254740992 in real_ and 1 in
// error_, while a direct cast would lose the 1.
void Suma::iniciar_compensada(std::int64_t entero)
{
    if (entero <= -limite_entero_exacto || entero >= limite_entero_exacto) {
        const std::int64_t pequeno = entero % 16384;
        real_ = static_cast<double>(entero - pequeno);
        error_ = static_cast<double>(pequeno);
    } else {
        real_ = static_cast<double>(entero);
        error_ = 0.0;
    }
}

void Suma::paso_compensado(double valor)
{
    // The grouping of each line is SQLite's: another one rounds differently.
    const double s = real_;
    // Adding 1 to 1e16 leaves t at 1e16, and the 1 goes to error_; adding -1e16 then gives 0, and
    // the total is still 1. The larger operand comes first so that the subtraction recovers the
    // lost part.
    const double t = s + valor;
    if (std::fabs(s) > std::fabs(valor))
        error_ += (s - t) + valor;
    else
        error_ += (valor - t) + s;
    real_ = t;
}

void Suma::paso_compensado_entero(std::int64_t valor)
{
    if (valor <= -limite_entero_exacto || valor >= limite_entero_exacto) {
        const std::int64_t pequeno = valor % 16384;
        paso_compensado(static_cast<double>(valor - pequeno));
        paso_compensado(static_cast<double>(pequeno));
    } else {
        paso_compensado(static_cast<double>(valor));
    }
}

void Suma::agregar_real(double valor)
{
    ++cantidad_;
    if (!compensada_) {
        real_ += valor;
        aproximada_ = true;
        return;
    }
    if (!aproximada_) {
        iniciar_compensada(entero_);
        aproximada_ = true;
    } else {
        // A real arriving after an integer overflow makes the sum a real one, so the overflow no
        // longer counts. The plain form keeps the flag and still fails.
        desbordada_ = false;
    }
    paso_compensado(valor);
}

void Suma::agregar_entero(std::int64_t valor)
{
    ++cantidad_;
    if (!compensada_) {
        // The plain form keeps the real sum from the start, in case a real comes later.
        real_ += static_cast<double>(valor);
        std::int64_t suma = 0;
        if (!aproximada_ && !desbordada_) {
            if (__builtin_add_overflow(entero_, valor, &suma))
                desbordada_ = true;
            else
                entero_ = suma;
        }
        return;
    }
    std::int64_t suma = 0;
    if (aproximada_) {
        paso_compensado_entero(valor);
    } else if (!__builtin_add_overflow(entero_, valor, &suma)) {
        entero_ = suma;
    } else {
        desbordada_ = true;
        // entero_ still holds the sum before `valor`, which is therefore added afterwards.
        iniciar_compensada(entero_);
        aproximada_ = true;
        paso_compensado_entero(valor);
    }
}

Valor Suma::resultado() const
{
    if (cantidad_ == 0)
        return {};
    // Checked before aproximada_, because an overflow in the compensated form sets both.
    if (desbordada_)
        throw std::overflow_error("integer overflow");
    if (!aproximada_)
        return entero_;
    // An infinity leaves error_ as NaN, so the correction is dropped and the infinity itself is
    // returned.
    const double total = compensada_ && std::isfinite(error_) ? real_ + error_ : real_;
    // SQLite keeps no NaN: infinities that cancel give NULL.
    if (std::isnan(total))
        return {};
    return total;
}

// Gives one value for each text, in the same order; whole numbers stay integers, so that they can
// be added exactly.
std::vector<Valor> valores_en_suma(const std::vector<std::string_view>& textos)
{
    std::vector<Valor> valores;
    valores.reserve(textos.size());
    for (const std::string_view texto : textos) {
        const LecturaNumero lectura = leer_numero(texto);
        if (lectura.entero)
            valores.emplace_back(*lectura.entero);
        else
            // As a sum of this one value: started at zero, a negative zero comes out as zero.
            valores.emplace_back(0.0 + lectura.valor);
    }
    return valores;
}

} // namespace store
