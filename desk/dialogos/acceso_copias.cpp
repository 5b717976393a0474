/*
 * Puts the backup button at the window's edge, opens the backup dialog from it, and runs the day's
 * automatic copy on a thread of its own. The dialog reaches the desk through the callbacks put in
 * its options, and a restore comes out as the `restaurada` signal. The daily job takes what it
 * needs from the settings before its thread starts, and its outcome comes back as an optional
 * text: none when there is nothing to tell, otherwise the reason, shown as an error message.
 */
#include "desk/dialogos/acceso_copias.h"

#include "desk/apoyo/segundo_plano.h"
#include "desk/dialogos/boton_esquina.h"
#include "desk/dialogos/copias.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include "document/archivo_seguro.h"
#include "document/taller.h"
#include "store/almacen.h"
#include "store/copias.h"

#include <QKeySequence>
#include <QToolButton>

#include <condition_variable>
#include <iostream>
#include <mutex>

namespace fs = std::filesystem;

namespace {

// A leftover younger than this may be a copy or a write another window of the program is making.
constexpr auto antiguedad_restos = std::chrono::hours(1);

} // namespace

AccesoCopias::AccesoCopias(QWidget* ventana, QFrame* marco, Mesa& mesa, const store::Ajuste& ajuste,
                           QDate fecha_actual)
    : ventana_(ventana), mesa_(mesa), ajuste_(ajuste), fecha_actual_(fecha_actual)
{
    // Under the workshop's button.
    QToolButton* boton =
        crear_boton_esquina(marco, ventana, 1,
                            {"boton_copias", QStringLiteral("⛁"),
                             QStringLiteral("Copias de seguridad: hacer una, restaurarla (Ctrl+Mayús+C)"),
                             QStringLiteral("Copias de seguridad")},
                            QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C));
    // The connection lives as long as the button and `ventana_`, while the lambda works through
    // `this`: this object has to be there for as long as the button can be clicked.
    QObject::connect(boton, &QToolButton::clicked, ventana_, [this] {
        mesa_.guardia().ejecutar("Copias de seguridad",
                                 QStringLiteral("No se abrieron las copias de seguridad"),
                                 [this] { abrir_copias(); });
    });
}

void AccesoCopias::abrir_copias()
{
    // One dialog at a time: it is a child of the window and deletes itself on closing, so one
    // found here is brought to the front with its state kept.
    if (auto* abierto = ventana_->findChild<DialogoCopias*>()) {
        abierto->raise();
        abierto->activateWindow();
        return;
    }
    DialogoCopias::Opciones opciones;
    // Made absolute now, so that a later change of working directory cannot point the dialog at
    // another file.
    opciones.archivo_datos = fs::absolute(ajuste_.archivo());
    opciones.acompanantes = {fs::absolute(ruta_datos_taller(ajuste_))};
    opciones.es_servidor = ajuste_.es_servidor();
    opciones.avisar = [this](const QString& texto, Mesa::Aviso aviso) {
        mesa_.mostrar_mensaje(texto, aviso);
    };
    opciones.antes_de_restaurar = [this] { mesa_.terminar_carga(); };
    opciones.al_restaurar = [this] { emit restaurada(); };
    auto* dialogo = new DialogoCopias(std::move(opciones), ventana_);
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    // `open` returns at once, so the guard around this method covers the opening and not what the
    // user does later in the dialog.
    dialogo->open();
}

void AccesoCopias::comenzar_copia_diaria()
{
    const bool servidor = ajuste_.es_servidor();
    // Printed orders go to the working directory (the documents folder from the menu); exports are
    // offered beside the orders, where taller.ini is too.
    std::vector<fs::path> carpetas{fs::current_path()};
    // Both stay empty on a server, where the thread leaves before the copy that would need them.
    fs::path archivo;
    std::vector<fs::path> acompanantes;
    if (!servidor) {
        archivo = fs::absolute(ajuste_.archivo());
        acompanantes = {fs::absolute(ruta_datos_taller(ajuste_))};
        // The paths are compared as text: orders and database in one folder give one sweep, in two
        // folders two.
        if (archivo.parent_path() != carpetas.front())
            carpetas.push_back(archivo.parent_path());
    }
    // On the desk's own thread: a copy being written stops between two chunks, its part file removed,
    // before the window goes.
    segundo_plano::ejecutar(
        this, copia_diaria_,
        [servidor, carpetas = std::move(carpetas), archivo = std::move(archivo),
         acompanantes = std::move(acompanantes), hoy = fecha_copia(fecha_actual_),
         espera = espera_copia_diaria()](std::stop_token parar) -> std::optional<QString> {
            std::mutex cerrojo;
            std::condition_variable_any despertar;
            std::unique_lock bloqueo(cerrojo);
            // Nobody notifies `despertar` and the predicate is never true, so `wait_for` gives
            // false both when the delay runs out and when a stop cuts it short; `stop_requested`
            // tells the two apart.
            if (despertar.wait_for(bloqueo, parar, espera, [] { return false; }) || parar.stop_requested())
                return std::nullopt;
            // What a kill left at an earlier run; nothing to say about it, and nothing stops for it.
            try {
                for (const fs::path& carpeta : carpetas)
                    quitar_temporales_abandonados_en(carpeta, antiguedad_restos);
                if (!servidor)
                    store::copias::quitar_restos(archivo, acompanantes, antiguedad_restos);
            } catch (const std::exception& error) {
                // A failed sweep goes to the error output alone, and the copy below is still
                // tried.
                std::cerr << "bruvela: restos de una ejecución anterior: " << error.what() << std::endl;
            }
            // A server has no local file to copy; its desk only needed the sweep.
            if (servidor)
                return std::nullopt;
            try {
                store::copias::hacer_copia_diaria(archivo, acompanantes, hoy, parar);
                return std::nullopt;
            } catch (const store::LecturaInterrumpida&) {
                return std::nullopt;
            } catch (const store::copias::FalloCopia& fallo) {
                std::cerr << "bruvela: copia de seguridad del día: " << fallo.what() << std::endl;
                // The explanation goes to the user and `what()` to the error output. It is set
                // before a full stop in the message below, so it reads as a clause, like the text
                // of the general handler.
                return QString::fromStdString(fallo.explicacion());
            } catch (const std::exception& error) {
                std::cerr << "bruvela: copia de seguridad del día: " << error.what() << std::endl;
                return QStringLiteral(
                    "ocurrió un error inesperado (el detalle está en la salida de errores)");
            }
        },
        [this](segundo_plano::Resultado<std::optional<QString>> fallida) {
            if (const std::optional<QString> dicho = fallida.tomar())
                mesa_.mostrar_mensaje(
                    QStringLiteral("No se hizo la copia de seguridad del día: %1.").arg(*dicho),
                    Mesa::Aviso::error);
        });
}
