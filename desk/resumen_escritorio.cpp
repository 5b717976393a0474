/*
 * Opens the summary of the orders from the list's menu or the keyboard, and prints it. The dialog
 * gets its reading and its printing as two callbacks, each run with the message for its own
 * failure. Printing composes a PDF from the sheet and the workshop's details, then tells the
 * result in one message.
 */
#include "escritorio.h"
#include "imagenes_ventana.h"
#include "linea_mensaje.h"
#include "panel_lista.h"
#include "resumen.h"

#include "document/resumen.h"
#include "document/taller.h"

#include <QAction>
#include <QKeySequence>
#include <QTableView>

void Escritorio::preparar_resumen()
{
    // In the list's own menu, beside the history, and at Ctrl+R anywhere in the window.
    QTableView* tree = lista_->lista();
    auto* resumen = new QAction(QStringLiteral("Resumen…"), tree);
    resumen->setObjectName(QStringLiteral("accion_resumen"));
    resumen->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_R));
    resumen->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(resumen, &QAction::triggered, ventana_.get(), [this] {
        ejecutar("Resumen", QStringLiteral("No se abrió el resumen"), [this] { abrir_resumen(); });
    });
    // The list's ActionsContextMenu policy, set in preparar_historial, turns this into a menu
    // entry; the shortcut alone needs only the action added.
    tree->addAction(resumen);
}

void Escritorio::abrir_resumen()
{
    // A dialog still among the window's children is used again, with its figures calculated
    // afresh.
    auto* dialogo = ventana_->findChild<DialogoResumen*>();
    if (!dialogo)
        dialogo = new DialogoResumen(
            ventana_.get(), *almacen_, fecha_actual_,
            [this](const std::function<void()>& leer) {
                proteger_accion("Resumen", QStringLiteral("No se calcularon las cifras del resumen"), leer);
            },
            [this](const HojaResumen& hoja, const std::string& archivo) {
                ejecutar("Imprimir resumen", QStringLiteral("No se imprimió el resumen"),
                         [&] { imprimir_resumen(hoja, archivo); });
            });
    dialogo->calcular();
    dialogo->show();
    dialogo->raise();
    dialogo->activateWindow();
}

void Escritorio::imprimir_resumen(const HojaResumen& hoja, const std::string& archivo)
{
    // The logo is judged as printing an order judges it.
    leer_logo();
    const DatosTaller taller = datos_taller_para_imprimir();
    // Taken now, because the message at the end would write over any warning left by the steps
    // above.
    const QString aviso_taller = linea_->texto();
    const bool visor = publicar_pdf_resumen(archivo, componer_pdf_resumen(hoja, taller));
    QString hecho = QStringLiteral("PDF generado: ") + QString::fromStdString(archivo);
    if (!visor)
        hecho += QStringLiteral("; no se pudo abrir el visor");
    if (!aviso_taller.isEmpty())
        hecho += QStringLiteral(". ") + aviso_taller;
    mostrar_mensaje(hecho, visor && aviso_taller.isEmpty() ? Aviso::nota : Aviso::error);
}
