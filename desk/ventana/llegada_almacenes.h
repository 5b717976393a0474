#pragma once

#include "desk/apoyo/segundo_plano.h"

#include "store/ajuste.h"
#include "store/almacen.h"

#include <QObject>

#include <exception>
#include <memory>
#include <optional>

// The stores the window starts with, opened aside: loading a server's library and reaching the server
// take longer than making the widgets and need none of them.
class LlegadaAlmacenes {
public:
    // The window's store, and one for the first listing's thread, opened and being reached.
    struct Almacenes {
        std::unique_ptr<store::Almacen> ventana;
        std::unique_ptr<store::Almacen> carga;
        bool existe = false;
        std::exception_ptr sin_conexion; // why the store could not be asked whether it exists
    };

    // Begins opening them. Without `esperar_servidor` (the clerk stopped waiting for it already), a
    // server that does not answer at once is not waited for.
    LlegadaAlmacenes(const store::Ajuste& ajuste, bool esperar_servidor);

    // The stores once reached; a server that does not answer at once is waited for in sight, and the
    // clerk may open the window without it.
    Almacenes tomar();

private:
    const store::Ajuste& ajuste_;
    bool esperar_servidor_;
    // What the opening answers to, until the window stops waiting for it.
    std::unique_ptr<QObject> llegada_;
    // The stores once opened aside, as they arrived; none before.
    std::optional<segundo_plano::Resultado<Almacenes>> llegados_;
};
