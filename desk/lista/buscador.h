#pragma once

#include "desk/lista/busquedas.h"

#include "store/almacen.h"

class Mesa;

// The search buttons under the list: each asks what to find and lists what matches. Unsaved typing stays
// in the form, still that order's; a search that finds nothing says where else to look.
class Buscador {
public:
    explicit Buscador(Mesa& mesa);

    void buscar(const Busqueda& busqueda);

private:
    // Lists afresh for a search: the chosen order's unsaved typing stays in the form, and Ctrl+Z chooses
    // that order again.
    void cargar_sin_perder(const store::Filtro& filtro);

    Mesa& mesa_;
};
