/*
 * Adds the summary action to the orders list, opens the summary dialog with fresh figures, and
 * prints its sheet. The dialog gets the store to read from and callbacks for the rest, so that its
 * calculations and its printing both run under the desk's guard. Printing ends in
 * `imprimir_hoja_taller`, which supplies the workshop's details and publishes the PDF.
 */
#include "desk/dialogos/acceso_resumen.h"

#include "desk/dialogos/acceso_taller.h"
#include "desk/dialogos/resumen.h"
#include "desk/lista/panel_lista.h"
#include "desk/lista/pendientes_lista.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include "document/resumen.h"
#include "document/taller.h"

#include <QAction>
#include <QKeySequence>
#include <QTableView>

AccesoResumen::AccesoResumen(QWidget* ventana, Mesa& mesa, const store::Ajuste& ajuste, QDate fecha_actual,
                             std::function<void(QDate, QDate)> abrir_caja)
    : ventana_(ventana), mesa_(mesa), ajuste_(ajuste), fecha_actual_(fecha_actual),
      abrir_caja_(std::move(abrir_caja))
{
    // In the list's own menu, beside the history, and at Ctrl+R anywhere in the window.
    QTableView* tabla = mesa.lista().lista();
    auto* resumen = new QAction(QStringLiteral("Resumen…"), tabla);
    resumen->setObjectName(QStringLiteral("accion_resumen"));
    resumen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    resumen->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(resumen, &QAction::triggered, ventana, [this] {
        mesa_.guardia().ejecutar("Resumen", QStringLiteral("No se abrió el resumen"),
                                 [this] { abrir_resumen(); });
    });
    // Only the action is added here; the policy that turns the table's actions into its menu is
    // set by `AccesoHistorial`.
    tabla->addAction(resumen);
}

void AccesoResumen::abrir_resumen()
{
    auto* dialogo = ventana_->findChild<DialogoResumen*>();
    if (!dialogo)
        dialogo = new DialogoResumen(
            ventana_, mesa_.almacen(), fecha_actual_,
            [this](const std::function<void()>& leer) {
                mesa_.guardia().proteger_accion(
                    "Resumen", QStringLiteral("No se calcularon las cifras del resumen"), leer);
            },
            [this](const HojaResumen& hoja, const std::string& archivo) {
                mesa_.guardia().ejecutar("Imprimir resumen", QStringLiteral("No se imprimió el resumen"),
                                         [&] { imprimir_resumen(hoja, archivo); });
            });
    // From here on the steps are the same for a new dialog and one found open: the counts and the
    // figures are renewed before it is shown, so an old window does not come forward with old
    // numbers.
    dialogo->ofrecer_caja(abrir_caja_);
    // The list's own counts, as its buttons show them now.
    dialogo->mostrar_pendientes(mesa_.lista().pendientes().cuentas());
    dialogo->calcular();
    dialogo->show();
    dialogo->raise();
    dialogo->activateWindow();
}

void AccesoResumen::imprimir_resumen(const HojaResumen& hoja, const std::string& archivo)
{
    // `hoja` can be captured by reference because the sheet is composed before this call returns.
    imprimir_hoja_taller(mesa_, ajuste_, archivo,
                         [&](const DatosTaller& taller) { return componer_pdf_resumen(hoja, taller); });
}
