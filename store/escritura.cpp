/*
 * Compares two copies of an order column by column and merges the edits of two desks. One value
 * test per column decides both which columns differ and whether the other desk changed a field;
 * this desk's own edits are detected by text instead. The merge starts from the order as stored
 * now and lays this desk's values over it through the same function that can later settle a
 * dispute in this desk's favour.
 */
#include "escritura.h"

#include "columnas.h"

#include <cstdint>
#include <type_traits>
#include <variant>

namespace store {

namespace {

// A REAL column may hand back an integer that another program stored as one: it equals the real that is
// exactly that integer, and no other.
bool mismo_numero(std::int64_t entero, double real)
{
    // The upper bound is strict because 2^63 itself does not fit in 64 signed bits. The range is
    // tested before the cast, which is undefined for a real outside it; NaN fails both
    // comparisons.
    constexpr double limite = 9223372036854775808.0; // 2^63
    // Both directions are needed. Against 12, the real 12.5 truncates to 12 and is refused by the
    // comparison as reals; 9007199254740993 against 9007199254740992.0 is refused by the
    // comparison as integers, since the other would round them together.
    return real >= -limite && real < limite && static_cast<std::int64_t>(real) == entero &&
           static_cast<double>(entero) == real;
}

bool mismo_monto(const Valor& uno, const Valor& otro)
{
    return std::visit(
        [](const auto& a, const auto& b) {
            using A = std::decay_t<decltype(a)>;
            using B = std::decay_t<decltype(b)>;
            if constexpr (std::is_same_v<A, B>)
                return a == b;
            else if constexpr (std::is_same_v<A, std::int64_t> && std::is_same_v<B, double>)
                return mismo_numero(a, b);
            else if constexpr (std::is_same_v<A, double> && std::is_same_v<B, std::int64_t>)
                return mismo_numero(b, a);
            else
                return false;
        },
        uno, otro);
}

bool mismo_valor(const Registro& una, const Registro& otra, int posicion)
{
    // Id and Monto are handled first because they are not reached through the `texto` member
    // pointer used for the remaining columns.
    if (posicion == Id)
        return una.id == otra.id;
    if (posicion == Monto)
        return mismo_monto(una.monto, otra.monto);
    const auto campo = columnas[static_cast<std::size_t>(posicion)].texto;
    return una.*campo == otra.*campo;
}

} // namespace

bool mismos_valores(const Registro& una, const Registro& otra)
{
    return columnas_distintas(una, otra).empty();
}

std::vector<int> columnas_distintas(const Registro& una, const Registro& otra)
{
    std::vector<int> distintas;
    for (int posicion = 0; posicion < columnas_registro; ++posicion)
        if (!mismo_valor(una, otra, posicion))
            distintas.push_back(posicion);
    return distintas;
}

Fusion fusionar(const Registro& leido, const Registro& mio, const Registro& suyo)
{
    Fusion fusion{suyo, {}};
    fusion.registro.id = leido.id;
    for (int posicion = 0; posicion < columnas_registro; ++posicion) {
        // Texts are compared here because the form holds the amount as typed, so its stored type
        // could differ without any edit. A field left alone keeps the other desk's value, already
        // in place.
        if (posicion == Id || texto_columna(mio, posicion) == texto_columna(leido, posicion))
            continue;
        const bool cambiado_alla = !mismo_valor(leido, suyo, posicion);
        // Both wrote the same text: nothing to settle.
        if (cambiado_alla && texto_columna(mio, posicion) != texto_columna(suyo, posicion))
            fusion.en_disputa.push_back(posicion);
        else
            tomar_mio(fusion.registro, mio, posicion);
    }
    return fusion;
}

// The Id is ignored, so a merged order cannot change identity.
void tomar_mio(Registro& fusionado, const Registro& mio, int posicion)
{
    if (posicion == Monto)
        fusionado.monto = mio.monto;
    else if (posicion != Id)
        fusionado.*columnas[static_cast<std::size_t>(posicion)].texto =
            mio.*columnas[static_cast<std::size_t>(posicion)].texto;
}

} // namespace store
