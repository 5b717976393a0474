/*
 * Puts the cash dialog within reach of the list's menu and of Ctrl+J. The action goes through
 * abrir_caja, which runs mostrar_caja under the desk's guard; the dialog gets two callbacks that
 * bring its reads and its printing back through that same guard, each with its own failure text.
 */
#include "desk/dialogos/acceso_caja.h"

#include "desk/dialogos/acceso_taller.h"
#include "desk/dialogos/caja.h"
#include "desk/lista/panel_lista.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include "document/caja.h"
#include "document/taller.h"

#include <QAction>
#include <QKeySequence>
#include <QTableView>

AccesoCaja::AccesoCaja(QWidget* ventana, Mesa& mesa, const store::Ajuste& ajuste, QDate fecha_actual)
    : ventana_(ventana), mesa_(mesa), ajuste_(ajuste), fecha_actual_(fecha_actual)
{
    // In the list's own menu, beside the summary, and at Ctrl+J anywhere in the window.
    QTableView* tabla = mesa.lista().lista();
    auto* caja = new QAction(QStringLiteral("Caja…"), tabla);
    caja->setObjectName(QStringLiteral("accion_caja"));
    caja->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_J));
    caja->setShortcutContext(Qt::WindowShortcut);
    // The same date twice asks for the current day alone. The action holds `this`, so this object
    // must last as long as the action can be triggered.
    QObject::connect(caja, &QAction::triggered, ventana,
                     [this] { abrir_caja(fecha_actual_, fecha_actual_); });
    tabla->addAction(caja);
}

void AccesoCaja::abrir_caja(QDate desde, QDate hasta)
{
    mesa_.guardia().ejecutar("Caja", QStringLiteral("No se abrió la caja"),
                             [&] { mostrar_caja(desde, hasta); });
}

void AccesoCaja::mostrar_caja(QDate desde, QDate hasta)
{
    // A dialog the window still owns is used again, so a second call brings it forward instead of
    // opening another.
    auto* dialogo = ventana_->findChild<DialogoCaja*>();
    if (!dialogo)
        dialogo = new DialogoCaja(
            ventana_, mesa_.almacen(), fecha_actual_,
            [this](const std::function<void()>& leer) {
                mesa_.guardia().proteger_accion("Caja", QStringLiteral("No se leyeron los cobros"), leer);
            },
            [this](const CierreCaja& cierre, const std::string& archivo) {
                mesa_.guardia().ejecutar("Imprimir cierre de caja",
                                         QStringLiteral("No se imprimió el cierre de caja"),
                                         [&] { imprimir_cierre(cierre, archivo); });
            });
    dialogo->show();
    dialogo->raise();
    dialogo->activateWindow();
    // Done for a new dialog and a reused one alike, so that the latter moves to the dates now
    // asked for.
    dialogo->elegir(desde, hasta);
}

void AccesoCaja::imprimir_cierre(const CierreCaja& cierre, const std::string& archivo)
{
    // Only the page's content is composed here; imprimir_hoja_taller supplies the workshop's data
    // to the lambda.
    imprimir_hoja_taller(mesa_, ajuste_, archivo,
                         [&](const DatosTaller& taller) { return componer_pdf_caja(cierre, taller); });
}
