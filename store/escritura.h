#pragma once

#include "registro.h"

#include <cstdint>
#include <vector>

// Saving over an order another desk may have changed since this one read it.
namespace store {

// An order as a desk read it: its values and, on a store that keeps one, the version they were stored
// at (0 on a store that keeps none: there the values themselves are compared).
struct Leida {
    Registro registro;
    std::int64_t version = 0;
};

// What became of a save over an order as read.
struct Escritura {
    enum class Desenlace { hecha, no_existe, cambiada };
    Desenlace desenlace = Desenlace::hecha;
    // When changed meanwhile: the order as stored now, to show what changed and to save over next.
    Leida guardada;
};

// Whether two reads of an order hold the same values, exactly: texts byte for byte, a number to the
// last bit, a text amount as text, a null only as a null.
bool mismos_valores(const Registro& una, const Registro& otra);
// The table's positions whose values differ between two reads, in the table's order.
std::vector<int> columnas_distintas(const Registro& una, const Registro& otra);

} // namespace store
