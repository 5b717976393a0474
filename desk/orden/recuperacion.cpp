#include "desk/orden/recuperacion.h"

#include "desk/apoyo/dialogos.h"
#include "desk/apoyo/espera.h"
#include "desk/apoyo/guardia.h"
#include "desk/lista/panel_lista.h"
#include "desk/orden/formulario.h"
#include "desk/orden/guardado_orden.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QWidget>

#include <functional>
#include <utility>

namespace {

// Asks before the window closes, whatever closes it: the title bar's button, Alt+F4, the session.
class VigilanteCierre : public QObject {
public:
    VigilanteCierre(QWidget* ventana, std::function<bool()> puede_cerrar)
        : QObject(ventana), ventana_(ventana), puede_cerrar_(std::move(puede_cerrar))
    {
        ventana->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto != ventana_ || evento->type() != QEvent::Close || puede_cerrar_())
            return false;
        evento->ignore();
        return true;
    }

private:
    QWidget* ventana_;
    std::function<bool()> puede_cerrar_;
};

// Ctrl+Z brings back dropped typing wherever the focus is. A text field claims Ctrl+Z for its own
// undo before any shortcut sees it; while there is something to bring back, a field with nothing of
// its own to undo (empty, just filled by the program, read-only) lets the window's Ctrl+Z have it. A
// field with typing of its own to undo keeps it: that typing is newer than what was dropped.
class PrioridadRecuperar : public QObject {
public:
    PrioridadRecuperar(QWidget* ventana, std::function<bool()> hay_que_recuperar)
        : QObject(ventana), ventana_(ventana), hay_que_recuperar_(std::move(hay_que_recuperar))
    {
        // The focus may be in any field: the override goes to it, not to the window.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() != QEvent::ShortcutOverride)
            return false;
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (QKeySequence(tecla->keyCombination()) != QKeySequence(Qt::CTRL | Qt::Key_Z))
            return false;
        auto* widget = qobject_cast<QWidget*>(objeto);
        if (!widget || widget->window() != ventana_ || deshace_lo_suyo(widget) || !hay_que_recuperar_())
            return false;
        evento->ignore();
        return true;
    }

private:
    static bool deshace_lo_suyo(QWidget* widget)
    {
        const auto* campo = qobject_cast<QLineEdit*>(widget);
        return campo && !campo->isReadOnly() && campo->isUndoAvailable();
    }

    QWidget* ventana_;
    std::function<bool()> hay_que_recuperar_;
};

// A field takes Ctrl+Z for its own typing before any shortcut sees it. Right after a delete, with
// nothing typed since, the delete is what the clerk means to undo, wherever the focus went.
class DeshacerSobreCampos : public QObject {
public:
    DeshacerSobreCampos(QObject* padre, std::function<bool()> eliminada_pendiente,
                        std::function<void()> al_escribir)
        : QObject(padre), eliminada_pendiente_(std::move(eliminada_pendiente)),
          al_escribir_(std::move(al_escribir))
    {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::ShortcutOverride) {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            // Eaten unanswered: the window's shortcut runs instead of the field's own undo.
            if (tecla->matches(QKeySequence::Undo) && eliminada_pendiente_())
                return true;
        } else if (evento->type() == QEvent::KeyPress) {
            auto* tecla = static_cast<QKeyEvent*>(evento);
            if (!tecla->text().isEmpty() && !(tecla->modifiers() & Qt::ControlModifier))
                al_escribir_();
        }
        return QObject::eventFilter(objeto, evento);
    }

private:
    std::function<bool()> eliminada_pendiente_;
    std::function<void()> al_escribir_;
};

} // namespace

Recuperacion::Recuperacion(QWidget* ventana, Mesa& mesa, GuardadoOrden& guardado)
    : mesa_(mesa), guardado_(guardado)
{
    // A field with typing of its own to undo keeps Ctrl+Z; elsewhere it reaches here.
    auto* atajo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), ventana);
    QObject::connect(atajo, &QShortcut::activated, ventana, [this] { deshacer(); });
    new VigilanteCierre(ventana, [this] { return decidir_cierre(); });
    new PrioridadRecuperar(ventana, [this] { return mesa_.formulario().hay_descartados(); });
    auto* filtro = new DeshacerSobreCampos(
        ventana, [this] { return eliminada_.has_value() && eliminada_sin_escribir_; },
        [this] { eliminada_sin_escribir_ = false; });
    for (QLineEdit* campo : ventana->findChildren<QLineEdit*>())
        campo->installEventFilter(filtro);
}

void Recuperacion::recordar_eliminada(std::int64_t id)
{
    eliminada_ = id;
    eliminada_sin_escribir_ = true;
}

