#pragma once

#include "desk/orden/guardado_orden.h"

#include "store/ajuste.h"
#include "store/detalles.h"

#include <cstdint>
#include <optional>

class Impresoras;
class Mesa;

// "Imprimir" (Ctrl+P): the order as stored now, as a PDF opened in the viewer, or on the printer or the
// receipt printer the desk's settings name. Unsaved typing in the form is saved first, or left, or the
// printing cancelled, as the clerk answers.
class ImpresionOrden {
public:
    ImpresionOrden(Mesa& mesa, GuardadoOrden& guardado, Impresoras& impresoras, const store::Ajuste& ajuste);

    void imprimir_registro();

private:
    using Guardada = GuardadoOrden::Guardada;
    // The order to print; none to print nothing.
    std::optional<std::int64_t> decidir_que_imprimir(std::optional<Guardada>& guardada);
    // Prints an order as stored now; what saving it said, if it was just saved, goes first.
    void imprimir_orden(std::int64_t id, const std::optional<Guardada>& guardada);

    Mesa& mesa_;
    GuardadoOrden& guardado_;
    Impresoras& impresoras_;
    const store::Ajuste& ajuste_;
};
