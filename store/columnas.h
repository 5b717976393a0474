#pragma once

#include "registro.h"

#include <array>
#include <cstddef>
#include <string>

// The columns of `registros`, in the table's order, with everything the program shows of each:
// the list's heading, the form's label and place, the printed label. A new column is one row here
// (and its field in `Registro`, its widget kind, and the statements' text).
namespace store {

enum Posicion : int { Id, Nombre, Producto, Fecha, Marca, Falla, Reparacion, Estado, Monto };

// How the form edits a column.
enum class Campo { ninguno, fecha, texto, opciones };
enum class Lado { izquierda, derecha };

struct Columna {
    const char* nombre; // as the table declares it
    const char* encabezado;
    const char* etiqueta; // the form's label; nullptr when the form has no field for it
    Campo campo;
    Lado lado;
    int valor;                    // place among the form's values, the insert's and update's bind order
    const char* etiqueta_impresa; // its own block on the printed order; nullptr when printed elsewhere
    std::string Registro::*texto; // nullptr for the Id and the amount, which are not plain texts
};

inline constexpr int columnas_registro = 9;
inline constexpr int columnas_valores = 8;

// clang-format off
inline constexpr std::array<Columna, columnas_registro> columnas = {{
    {"Id",         "ID",         nullptr,                Campo::ninguno,  Lado::izquierda, -1, nullptr,                nullptr},
    {"Nombre",     "Nombre",     "Nombre Cliente:",      Campo::texto,    Lado::izquierda,  1, "Nombre Cliente:",      &Registro::nombre},
    {"Producto",   "Producto",   "Tipo de Producto:",    Campo::texto,    Lado::izquierda,  2, "Tipo de Producto:",    &Registro::producto},
    {"Fecha",      "Fecha",      "Fecha Recibido:",      Campo::fecha,    Lado::izquierda,  0, nullptr,                &Registro::fecha},
    {"Marca",      "Marca",      "Marca y Modelo:",      Campo::texto,    Lado::izquierda,  3, "Marca y Modelo:",      &Registro::marca},
    {"Falla",      "Falla",      "Falla Presentada:",    Campo::texto,    Lado::derecha,    4, "Falla del Producto:",  &Registro::falla},
    {"Reparacion", "Reparacion", "Reparación Aplicada:", Campo::texto,    Lado::derecha,    5, "Reparación Aplicada:", &Registro::reparacion},
    {"Estado",     "Estado",     "Estado Producto:",     Campo::opciones, Lado::derecha,    6, nullptr,                &Registro::estado},
    {"Monto",      "Monto",      "Monto a Pagar:",       Campo::texto,    Lado::derecha,    7, nullptr,                nullptr},
}};
// clang-format on

// The table's positions in the order of the form's values: fecha, nombre, producto, marca, falla,
// reparacion, estado, monto.
inline constexpr std::array<int, columnas_valores> orden_valores = [] {
    std::array<int, columnas_valores> orden{};
    for (int posicion = 0; posicion < columnas_registro; ++posicion)
        if (columnas[posicion].valor >= 0)
            orden[static_cast<std::size_t>(columnas[posicion].valor)] = posicion;
    return orden;
}();

// The columns kept as plain text (all but the Id and the amount): how many, and each one's place
// among them by the table's position (-1 for the others), so that a list can keep them side by side.
inline constexpr int columnas_texto = [] {
    int cuantas = 0;
    for (const Columna& columna : columnas)
        cuantas += columna.texto != nullptr;
    return cuantas;
}();
inline constexpr std::array<int, columnas_registro> lugar_texto = [] {
    std::array<int, columnas_registro> lugar{};
    int siguiente = 0;
    for (int posicion = 0; posicion < columnas_registro; ++posicion)
        lugar[static_cast<std::size_t>(posicion)] =
            columnas[static_cast<std::size_t>(posicion)].texto ? siguiente++ : -1;
    return lugar;
}();

// The eight values of an insert, in their bind order; an update adds the Id after them.
Parametros parametros_valores(const Registro& registro);

// The text of a column of the record; the amount as the list would show it.
std::string texto_columna(const Registro& registro, int posicion);

} // namespace store
