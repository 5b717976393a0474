#pragma once

#include "store/almacen.h"
#include "store/columnas.h"

#include <array>

// The search buttons under the list, one row each: which column it searches and how it asks.
struct Busqueda {
    const char* nombre_objeto;
    const char* boton;
    const char* titulo;   // the prompt's title; nullptr when the button asks nothing
    const char* pregunta; // the prompt's text
    int buscada;          // the column searched, or store::Filtro::todas for every order
    // An answer that lists every order instead of searching for itself; nullptr when none does.
    const char* palabra_todos;
    bool ofrece_opciones; // whether the prompt offers the column's choices (the statuses)
    int fila;
    int columna;
};

// clang-format off
inline constexpr std::array<Busqueda, 4> busquedas = {{
    {"buscar_cliente_button", "Buscar Cliente", "Buscar Cliente", "Ingrese el nombre del cliente:", store::Nombre,            "todos", false, 0, 0},
    {"buscar_equipo_button",  "Buscar Equipo",  "Buscar Equipo",  "Ingrese el nombre del equipo:",  store::Producto,          nullptr, false, 1, 0},
    {"buscar_estado_button",  "Buscar Estado",  "Buscar Estado",  "Ingrese el estado:",             store::Estado,            nullptr, true,  0, 1},
    {"ver_todos_button",      "Ver Todos",      nullptr,          nullptr,                          store::Filtro::todas,     nullptr, false, 1, 1},
}};
// clang-format on

inline constexpr const Busqueda& busqueda_cliente = busquedas[0];
inline constexpr const Busqueda& busqueda_equipo = busquedas[1];
inline constexpr const Busqueda& busqueda_estado = busquedas[2];
inline constexpr const Busqueda& ver_todos = busquedas[3];
