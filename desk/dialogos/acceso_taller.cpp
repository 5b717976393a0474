/*
 * Opens the workshop's dialog, with its printers' page and database panel, and supplies the
 * workshop's details to whatever is printed. The details live in a local file and, on a server,
 * also in its store; where the server has them, they win, both for editing and for printing. Slow
 * work, such as asking the server or listing the printers, runs aside, and its failures end as
 * messages. `imprimir_hoja_taller` is the common path of the sheets: it gets the details, has the
 * caller compose the PDF, publishes it and says how it went.
 */
#include "desk/dialogos/acceso_taller.h"

#include "desk/apoyo/espera.h"
#include "desk/apoyo/guardia.h"
#include "desk/apoyo/segundo_plano.h"
#include "desk/dialogos/boton_esquina.h"
#include "desk/dialogos/pagina_impresoras.h"
#include "desk/dialogos/panel_base.h"
#include "desk/dialogos/taller.h"
#include "desk/orden/impresoras.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/imagenes_ventana.h"
#include "desk/ventana/mesa.h"

#include "document/visor.h"
#include "imprenta/cola_impresion.h"
#include "imprenta/fallo_impresion.h"
#include "store/almacen.h"

#include <QDialog>
#include <QDir>
#include <QFrame>
#include <QKeySequence>
#include <QToolButton>
#include <QVBoxLayout>

#include <utility>

namespace {

// Filled by position, so the order here has to follow the members of `TallerServidor`.
store::TallerServidor guardado_de(const DatosTaller& datos)
{
    return {datos.nombre, datos.lineas, datos.condiciones};
}

// What the message line says of the file as read: damaged or unreadable, or read as Latin-1.
QString decir_lectura(const LecturaTaller& lectura, const QString& nombre)
{
    // An empty text means there is nothing to say, and the callers test for that. A damaged or
    // unreadable file returns before the encoding is looked at, so one file gives one message.
    switch (lectura.estado) {
    case LecturaTaller::Estado::danado:
        return QStringLiteral(
                   "No se usaron los datos del taller: el archivo %1 está dañado; se usan los de ejemplo.")
            .arg(nombre);
    case LecturaTaller::Estado::ilegible:
        return QStringLiteral("No se usaron los datos del taller: no se pudo leer el archivo %1; se usan los "
                              "de ejemplo.")
            .arg(nombre);
    case LecturaTaller::Estado::sin_archivo:
    case LecturaTaller::Estado::leido:
        break;
    }
    if (lectura.codificacion == LecturaTaller::Codificacion::latin1)
        return QStringLiteral("El archivo %1 no está en UTF-8: se leyó como Latin-1 (Windows-1252); al "
                              "guardar los datos del taller se escribirá en UTF-8.")
            .arg(nombre);
    return {};
}

} // namespace

AccesoTaller::AccesoTaller(QWidget* ventana, QFrame* marco, Mesa& mesa, Impresoras& impresoras,
                           const store::Ajuste& ajuste, QDate fecha_actual)
    : ventana_(ventana), mesa_(mesa), impresoras_(impresoras), ajuste_(ajuste), fecha_actual_(fecha_actual)
{
    QToolButton* boton =
        crear_boton_esquina(marco, ventana, 0,
                            {"boton_taller", QStringLiteral("⚙"),
                             QStringLiteral("Datos del taller: nombre, renglones y condiciones (Ctrl+,)"),
                             QStringLiteral("Datos del taller")},
                            QKeySequence(Qt::CTRL | Qt::Key_Comma));
    QObject::connect(boton, &QToolButton::clicked, ventana_, [this] {
        mesa_.guardia().ejecutar("Datos del taller", QStringLiteral("No se abrieron los datos del taller"),
                                 [this] { abrir_datos_taller(); });
    });

    // A damaged file, or one read as Latin-1, is said at once, not only at the first print.
    const std::filesystem::path archivo = ruta_datos_taller(ajuste_);
    // Read for its message only: the details are read again when the dialog opens or something is
    // printed. The server is not asked here.
    const LecturaTaller lectura = leer_datos_taller(archivo);
    if (const QString dicho = decir_lectura(lectura, nombre_archivo(archivo)); !dicho.isEmpty())
        mesa_.mostrar_mensaje(dicho, Mesa::Aviso::error);
}

