#pragma once

#include "store/escritura.h"
#include "store/registro.h"

#include <functional>
#include <optional>
#include <stop_token>

class FormularioIngreso;
class Mesa;
class PanelLista;

namespace store {
class Almacen;
}

// A save over the chosen order goes through only while it is stored as the form read it. When another
// desk changed it meanwhile, the clerk is shown what changed ("Orden modificada") and decides: see the
// changes first ("Ver cambios"), save anyway field by field, or leave it.
class ConflictoOrden {
public:
    explicit ConflictoOrden(Mesa& mesa);

    enum class Sobrescritura { hecha, no_existe, dejada };
    // `despues` runs once the order is written, in the same wait.
    Sobrescritura actualizar(const store::Registro& cambiado,
                             const std::function<void(std::stop_token parar)>& despues = {});

private:
    // The order to write, merged field by field; none when the clerk looks at the changes first or cancels.
    std::optional<store::Registro> decidir_fusion(const store::Registro& leido,
                                                  const store::Registro& cambiado,
                                                  const store::Leida& guardada);
    // Shows the order as stored now in the form, the typing kept for Ctrl+Z, the order still chosen.
    void ver_cambios(const store::Leida& guardada);

    Mesa& mesa_;
    FormularioIngreso& formulario_;
    PanelLista& lista_;
    store::Almacen& almacen_;
};
