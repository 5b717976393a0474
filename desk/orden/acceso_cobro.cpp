/*
 * Takes a payment for the order chosen in the list, from the menu action to the saved result. The
 * action runs cobrar() through the window's guard; it turns the selection into an Id, and
 * cobrar_orden() reads the order and its payments before opening a dialog. The dialog holds a
 * callback that saves a payment and hands back the store's answer. open() does not block, so the
 * callback runs after cobrar_orden() has returned: it keeps its own copies of the Id and the name,
 * and this object must outlive the dialog.
 */
#include "desk/orden/acceso_cobro.h"

#include "desk/apoyo/espera.h"
#include "desk/lista/panel_lista.h"
#include "desk/orden/atiende.h"
#include "desk/orden/dialogo_cobro.h"
#include "desk/orden/miles.h"
#include "desk/orden/saldo_orden.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include <QAction>
#include <QKeySequence>
#include <QTableView>

#include <optional>

AccesoCobro::AccesoCobro(Mesa& mesa, const Atiende& atiende, SaldoOrden& saldo)
    : mesa_(mesa), atiende_(atiende), saldo_(saldo)
{
    QTableView* lista = mesa_.lista().lista();
    auto* accion = new QAction(QStringLiteral("Cobrar…"), lista);
    accion->setObjectName(QStringLiteral("accion_cobrar"));
    accion->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    accion->setShortcutContext(Qt::WindowShortcut);
    accion->setToolTip(QStringLiteral("Seña, pago o devolución de la orden elegida (Ctrl+Mayús+P)"));
    // The list is the connection's context, so the connection ends with the list; nothing ties it
    // to this object, which must live as long as the action can fire.
    QObject::connect(accion, &QAction::triggered, lista, [this] {
        mesa_.guardia().ejecutar("cobrar", QStringLiteral("No se cobró"), [this] { cobrar(); });
    });
    lista->addAction(accion);
}

void AccesoCobro::cobrar()
{
    const std::optional<std::int64_t> id = mesa_.lista().id_elegido();
    if (!id) {
        mesa_.mostrar_mensaje(QStringLiteral("No se cobró: elija antes la orden en la lista."),
                              Mesa::Aviso::nota);
        return;
    }
    cobrar_orden(*id);
}

void AccesoCobro::cobrar_orden(std::int64_t id)
{
    std::optional<store::Registro> registro;
    std::vector<store::Pago> pagos;
    espera::esperar(QStringLiteral("Leyendo la orden #%1…").arg(id), [&](std::stop_token) {
        registro = mesa_.almacen().leer(id);
        if (registro)
            pagos = mesa_.almacen().pagos(id);
    });
    // Needed at two moments: now, if the order is already gone, and later from the callback, if it
    // disappears while the dialog is open. Hence the captures by value.
    const auto sin_orden = [this, id] {
        mesa_.mostrar_mensaje(QStringLiteral("No se cobró: la orden #%1 ya no existe.").arg(id),
                              Mesa::Aviso::error);
    };
    if (!registro) {
        sin_orden();
        return;
    }
    // Read once, so that the dialog and the final message name the same person even if the choice
    // changes meanwhile.
    const QString atiende = atiende_.nombre();
    auto* dialogo = new DialogoCobro(
        *registro, pagos, atiende,
        [this, id, atiende, sin_orden](const store::PagoNuevo& pago) {
            store::Aceptacion aceptacion;
            // Tells an answer of the store from the untouched `aceptacion` left when the guard
            // stops a failure: it turns true only after registrar_pago() returns.
            bool respondio = false;
            mesa_.guardia().proteger_accion("cobrar", QStringLiteral("No se cobró"), [&] {
                espera::esperar(QStringLiteral("Guardando el pago de la orden #%1…").arg(id),
                                [&](std::stop_token parar) {
                                    aceptacion = mesa_.almacen().registrar_pago(id, pago, parar);
                                    respondio = true;
                                });
            });
            // A failure the guard said leaves the dialog open with the typing, as a refusal does.
            if (!respondio)
                return store::Aceptacion{store::Aceptacion::Desenlace::rechazada,
                                         "no se pudo guardar el pago (la línea de mensajes dice por qué)", 0};
            if (aceptacion.desenlace == store::Aceptacion::Desenlace::sin_orden) {
                sin_orden();
            } else if (aceptacion.aceptada()) {
                QString dicho = QStringLiteral("%1 de %2 · %3 · orden #%4")
                                    .arg(QString::fromUtf8(store::nombre_tipo_pago(pago.tipo)),
                                         texto_pesos(pago.centavos), QString::fromStdString(pago.metodo))
                                    .arg(id);
                if (!atiende.isEmpty())
                    dicho += QStringLiteral(" · ") + atiende;
                mesa_.mostrar_mensaje(dicho, Mesa::Aviso::nota);
                // Only an accepted payment changes the balance, so a refusal asks for no new
                // reading.
                saldo_.pedir_lectura();
            }
            return aceptacion;
        },
        mesa_.lista().lista()->window());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->open();
}