void AccesoTaller::abrir_datos_taller()
{
    // Looked for before anything is read, so that an open dialog keeps what the user has typed in
    // it.
    if (auto* abierto = ventana_->findChild<DialogoTaller*>()) {
        abierto->raise();
        abierto->activateWindow();
        return;
    }
    const std::filesystem::path archivo = ruta_datos_taller(ajuste_);
    LecturaTaller lectura = leer_datos_taller(archivo);
    // On a server its details are the workshop's: this desk's file takes them first, so that the dialog
    // edits what every counter prints.
    const std::optional<store::TallerServidor> del_servidor = leer_taller_guardado(mesa_.almacen());
    // Written only when the two differ. The file is then read again, so that `lectura` describes
    // it as it now is: a damaged file just replaced by the server's details is not reported as
    // damaged below.
    if (del_servidor && datos_de(*del_servidor) != lectura.datos) {
        seguir_tras(QStringLiteral("No se guardaron aquí los datos del taller que tiene el servidor"),
                    [&] { guardar_datos_taller(archivo, datos_de(*del_servidor)); });
        lectura = leer_datos_taller(archivo);
    }
    if (const QString dicho = decir_lectura(lectura, nombre_archivo(archivo)); !dicho.isEmpty())
        mesa_.mostrar_mensaje(dicho, Mesa::Aviso::error);
    auto* dialogo = new DialogoTaller(
        archivo, std::move(lectura), fecha_actual_,
        [this](const QString& texto, Mesa::Aviso aviso) { mesa_.mostrar_mensaje(texto, aviso); }, ventana_);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    // On a server, accepting also sends the details there. They are taken from the dialog before
    // the wait, so the work inside it touches no widget.
    if (ajuste_.es_servidor())
        QObject::connect(dialogo, &QDialog::accepted, ventana_, [this, dialogo] {
            const store::TallerServidor guardado = guardado_de(dialogo->datos());
            mesa_.guardia().proteger_accion(
                "Datos del taller",
                QStringLiteral("Los datos se guardaron en este equipo, pero no en el servidor"), [&] {
                    espera::esperar(QStringLiteral("Guardando los datos del taller en el servidor…"),
                                    [&](std::stop_token) { mesa_.almacen().guardar_taller(guardado); });
                });
        });
    // Both parts have to be in place before `open`, which shows the dialog and returns at once.
    preparar_impresoras(*dialogo);
    agregar_base_datos(*dialogo);
    dialogo->open();
}

void AccesoTaller::preparar_impresoras(DialogoTaller& dialogo)
{
    PaginaImpresoras* pagina = dialogo.pagina_impresoras();
    // `dialogo` is held by reference because the page belongs to it. Its details are asked for at
    // each test, so the page prints what the dialog holds at that moment and not what it held on
    // opening.
    pagina->al_probar([this, &dialogo](PaginaImpresoras::Prueba prueba, const AjustesImpresion& ajustes,
                                       std::function<void(const QString&, bool)> avisar) {
        mesa_.guardia().proteger_accion(
            "Página de prueba", QStringLiteral("No se imprimió la página de prueba"),
            [&] { impresoras_.probar(prueba, ajustes, dialogo.datos(), std::move(avisar)); });
    });
    // A print system that does not answer must not hold the dialog: the queues come when they come.
    segundo_plano::ejecutar(
        pagina, [] { return listar_impresoras(); },
        [pagina](segundo_plano::Resultado<std::vector<Impresora>> resultado) {
            std::vector<std::string> colas;
            QString problema;
            // `tomar` throws here what the listing threw on its thread, so the failures are caught
            // where the result is taken and not inside the job.
            try {
                for (const Impresora& impresora : resultado.tomar())
                    colas.push_back(impresora.cola);
                if (colas.empty())
                    problema = QStringLiteral("No hay impresoras instaladas en este equipo.");
            } catch (const FalloImpresion& fallo) {
                problema = QStringLiteral("No se listaron las impresoras: %1.")
                               .arg(QString::fromStdString(fallo.explicacion()));
            } catch (const std::exception& fallo) {
                // A general `what()` may carry system text in the locale's encoding, unlike the
                // explanation above, which is taken as UTF-8.
                problema = QStringLiteral("No se listaron las impresoras: %1.")
                               .arg(QString::fromLocal8Bit(fallo.what()));
            }
            // Reached after a failure too, then with no queues and the reason in `problema`, so
            // the page is not left waiting for a list.
            pagina->mostrar_impresoras(colas, problema);
        });
}

