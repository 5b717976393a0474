#include "dialogos.h"
#include "escritorio.h"
#include "formulario.h"
#include "panel_lista.h"

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QWidget>

#include <functional>
#include <optional>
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

} // namespace

void Escritorio::vigilar_cambios_sin_guardar()
{
    QWidget* ventana = ventana_.get();
    new VigilanteCierre(ventana, [this] { return decidir_cierre(); });
    new PrioridadRecuperar(ventana, [this] { return formulario_->hay_descartados(); });
}

bool Escritorio::hay_cambios_sin_guardar() const
{
    const std::optional<std::int64_t> elegido = orden_del_formulario();
    const auto& cargado = formulario_->cargado();
    return formulario_->hay_cambios() && (!elegido || (cargado && cargado->id == *elegido));
}

bool Escritorio::decidir_cierre()
{
    if (!hay_cambios_sin_guardar())
        return true;
    const std::optional<std::int64_t> elegido = orden_del_formulario();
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
    ejecutar("Guardar", QStringLiteral("No se guardó la orden"), [&] { guardada = guardar().has_value(); });
    return guardada;
}

void Escritorio::empezar_orden_nueva()
{
    auto cambios = formulario_->cambios(lista_->id_elegido());
    limpiar_campos();
    if (!cambios)
        return;
    avisar_descartados(cambios->elegida ? std::optional(cambios->origen->id) : std::nullopt);
    formulario_->guardar_descartados(std::move(*cambios));
}

void Escritorio::cargar_sin_perder(const store::Filtro& filtro)
{
    // The typing stays in the form, still that order's for "Guardar"; what a fresh listing drops is
    // only the row's choice, which Ctrl+Z makes again.
    auto cambios = formulario_->cambios(lista_->id_elegido());
    cargar_registros(filtro);
    if (!cambios || !cambios->elegida)
        return;
    mostrar_mensaje(QStringLiteral("La orden #%1 ya no está elegida en la lista; Guardar sigue guardando en "
                                   "ella sus cambios, y Ctrl+Z la vuelve a elegir.")
                        .arg(cambios->origen->id),
                    Aviso::nota);
    formulario_->guardar_descartados(std::move(*cambios));
}

void Escritorio::avisar_descartados(std::optional<std::int64_t> de_orden)
{
    mostrar_mensaje(QStringLiteral("Se descartaron los cambios sin guardar %1; Ctrl+Z los recupera.")
                        .arg(de_orden ? QStringLiteral("de la orden #%1").arg(*de_orden)
                                      : QStringLiteral("de la orden nueva")),
                    Aviso::nota);
}

void Escritorio::volver_a_elegir(std::optional<std::int64_t> id)
{
    if (id && !lista_->restaurar_eleccion(*id)) {
        // A search left the order out of the list: every order is listed again to choose it.
        proteger_accion("recuperar", QStringLiteral("No se pudo volver a mostrar la lista"),
                        [this] { cargar_registros(); });
        lista_->restaurar_eleccion(*id);
    } else if (!id) {
        lista_->restaurar_eleccion(std::nullopt);
    }
    elegida_ = lista_->id_elegido();
}
