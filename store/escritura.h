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

// A save over an order another desk changed since this one read it, field by field: a field only this
// desk changed takes its value, a field only the other desk changed keeps the other's, and a field both
// changed to different values is for the clerk to settle.
struct Fusion {
    // The order to write: as stored now, with this desk's changes; a disputed field holds the other's.
    Registro registro;
    // The disputed fields, by the table's position, in its order.
    std::vector<int> en_disputa;
};
// `leido`: the order as this desk read it; `mio`: the form's values (the amount as typed); `suyo`: as
// stored now. A field counts as changed here when its text differs from what was read, as the form
// compares it.
Fusion fusionar(const Registro& leido, const Registro& mio, const Registro& suyo);
// Puts this desk's value of one field into a merged order (a disputed one the clerk settled as theirs).
void tomar_mio(Registro& fusionado, const Registro& mio, int posicion);

} // namespace store
