#pragma once

#include "desk/dialogos/pagina_impresoras.h"
#include "desk/orden/envio_impresion.h"

#include "document/ajustes_impresion.h"
#include "document/taller.h"
#include "store/detalles.h"
#include "store/registro.h"

#include <optional>

class Mesa;

// What goes to the desk's printers rather than to a file: the order's sheet or its ticket, the device's
// label, the test pages. Each is composed here, on the window's thread (it takes milliseconds), and sent
// aside by `EnvioImpresion`.
class Impresoras {
public:
    explicit Impresoras(Mesa& mesa);

    // The order as the settings say: on the printer (the sheet, one or two copies to a page) or on the
    // receipt printer. Not for the PDF file, which "Imprimir" writes itself. `antes` is what saving it
    // just said, if it was saved; a warning when not `antes_bien`.
    void imprimir_orden(const store::Registro& orden, const DatosTaller& taller,
                        const store::DetallesGuardados* detalles, std::optional<int> dias_garantia,
                        const AjustesImpresion& ajustes, const QString& antes = {}, bool antes_bien = true);
    // `copias` labels on the label printer.
    void imprimir_etiqueta(const store::Registro& orden, int copias, const AjustesImpresion& ajustes);
    // The test page of the printer the settings name, as they stand in the dialog.
    void probar(PaginaImpresoras::Prueba prueba, const AjustesImpresion& ajustes, const DatosTaller& taller,
                EnvioImpresion::Avisar avisar);

private:
    Mesa& mesa_;
    EnvioImpresion envio_;
};
