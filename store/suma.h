#pragma once

#include "registro.h"

#include <cstdint>
#include <string_view>
#include <vector>

namespace store {

// How reals are added: a plain running sum, or the compensated (Kahan-Babuska) one.
enum class FormaSuma { simple, compensada };

// SQL's SUM, fed the values of the rows it would visit in the order it visits them, with the same
// result to the last bit: integers added exactly until one overflows, reals in the given form. With
// the form the database's own SUM uses, a total of some of the listed orders is the one the statement
// would give.
class Suma {
public:
    explicit Suma(FormaSuma forma);

    void agregar_real(double valor);
    void agregar_entero(std::int64_t valor);
    // NULL when nothing was added, as SUM gives; an integer overflow throws, as SUM fails.
    Valor resultado() const;

private:
    void iniciar_compensada(std::int64_t entero);
    void paso_compensado(double valor);
    void paso_compensado_entero(std::int64_t valor);

    bool compensada_;
    double real_ = 0.0;
    double error_ = 0.0;
    std::int64_t entero_ = 0;
    std::int64_t cantidad_ = 0;
    bool aproximada_ = false;
    bool desbordada_ = false;
};

// What SUM adds for each of these stored texts: the integer when the whole text is one that fits in 64
// bits, otherwise the number the text starts with as `leer_numero` reads it (a real; 0 when it starts
// with none).
std::vector<Valor> valores_en_suma(const std::vector<std::string_view>& textos);

} // namespace store
