#include "desk/ventana/marcos_ventana.h"

#include <QFrame>
#include <QGridLayout>
#include <QVBoxLayout>

namespace {

QFrame* crear_frame(const char* nombre, QWidget* padre)
{
    auto* frame = new QFrame(padre);
    frame->setObjectName(QString::fromLatin1(nombre));
    return frame;
}

// A frame with its own grid. Each frame has 10 px of padding around it and each widget in it 5 px of
// its own: the margin is both (15), the spacing two widgets' paddings side by side (10). The frame's
// padding shows the parent's colour, which is also the frame's.
void crear_rejilla(QFrame* frame)
{
    auto* rejilla = new QGridLayout(frame);
    rejilla->setContentsMargins(15, 15, 15, 15);
    rejilla->setSpacing(10);
}

} // namespace

MarcosVentana crear_marcos(QWidget* ventana)
{
    auto* principal = crear_frame("frame_principal", ventana);
    principal->setAutoFillBackground(true);
    auto* pila = new QVBoxLayout(ventana);
    // 20 px above it; across, it keeps the width its contents need, centred, even where that leaves
    // less than 20 px at the sides (at 1000 px it needs 984).
    pila->setContentsMargins(0, 20, 0, 20);
    // The window may be made smaller than its contents; they are clipped, as nothing sets a minimum.
    pila->setSizeConstraint(QLayout::SetNoConstraint);
    pila->addWidget(principal, 0, Qt::AlignTop | Qt::AlignHCenter);
    pila->addStretch(1);

    auto* rejilla = new QGridLayout(principal);
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setSpacing(0);

    auto* botones = crear_frame("frame_botones", principal);
    auto* izquierda = crear_frame("frame_campos_izquierda", principal);
    auto* derecha = crear_frame("frame_campos_derecha", principal);
    auto* imagenes = crear_frame("tree_frames1", principal);
    auto* lista = crear_frame("tree_frames2", principal);
    auto* busquedas = crear_frame("tree_frames3", principal);

    rejilla->addWidget(izquierda, 0, 0, Qt::AlignCenter);
    rejilla->addWidget(derecha, 0, 1, Qt::AlignCenter);
    rejilla->addWidget(botones, 0, 2, Qt::AlignTop | Qt::AlignHCenter);
    rejilla->addWidget(imagenes, 2, 0, Qt::AlignCenter);
    rejilla->addWidget(lista, 2, 1, Qt::AlignCenter);
    rejilla->addWidget(busquedas, 2, 2, Qt::AlignCenter);
    for (QFrame* frame : {izquierda, derecha, botones, imagenes, lista, busquedas})
        crear_rejilla(frame);
    return {principal, botones, izquierda, derecha, imagenes, lista, busquedas};
}
