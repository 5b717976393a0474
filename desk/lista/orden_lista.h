#pragma once

#include "desk/lista/listado.h"

#include <cstdint>
#include <span>
#include <vector>

// The order a listing's rows show in when sorted by a column: a permutation of the stored rows (32 bits
// a row) rather than the rows moved. Texts compare folded (case and accents aside, so "Ángel" sorts among
// the a's), then as stored; numbers by value. Empty cells go last in either direction, amounts kept as
// text after the numbers; rows that compare equal keep the store's order.
class OrdenLista {
public:
    // By one column of `filas`; -1, or a column that sorts nothing, returns to the store's order.
    void ordenar(const Listado& filas, int columna, bool descendente);
    // Back to the store's order, keeping the memory for the next sort of a similar listing.
    void vaciar() { guardadas_.clear(); }
    // Back to the store's order, giving the memory back.
    void soltar() { std::vector<std::uint32_t>().swap(guardadas_); }

    bool activo() const { return !guardadas_.empty(); }
    // The stored row shown at `fila` while sorted.
    std::uint32_t guardada(std::size_t fila) const { return guardadas_[fila]; }
    // The stored rows in the order they show; empty in the store's order.
    std::span<const std::uint32_t> guardadas() const { return guardadas_; }

private:
    std::vector<std::uint32_t> guardadas_;
};
