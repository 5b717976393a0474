/*
 * Tells a client how their order stands by opening a prepared message in another program. avisar()
 * finds the chosen Id; avisar_orden() reads the order and its details, lets
 * contacto::preparar_aviso() choose the route and the address to open, opens it, and only then
 * records the notice in the store. A missing order, no route or a program that does not open each
 * end with a message and a return, so that none of them leaves a notice in the history.
 */
#include "desk/orden/aviso_cliente.h"

#include "desk/apoyo/espera.h"
#include "desk/dialogos/acceso_taller.h"
#include "desk/lista/panel_lista.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include "contacto/aviso.h"
#include "document/taller.h"
#include "document/visor.h"
#include "store/numeros.h"

#include <QAction>
#include <QKeySequence>
#include <QTableView>
#include <QWidget>

#include <optional>

namespace {

// The amount as the client reads it: a number with its sign, a text as typed, nothing for none.
std::string monto_para_aviso(const store::Valor& monto)
{
    const std::string texto = store::texto_monto(monto);
    // The kind is asked of `monto`, since `texto` is a string in both cases: an amount stored as
    // the text "a convenir" comes back as it is, without the "$ " a number gets.
    if (texto.empty() || std::holds_alternative<std::string>(monto))
        return texto;
    return "$ " + texto;
}

} // namespace

AvisoCliente::AvisoCliente(Mesa& mesa, const store::Ajuste& ajuste) : mesa_(mesa), ajuste_(ajuste)
{
    QTableView* lista = mesa_.lista().lista();
    auto* accion = new QAction(QStringLiteral("Avisar al cliente"), lista);
    accion->setObjectName(QStringLiteral("accion_avisar_cliente"));
    accion->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_A));
    accion->setShortcutContext(Qt::WindowShortcut);
    accion->setToolTip(QStringLiteral("Abre WhatsApp (o el correo) con el mensaje para el estado de la orden "
                                      "elegida (Ctrl+Mayús+A)"));
    QObject::connect(accion, &QAction::triggered, lista, [this] {
        mesa_.guardia().ejecutar("avisar", QStringLiteral("No se avisó al cliente"), [this] { avisar(); });
    });
    // In the list's context menu; its shortcut is heard anywhere in the window.
    lista->addAction(accion);
}

void AvisoCliente::avisar()
{
    const std::optional<std::int64_t> id = mesa_.lista().id_elegido();
    if (!id) {
        mesa_.mostrar_mensaje(QStringLiteral("No se avisó a nadie: elija antes la orden en la lista."),
                              Mesa::Aviso::nota);
        return;
    }
    avisar_orden(*id);
}

void AvisoCliente::avisar_orden(std::int64_t id)
{
    // As stored now: the status told is the one the history will keep.
    std::optional<store::Registro> registro;
    // Empty both when the order is gone and when it has no details; only `registro` tells the two
    // apart, so it is checked first.
    std::optional<store::DetallesGuardados> detalles;
    espera::esperar(QStringLiteral("Leyendo la orden #%1…").arg(id), [&](std::stop_token) {
        registro = mesa_.almacen().leer(id);
        if (registro)
            detalles = mesa_.almacen().leer_detalles(id);
    });
    if (!registro) {
        mesa_.mostrar_mensaje(QStringLiteral("No se avisó al cliente: la orden #%1 ya no existe.").arg(id),
                              Mesa::Aviso::error);
        return;
    }
    // Missing details do not stop the notice here: default ones go on to preparar_aviso(), which
    // decides whether there is a way to reach the client.
    const store::Detalles de = detalles ? detalles->detalles : store::Detalles{};
    // Filled by position: the values must keep the order DatosAviso takes them in, since two
    // swapped texts would still compile.
    const contacto::DatosAviso datos{registro->estado,   registro->nombre, std::to_string(id),
                                     registro->producto, registro->marca,  monto_para_aviso(registro->monto),
                                     de.telefono,        de.telefono2,     de.correo};
    const DatosTaller taller = datos_taller_para_imprimir(mesa_, ajuste_);
    const contacto::AjustesAviso ajustes = leer_datos_taller(ruta_datos_taller(ajuste_)).avisos;
    const contacto::Mensaje mensaje = contacto::preparar_aviso(datos, taller.nombre, ajustes);
    if (mensaje.via == contacto::Mensaje::Via::ninguna) {
        mesa_.mostrar_mensaje(QStringLiteral("No se avisó al cliente de la orden #%1: %2.")
                                  .arg(id)
                                  .arg(QString::fromStdString(mensaje.motivo)),
                              Mesa::Aviso::error);
        return;
    }
    // Past the check above, whatever is not WhatsApp is treated as mail; a further route would
    // need its own name here and in the messages below.
    const bool por_whatsapp = mensaje.via == contacto::Mensaje::Via::whatsapp;
    // This name goes to anotar_aviso() as well as to the screen, so changing its wording also
    // changes what is recorded.
    const QString via = por_whatsapp ? QStringLiteral("WhatsApp") : QStringLiteral("Correo");
    if (!abrir_con_visor(mensaje.url)) {
        mesa_.mostrar_mensaje(
            QStringLiteral("No se avisó al cliente: no se pudo abrir %1.")
                .arg(por_whatsapp ? QStringLiteral("WhatsApp") : QStringLiteral("el correo")),
            Mesa::Aviso::error);
        return;
    }
    // Opened is what the program can know: the clerk sends it from there.
    bool anotado = false;
    espera::esperar(QStringLiteral("Anotando el aviso de la orden #%1…").arg(id), [&](std::stop_token parar) {
        // False when the order was deleted after it was read above. The message is already open by
        // then and cannot be taken back, so the outcome is only told.
        anotado = mesa_.almacen().anotar_aviso(id, via.toStdString(), parar);
    });
    QString dicho =
        QStringLiteral("Aviso por %1 a %2 · %3 · orden #%4")
            .arg(via, QString::fromStdString(mensaje.destino), QString::fromStdString(registro->estado))
            .arg(id);
    // By mail, a `motivo` says why WhatsApp was passed over, and the clerk sees it in brackets; by
    // WhatsApp it is left out.
    if (!por_whatsapp && !mensaje.motivo.empty())
        dicho += QStringLiteral(" (sin WhatsApp: %1)").arg(QString::fromStdString(mensaje.motivo));
    if (!anotado)
        dicho += QStringLiteral("; la orden ya no existe y el aviso no quedó en el historial");
    // An unrecorded notice is shown as an error even though the message did open, because the
    // history will not show it.
    mesa_.mostrar_mensaje(dicho, anotado ? Mesa::Aviso::nota : Mesa::Aviso::error);
}
