/*
 * Adds the history action to the orders list and opens the history dialog on the order chosen
 * there. A dialog still alive under the window is used again, otherwise one is made. Bringing a
 * deleted order back goes from the dialog, through the desk's guard, to the callback given to the
 * constructor.
 */
#include "desk/dialogos/acceso_historial.h"

#include "desk/dialogos/historial.h"
#include "desk/lista/panel_lista.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include <QAction>
#include <QKeySequence>
#include <QTableView>

#include <utility>

AccesoHistorial::AccesoHistorial(QWidget* ventana, Mesa& mesa, QDate fecha_actual,
                                 std::function<bool(std::int64_t id)> recuperar)
    : ventana_(ventana), mesa_(mesa), fecha_actual_(fecha_actual), recuperar_(std::move(recuperar))
{
    // In the list's own menu, beside the exports, and at Ctrl+H anywhere in the window.
    QTableView* tabla = mesa.lista().lista();
    auto* historial = new QAction(QStringLiteral("Historial…"), tabla);
    historial->setObjectName(QStringLiteral("accion_historial"));
    historial->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    historial->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(historial, &QAction::triggered, ventana, [this] {
        mesa_.guardia().ejecutar("Historial", QStringLiteral("No se abrió el historial"),
                                 [this] { abrir_historial(); });
    });
    tabla->addAction(historial);
    // With this policy Qt builds the context menu from the table's actions, in the order they were
    // added.
    tabla->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void AccesoHistorial::abrir_historial()
{
    auto* dialogo = ventana_->findChild<DialogoHistorial*>();
    if (!dialogo)
        dialogo = new DialogoHistorial(
            ventana_, mesa_.almacen(),
            [this](std::int64_t id) {
                // Stays false unless `recuperar_` returns true, so an attempt that fails inside
                // the guard is told to the dialog as not done.
                bool hecha = false;
                mesa_.guardia().ejecutar("Recuperar", QStringLiteral("No se recuperó la orden"),
                                         [&] { hecha = recuperar_(id); });
                return hecha;
            },
            fecha_actual_);
    // Done at each opening, since a dialog used again would still be on the order chosen before.
    dialogo->mostrar_orden(mesa_.lista().id_elegido());
    dialogo->show();
    dialogo->raise();
    dialogo->activateWindow();
}
