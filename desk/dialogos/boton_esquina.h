#pragma once

#include <QString>

class QFrame;
class QKeySequence;
class QToolButton;
class QWidget;

// What a corner button shows and says.
struct BotonEsquina {
    const char* nombre_objeto;
    QString texto;
    QString ayuda;            // its tooltip, with its shortcut
    QString nombre_accesible; // what a screen reader says
};

// A small button at the right edge of `marco`, in the padding above the button panel (`fila` 0, the
// corner itself, then one under another), outside the frame's layout so that nothing else moves for it,
// whatever size the frame takes. It is reached with the mouse or with `teclas` anywhere in `ventana`, and
// stays out of the counter's Tab order.
QToolButton* crear_boton_esquina(QFrame* marco, QWidget* ventana, int fila, const BotonEsquina& boton,
                                 const QKeySequence& teclas);
