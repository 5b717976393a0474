/*
 * Prints the labels of the order chosen in the list, on the label printer or as a PDF. The action
 * runs through the window's guardia into imprimir_etiqueta, which settles the order and the number
 * of copies; imprimir then reads the order and the settings and picks the route. Each early exit
 * without a label says so on the message line.
 */
#include "desk/orden/etiqueta_orden.h"

#include "desk/apoyo/dialogos.h"
#include "desk/apoyo/espera.h"
#include "desk/lista/panel_lista.h"
#include "desk/orden/impresoras.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include "document/taller.h"
#include "document/visor.h"
#include "imprenta/etiqueta.h"

#include <QAction>
#include <QKeySequence>
#include <QTableView>

#include <optional>

EtiquetaOrden::EtiquetaOrden(Mesa& mesa, Impresoras& impresoras, const store::Ajuste& ajuste)
    : mesa_(mesa), impresoras_(impresoras), ajuste_(ajuste)
{
    QTableView* lista = mesa_.lista().lista();
    auto* accion = new QAction(QStringLiteral("Etiqueta…"), lista);
    accion->setObjectName(QStringLiteral("accion_etiqueta"));
    accion->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_L));
    accion->setShortcutContext(Qt::WindowShortcut);
    accion->setToolTip(QStringLiteral("Imprime la etiqueta del equipo de la orden elegida, con su código de "
                                      "barras (Ctrl+L)"));
    // The connection lives as long as the list, and the lambda uses `this`: this object must
    // outlive any triggering of the action.
    QObject::connect(accion, &QAction::triggered, lista, [this] {
        mesa_.guardia().ejecutar("etiqueta", QStringLiteral("No se imprimió la etiqueta"),
                                 [this] { imprimir_etiqueta(); });
    });
    // In the list's context menu; its shortcut is heard anywhere in the window.
    lista->addAction(accion);
}

void EtiquetaOrden::imprimir_etiqueta()
{
    // Taken before the dialog opens and passed on by value, so the question and the label speak of
    // the same order.
    const std::optional<std::int64_t> id = mesa_.lista().id_elegido();
    if (!id) {
        mesa_.mostrar_mensaje(
            QStringLiteral("No se imprimió ninguna etiqueta: elija antes la orden en la lista."),
            Mesa::Aviso::nota);
        return;
    }
    // One for the device, more for its charger or its case: Enter takes the one.
    const std::optional<int> copias = dialogos::pedir_numero(
        QStringLiteral("Etiqueta"), QStringLiteral("¿Cuántas etiquetas de la orden #%1?").arg(*id), 1, 1, 20);
    if (!copias) {
        mesa_.mostrar_mensaje(QStringLiteral("No se imprimió la etiqueta."), Mesa::Aviso::nota);
        return;
    }
    imprimir(*id, *copias);
}

void EtiquetaOrden::imprimir(std::int64_t id, int copias)
{
    // Declared outside the lambda, which fills it by reference; it is looked at once esperar has
    // returned. Empty means the store no longer has the order, though the list still showed it.
    std::optional<store::Registro> registro;
    espera::esperar(QStringLiteral("Leyendo la orden #%1…").arg(id),
                    [&](std::stop_token) { registro = mesa_.almacen().leer(id); });
    if (!registro) {
        mesa_.mostrar_mensaje(
            QStringLiteral("No se imprimió la etiqueta: la orden #%1 ya no existe.").arg(id),
            Mesa::Aviso::error);
        return;
    }
    // Read again for each label, so a changed printer setting counts from the next one without a
    // restart.
    const AjustesImpresion ajustes = leer_datos_taller(ruta_datos_taller(ajuste_)).impresion;
    if (!ajustes.etiquetadora.empty()) {
        // From here the message about the outcome is left to impresoras_.
        impresoras_.imprimir_etiqueta(*registro, copias, ajustes);
        return;
    }
    const std::string archivo = nombre_archivo_etiqueta(id);
    // The number of copies goes into composing the PDF itself. A false result means the viewer did
    // not open: the file's name is still reported, but as an error, so the clerk knows to open it.
    const bool visor = publicar_pdf(archivo, componer_pdf_etiqueta(*registro, ajustes.etiqueta, copias));
    QString hecho = QStringLiteral("PDF generado: %1").arg(QString::fromStdString(archivo));
    if (!visor)
        hecho += QStringLiteral("; no se pudo abrir el visor");
    mesa_.mostrar_mensaje(hecho, visor ? Mesa::Aviso::nota : Mesa::Aviso::error);
}