std::optional<store::TallerServidor> leer_taller_guardado(store::Almacen& almacen)
{
    // Filled by the work inside the wait; returning it relies on `esperar` coming back once the
    // read is over.
    std::optional<store::TallerServidor> taller;
    espera::esperar(QStringLiteral("Leyendo los datos del taller…"),
                    [&](std::stop_token) { taller = almacen.leer_taller(); });
    return taller;
}

DatosTaller datos_taller_para_imprimir(Mesa& mesa, const store::Ajuste& ajuste)
{
    // Every counter on a server prints the details it keeps; a file's are in taller.ini.
    if (const std::optional<store::TallerServidor> del_servidor = leer_taller_guardado(mesa.almacen()))
        return datos_de(*del_servidor);
    const std::filesystem::path archivo = ruta_datos_taller(ajuste);
    LecturaTaller lectura = leer_datos_taller(archivo);
    QStringList dicho;
    // A file read as Latin-1 is not mentioned here: its details are used as read, and the window
    // and the dialog say it. The sample details can still bring the second message, so both are
    // joined into one.
    if (lectura.estado == LecturaTaller::Estado::danado || lectura.estado == LecturaTaller::Estado::ilegible)
        dicho << decir_lectura(lectura, nombre_archivo(archivo));
    if (const std::string perdidas = letras_no_imprimibles(lectura.datos); !perdidas.empty())
        dicho << decir_no_imprimibles(perdidas);
    if (!dicho.isEmpty())
        mesa.mostrar_mensaje(dicho.join(QLatin1Char(' ')), Mesa::Aviso::error);
    // A member of a local is not moved on return by itself; without `std::move` the details would
    // be copied.
    return std::move(lectura.datos);
}

void imprimir_hoja_taller(Mesa& mesa, const store::Ajuste& ajuste, const std::string& archivo,
                          const std::function<std::vector<unsigned char>(const DatosTaller&)>& componer)
{
    // Called for its effect alone, its result dropped; coming first, a failure in it leaves
    // nothing composed or published.
    leer_logo();
    const DatosTaller taller = datos_taller_para_imprimir(mesa, ajuste);
    // Read back before the closing message takes its place on the line; it is added to the end of
    // that message.
    const QString aviso_taller = mesa.linea().texto();
    // The sheet is composed in full before `publicar_pdf` is entered, so a failure in `componer`
    // leaves `archivo` untouched. The result says whether the viewer opened.
    const bool visor = publicar_pdf(archivo, componer(taller));
    // With "resumen.pdf", no viewer and a notice N the line reads "PDF generado: resumen.pdf; no
    // se pudo abrir el visor. N", and it is shown as an error though the PDF exists; a plain note
    // needs both to be well.
    QString hecho = QStringLiteral("PDF generado: ") + QString::fromStdString(archivo);
    if (!visor)
        hecho += QStringLiteral("; no se pudo abrir el visor");
    if (!aviso_taller.isEmpty())
        hecho += QStringLiteral(". ") + aviso_taller;
    mesa.mostrar_mensaje(hecho, visor && aviso_taller.isEmpty() ? Mesa::Aviso::nota : Mesa::Aviso::error);
}

void AccesoTaller::agregar_base_datos(QDialog& dialogo)
{
    const std::string& en_uso = ajuste_.texto();
    // The file a copy reads is this folder's own, also while the desk works on a server.
    const std::filesystem::path propio =
        ajuste_.es_servidor() ? std::filesystem::path(store::base_predeterminada) : ajuste_.archivo();
    auto* panel = new PanelBaseDatos(QDir::currentPath(), propio, en_uso, &dialogo);
    // The cast is not checked: the dialog's main layout has to be a `QVBoxLayout`.
    auto* pila = static_cast<QVBoxLayout*>(dialogo.layout());
    // Goes in just before the last item: with four items the index is 3, and the old fourth stays
    // at the foot.
    pila->insertWidget(pila->count() - 1, panel);
    // Qt runs slots in the order they were connected, so on a server the details are sent there
    // before the panel saves its choice.
    QObject::connect(&dialogo, &QDialog::accepted, panel, &PanelBaseDatos::guardar);
}
