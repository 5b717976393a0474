/*
 * Stores texts end to end in one buffer and finds repeats through a hash table with linear
 * probing. `agregar` grows the table before it calls `posicion`, so a free slot is there to end
 * the search. Once repeats prove rare the table is dropped and texts are just appended, until
 * `limpiar` turns the search back on.
 */
#include "textos_unicos.h"

#include <algorithm>
#include <functional>
#include <limits>
#include <stdexcept>

namespace {

constexpr std::size_t muestra = 65536;

std::size_t dispersar(std::string_view texto)
{
    return std::hash<std::string_view>{}(texto);
}

} // namespace

std::size_t TextosUnicos::posicion(std::string_view texto) const
{
    // Works as a mask only because the size is a power of two: 64 slots give 63. The table must
    // not be empty.
    const std::size_t mascara = tabla_.size() - 1;
    std::size_t i = dispersar(texto) & mascara;
    while (tabla_[i] != 0 && this->texto(tabla_[i] - 1) != texto)
        i = (i + 1) & mascara;
    return i;
}

std::uint32_t TextosUnicos::agregar(std::string_view texto)
{
    // Once a column holds many texts, most of them new, repeats are not worth the search.
    if (buscar_repetidos_ && ++agregados_ > muestra && 2 * fines_.size() > agregados_) {
        // For example, at text 65537 with 32769 already stored: 65538 > 65537. Numbers handed out
        // before stay valid.
        buscar_repetidos_ = false;
        std::vector<std::uint32_t>().swap(tabla_);
    }
    std::size_t i = 0;
    if (buscar_repetidos_) {
        // Kept at most half full, so that a search ends after a probe or two.
        if (2 * (fines_.size() + 1) > tabla_.size())
            crecer();
        i = posicion(texto);
        if (tabla_[i] != 0)
            return tabla_[i] - 1;
    }
    // Leaves room for `numero` + 1 in the table's 32 bits.
    if (fines_.size() >= std::numeric_limits<std::uint32_t>::max() - 1)
        throw std::length_error("demasiados textos distintos en una columna de la lista");
    datos_.append(texto);
    fines_.push_back(datos_.size());
    const auto numero = static_cast<std::uint32_t>(fines_.size() - 1);
    if (buscar_repetidos_)
        tabla_[i] = numero + 1;
    return numero;
}

void TextosUnicos::crecer()
{
    // A text's slot depends on the mask, so every number is placed again in a zeroed table. The
    // stored texts are distinct here, which spares comparing them.
    tabla_.assign(std::max<std::size_t>(64, tabla_.size() * 2), 0);
    const std::size_t mascara = tabla_.size() - 1;
    for (std::uint32_t numero = 0; numero < fines_.size(); ++numero) {
        std::size_t i = dispersar(texto(numero)) & mascara;
        while (tabla_[i] != 0)
            i = (i + 1) & mascara;
        tabla_[i] = numero + 1;
    }
}

void TextosUnicos::limpiar()
{
    datos_.clear();
    fines_.clear();
    std::fill(tabla_.begin(), tabla_.end(), 0);
    agregados_ = 0;
    buscar_repetidos_ = true;
}
