#include "escritorio.h"
#include "espera.h"
#include "formulario.h"
#include "guardia.h"
#include "historial.h"
#include "panel_lista.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLineEdit>
#include <QTableView>

namespace {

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

void Escritorio::preparar_historial()
{
    QWidget* ventana = ventana_.get();
    // In the list's own menu, beside the exports, and at Ctrl+H anywhere in the window.
    QTableView* tree = lista_->lista();
    auto* historial = new QAction(QStringLiteral("Historial…"), tree);
    historial->setObjectName(QStringLiteral("accion_historial"));
    historial->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_H));
    historial->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(historial, &QAction::triggered, ventana, [this] {
        ejecutar("Historial", QStringLiteral("No se abrió el historial"), [this] { abrir_historial(); });
    });
    tree->addAction(historial);
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto* filtro = new DeshacerSobreCampos(
        ventana, [this] { return eliminada_.has_value() && eliminada_sin_escribir_; },
        [this] { eliminada_sin_escribir_ = false; });
    for (QLineEdit* campo : ventana->findChildren<QLineEdit*>())
        campo->installEventFilter(filtro);
}

void Escritorio::abrir_historial()
{
    auto* dialogo = ventana_->findChild<DialogoHistorial*>();
    if (!dialogo)
        dialogo = new DialogoHistorial(
            ventana_.get(), *almacen_,
            [this](std::int64_t id) {
                bool hecha = false;
                ejecutar("Recuperar", QStringLiteral("No se recuperó la orden"),
                         [&] { hecha = recuperar_orden(id); });
                return hecha;
            },
            fecha_actual_);
    dialogo->mostrar_orden(lista_->id_elegido());
    dialogo->show();
    dialogo->raise();
    dialogo->activateWindow();
}

void Escritorio::deshacer()
{
    // Typing dropped by a choice of row lives only until the next action, and the delete was one:
    // when there is any, it came after the delete.
    if (auto descartados = formulario_->tomar_descartados()) {
        formulario_->guardar_descartados(std::move(*descartados));
        recuperar_descartados();
    } else if (eliminada_) {
        ejecutar("Recuperar", QStringLiteral("No se recuperó la orden"), [this] { recuperar_eliminada(); });
    }
}

void Escritorio::recuperar_eliminada()
{
    if (!eliminada_) {
        mostrar_mensaje(QStringLiteral("No hay ninguna orden eliminada que recuperar."), Aviso::nota);
        return;
    }
    recuperar_orden(*eliminada_);
}

bool Escritorio::recuperar_orden(std::int64_t id)
{
    bool restaurada = false;
    espera::esperar(
        QStringLiteral("Recuperando la orden #%1…").arg(id),
        [&](std::stop_token parar) { restaurada = almacen_->restaurar(id, std::move(parar)); }, true);
    // A restore cancelled or failed is still there for Ctrl+Z to try again.
    if (eliminada_ == id)
        eliminada_.reset();
    if (!restaurada) {
        mostrar_mensaje(
            QStringLiteral("No se recuperó la orden #%1: ya está en la lista o no se eliminó aquí.").arg(id),
            Aviso::error);
        cargar_registros();
        return false;
    }
    seguir_tras(QStringLiteral("La orden #%1 se recuperó, pero no se pudo volver a cargar la lista").arg(id),
                [&] {
                    cargar_registros();
                    lista_->restaurar_eleccion(id);
                    elegida_ = lista_->id_elegido();
                    recien_guardada_.reset();
                    mostrar_elegida();
                    actualizar_estado();
                });
    mostrar_mensaje(QStringLiteral("Orden #%1 recuperada").arg(id), Aviso::nota);
    return true;
}