void Recuperacion::deshacer()
{
    // Typing dropped by a choice of row lives only until the next action, and the delete was one:
    // when there is any, it came after the delete.
    if (auto descartados = mesa_.formulario().tomar_descartados()) {
        mesa_.formulario().guardar_descartados(std::move(*descartados));
        recuperar_descartados();
    } else if (eliminada_) {
        mesa_.guardia().ejecutar("Recuperar", QStringLiteral("No se recuperó la orden"),
                                 [this] { recuperar_eliminada(); });
    }
}

void Recuperacion::recuperar_eliminada()
{
    if (!eliminada_) {
        mesa_.mostrar_mensaje(QStringLiteral("No hay ninguna orden eliminada que recuperar."),
                              Mesa::Aviso::nota);
        return;
    }
    recuperar_orden(*eliminada_);
}

bool Recuperacion::recuperar_orden(std::int64_t id)
{
    bool restaurada = false;
    espera::esperar(
        QStringLiteral("Recuperando la orden #%1…").arg(id),
        [&](std::stop_token parar) { restaurada = mesa_.almacen().restaurar(id, std::move(parar)); }, true);
    // A restore cancelled or failed is still there for Ctrl+Z to try again.
    if (eliminada_ == id)
        eliminada_.reset();
    if (!restaurada) {
        mesa_.mostrar_mensaje(
            QStringLiteral("No se recuperó la orden #%1: ya está en la lista o no se eliminó aquí.").arg(id),
            Mesa::Aviso::error);
        mesa_.cargar_registros();
        return false;
    }
    seguir_tras(QStringLiteral("La orden #%1 se recuperó, pero no se pudo volver a cargar la lista").arg(id),
                [&] {
                    mesa_.cargar_registros();
                    mesa_.lista().restaurar_eleccion(id);
                    mesa_.tomar_eleccion();
                    mesa_.poner_recien_guardada(std::nullopt);
                    mesa_.mostrar_elegida();
                    mesa_.actualizar_estado();
                });
    mesa_.mostrar_mensaje(QStringLiteral("Orden #%1 recuperada").arg(id), Mesa::Aviso::nota);
    return true;
}

bool Recuperacion::decidir_cierre()
{
    if (!mesa_.hay_cambios_sin_guardar())
        return true;
    const std::optional<std::int64_t> elegido = mesa_.orden_del_formulario();
    const QString guardar_cambios = QStringLiteral("Guardar");
    const QString descartar = QStringLiteral("Descartar");
    const QString cancelar = QStringLiteral("Cancelar");
    const QString respuesta =
        dialogos::elegir(QStringLiteral("Cerrar"),
                         QStringLiteral("¿Guardar los cambios de la orden %1?")
                             .arg(elegido ? QStringLiteral("#%1").arg(*elegido) : QStringLiteral("nueva")),
                         {guardar_cambios, descartar, cancelar});
    if (respuesta == descartar)
        return true;
    if (respuesta != guardar_cambios)
        return false;
    // Saved as "Guardar" saves, with its checks: a refused or failed save keeps the window and the typing.
    bool guardada = false;
    mesa_.guardia().ejecutar("Guardar", QStringLiteral("No se guardó la orden"),
                             [&] { guardada = guardado_.guardar().has_value(); });
    return guardada;
}

void Recuperacion::recuperar_descartados()
{
    const auto recuperados = mesa_.formulario().tomar_descartados();
    if (!recuperados)
        return;
    // Typing in the form now takes their place, so bringing them back drops nothing either.
    auto en_curso = mesa_.formulario().cambios(mesa_.lista().id_elegido());
    if (en_curso && en_curso->textos == recuperados->textos && en_curso->detalles == recuperados->detalles)
        en_curso.reset();
    volver_a_elegir(recuperados->elegida ? std::optional(recuperados->origen->id) : std::nullopt);
    mesa_.formulario().restaurar(*recuperados);
    QString dicho = QStringLiteral("Se recuperaron los cambios sin guardar.");
    if (en_curso) {
        dicho += QStringLiteral(" Ctrl+Z vuelve a lo que había en el formulario.");
        mesa_.formulario().guardar_descartados(std::move(*en_curso));
    }
    mesa_.mostrar_mensaje(dicho, Mesa::Aviso::nota);
    mesa_.actualizar_estado();
}

void Recuperacion::volver_a_elegir(std::optional<std::int64_t> id)
{
    if (id && !mesa_.lista().restaurar_eleccion(*id)) {
        // A search left the order out of the list: every order is listed again to choose it.
        mesa_.guardia().proteger_accion("recuperar", QStringLiteral("No se pudo volver a mostrar la lista"),
                                        [this] { mesa_.cargar_registros(); });
        mesa_.lista().restaurar_eleccion(*id);
    } else if (!id) {
        mesa_.lista().restaurar_eleccion(std::nullopt);
    }
    mesa_.tomar_eleccion();
}
