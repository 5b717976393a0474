/*
 * Places a small button over a frame's right edge and ties a window-wide shortcut to it. An event
 * filter on the frame moves the button at each resize.
 */
#include "desk/dialogos/boton_esquina.h"

#include <QEvent>
#include <QFrame>
#include <QKeySequence>
#include <QShortcut>
#include <QToolButton>

namespace {

constexpr int lado_boton = 22;

// Keeps the button in its place at the frame's right edge as the frame is resized.
class SeguidorEsquina : public QObject {
public:
    SeguidorEsquina(QWidget* boton, int fila, QObject* padre) : QObject(padre), boton_(boton), fila_(fila) {}

    // In a frame 300 wide, x is 274, which leaves 4 at the right; rows 0 and 1 sit at y 4 and 30.
    void colocar(int ancho) { boton_->move(ancho - lado_boton - 4, 4 + fila_ * (lado_boton + 4)); }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Resize)
            colocar(static_cast<QWidget*>(objeto)->width());
        // False lets the frame handle its own resize too.
        return false;
    }

private:
    QWidget* boton_;
    int fila_;
};

} // namespace

QToolButton* crear_boton_esquina(QFrame* marco, QWidget* ventana, int fila, const BotonEsquina& boton,
                                 const QKeySequence& teclas)
{
    auto* esquina = new QToolButton(marco);
    esquina->setObjectName(QString::fromLatin1(boton.nombre_objeto));
    esquina->setText(boton.texto);
    esquina->setFixedSize(lado_boton, lado_boton);
    esquina->setAutoRaise(true);
    esquina->setToolTip(boton.ayuda);
    esquina->setAccessibleName(boton.nombre_accesible);
    esquina->setFocusPolicy(Qt::NoFocus);
    // Owned by the button, so the filter goes when the button does.
    auto* seguidor = new SeguidorEsquina(esquina, fila, esquina);
    marco->installEventFilter(seguidor);
    // Sets the first position without waiting for a resize.
    seguidor->colocar(marco->width());
    auto* atajo = new QShortcut(teclas, ventana);
    QObject::connect(atajo, &QShortcut::activated, esquina, &QToolButton::click);
    return esquina;
}
