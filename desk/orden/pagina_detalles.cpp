/*
 * Lays a scrollable page of details over the window's form and switches between the two. mostrar
 * notes the focused widget, shows the page and hides the form's two frames; volver brings the
 * frames back, settles the cursor and only then hides the page. An event filter on the surrounding
 * frames calls colocar when one of them moves or changes size, so the page follows them without
 * being in a layout. Signals from the panel refresh the tabs or turn the page, and the page's own
 * hidden flag tells which one is in sight.
 */
#include "desk/orden/pagina_detalles.h"

#include "desk/orden/panel_detalles.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeySequence>
#include <QLayout>
#include <QScrollArea>
#include <QShortcut>
#include <QToolButton>

#include <algorithm>

// The frames must exist already, the left one with its layout, because colocar measures them
// before the constructor ends. The event filter goes in once the page, the panel and the tabs are
// made, as colocar uses all three.
PaginaDetalles::PaginaDetalles(QWidget* ventana, const MarcosVentana& marcos)
    : QObject(ventana), ventana_(ventana), marcos_(marcos)
{
    QFrame* principal = marcos_.principal;
    // Out of every layout: shown or hidden, it moves nothing.
    pagina_ = new QScrollArea(principal);
    pagina_->setObjectName(QStringLiteral("pagina_detalles"));
    pagina_->setFrameShape(QFrame::NoFrame);
    pagina_->setWidgetResizable(true);
    pagina_->viewport()->setAutoFillBackground(false);
    // The scroll area itself is no stop for Tab; the cursor goes to the fields inside it.
    pagina_->setFocusPolicy(Qt::NoFocus);
    panel_ = new PanelDetalles(pagina_);
    panel_->setAutoFillBackground(false);
    pagina_->setWidget(panel_);
    pagina_->hide();

    // Made after the page, and so stacked above it where the two overlap.
    pestanas_ = new QWidget(principal);
    pestanas_->setObjectName(QStringLiteral("pestanas_formulario"));
    auto* fila = new QHBoxLayout(pestanas_);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(2);
    pestana_orden_ =
        crear_pestana("pestana_orden", QStringLiteral("Orden"),
                      QStringLiteral("Los datos de la orden (Ctrl+D, o Esc desde Cliente y equipo)"));
    pestana_detalles_ =
        crear_pestana("pestana_detalles", QStringLiteral("Cliente y equipo"),
                      QStringLiteral("Teléfonos, correo, IMEI, código de desbloqueo, accesorios, "
                                     "fecha prometida y garantía (Ctrl+D)"));
    fila->addWidget(pestana_orden_);
    fila->addWidget(pestana_detalles_);
    connect(pestana_orden_, &QToolButton::clicked, this, [this] { volver(); });
    connect(pestana_detalles_, &QToolButton::clicked, this, [this] { mostrar(); });

    // The form's frames keep their place while the page covers them.
    for (QFrame* frame : {marcos_.campos_izquierda, marcos_.campos_derecha}) {
        // A hidden widget normally gives up its room in the layout. These must keep theirs, also
        // because colocar goes on measuring them while they are hidden.
        QSizePolicy politica = frame->sizePolicy();
        politica.setRetainSizeWhenHidden(true);
        frame->setSizePolicy(politica);
    }
    for (QWidget* observado :
         {static_cast<QWidget*>(principal), static_cast<QWidget*>(marcos_.campos_izquierda),
          static_cast<QWidget*>(marcos_.campos_derecha), static_cast<QWidget*>(marcos_.botones)})
        observado->installEventFilter(this);

    // Belongs to the window and has the default context, so it works from either page.
    auto* alternar_pagina = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_D), ventana);
    connect(alternar_pagina, &QShortcut::activated, this, [this] { alternar(); });
    auto* salir = new QShortcut(QKeySequence(Qt::Key_Escape), pagina_);
    // Takes Esc only while the cursor is inside the page; elsewhere in the window the key keeps
    // its other uses.
    salir->setContext(Qt::WidgetWithChildrenShortcut);
    connect(salir, &QShortcut::activated, this, [this] { volver(); });
    connect(panel_, &PanelDetalles::cambiado, this, [this] { senalar(); });
    // The panel sets the cursor itself right after this signal, so the page must not send it to
    // the first field.
    connect(panel_, &PanelDetalles::enfoque_pedido, this, [this] { mostrar(false); });
    // A new order begins with its client's name, on the form's page.
    connect(panel_, &PanelDetalles::vaciado, this, [this] { volver(); });
    senalar();
    colocar();
}

QToolButton* PaginaDetalles::crear_pestana(const char* nombre, const QString& texto, const QString& ayuda)
{
    auto* pestana = new QToolButton(pestanas_);
    pestana->setObjectName(QString::fromLatin1(nombre));
    pestana->setText(texto);
    pestana->setToolTip(ayuda);
    pestana->setCheckable(true);
    pestana->setAutoRaise(true);
    pestana->setFixedHeight(20);
    // Reached with Ctrl+D wherever the focus is; Tab keeps to the fields.
    pestana->setFocusPolicy(Qt::NoFocus);
    return pestana;
}

bool PaginaDetalles::a_la_vista() const
{
    // Asks for the page's own flag, since isVisible() would also be false while the window around
    // it is not shown.
    return !pagina_->isHidden();
}

void PaginaDetalles::alternar()
{
    if (a_la_vista())
        volver();
    else
        mostrar();
}

void PaginaDetalles::mostrar(bool enfocar_primero)
{
    // Only a real turn notes the cursor's place: a second call would otherwise replace it with a
    // field of the page itself. It is read before the frames are hidden, because hiding the one
    // that holds the focus moves the focus on.
    if (!a_la_vista()) {
        QWidget* foco = QApplication::focusWidget();
        foco_previo_ = foco && foco->window() == ventana_ ? foco : nullptr;
        colocar();
        pagina_->show();
        marcos_.campos_izquierda->hide();
        marcos_.campos_derecha->hide();
    }
    if (enfocar_primero)
        panel_->enfocar();
    // Needed even when the page was already in sight, as a click on its checkable tab has just
    // toggled the mark.
    senalar();
}

void PaginaDetalles::volver()
{
    if (!a_la_vista())
        return;
    // The frames come back first: until then their fields do not pass the isVisibleTo test below
    // and could not take the cursor.
    marcos_.campos_izquierda->show();
    marcos_.campos_derecha->show();
    // Hidden with the cursor in it, the page would hand it to whatever follows in the Tab order. A cursor
    // the clerk took elsewhere meanwhile stays there.
    QWidget* actual = QApplication::focusWidget();
    // No focus at all, or focus in another window, counts as being on the page, so the form's
    // cursor is put back in those cases too.
    const bool en_la_pagina = !actual || actual->window() != ventana_ || pagina_->isAncestorOf(actual);
    QWidget* destino = en_la_pagina ? foco_previo_.data() : nullptr;
    if (en_la_pagina && (!destino || !destino->isVisibleTo(ventana_) || pagina_->isAncestorOf(destino))) {
        destino = nullptr;
        // Used when the former field is gone, hidden or part of the page: the first enabled field
        // of the left frame that Tab can reach. The focus chain is a ring, so the walk ends when
        // it comes back to the frame.
        for (QWidget* w = marcos_.campos_izquierda->nextInFocusChain(); w != marcos_.campos_izquierda;
             w = w->nextInFocusChain())
            if (marcos_.campos_izquierda->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) &&
                w->isEnabled()) {
                destino = w;
                break;
            }
    }
    if (destino)
        destino->setFocus(Qt::OtherFocusReason);
    pagina_->hide();
    foco_previo_ = nullptr;
    senalar();
}

bool PaginaDetalles::eventFilter(QObject*, QEvent* evento)
{
    // While the window closes the page may be gone before the frames are, and they can still send
    // events; the QPointer is null by then.
    if (pagina_ && (evento->type() == QEvent::Resize || evento->type() == QEvent::Move))
        colocar();
    // The events are only watched, so the frames still handle them.
    return false;
}

void PaginaDetalles::colocar()
{
    // These rectangles are used directly as coordinates in the page's parent, so the three frames
    // have to be its direct children.
    const QRect izquierda = marcos_.campos_izquierda->geometry();
    const QRect derecha = marcos_.campos_derecha->geometry();
    const QRect botones = marcos_.botones->geometry();
    // Each frame pads its widgets by 10 px: the page reaches 5 px into the buttons' and below the form's,
    // short of the buttons and of the list's heading.
    const QRect area(QPoint(izquierda.left(), std::min({izquierda.top(), derecha.top(), botones.top()})),
                     QPoint(botones.left() + 4, std::max(izquierda.bottom(), derecha.bottom()) + 5));
    // The corners of a QRect are inclusive: if the buttons' frame starts at 600, the page's last
    // column is 604, the fifth pixel of that frame.
    pagina_->setGeometry(area);
    const QMargins margenes = marcos_.campos_izquierda->layout()->contentsMargins();
    // Brings the panel's first row level with the form's. With the left frame at 30, a margin of
    // 10 and the page starting at 24 this gives 16; the tabs, 20 high, then end 3 px above that
    // row, at 17. The panel's own grid has no margins, so nothing is added twice.
    const int arriba = izquierda.top() + margenes.top() - area.top();
    panel_->setContentsMargins(margenes.left(), arriba, 0, 0);
    pestanas_->adjustSize();
    pestanas_->move(izquierda.left() + margenes.left(),
                    std::max(0, area.top() + arriba - pestanas_->height() - 3));
}

void PaginaDetalles::senalar()
{
    const bool detalles = a_la_vista();
    pestana_orden_->setChecked(!detalles);
    pestana_detalles_->setChecked(detalles);
    // Read from the fields as they stand now, saved or not.
    const bool con_datos = !panel_->detalles().vacios();
    pestana_detalles_->setText(con_datos ? QStringLiteral("Cliente y equipo •")
                                         : QStringLiteral("Cliente y equipo"));
    // The dot is only a sign for the eye; the accessible name says the same in words.
    pestana_detalles_->setAccessibleName(con_datos ? QStringLiteral("Cliente y equipo, con datos")
                                                   : QStringLiteral("Cliente y equipo"));
    // The dot changes the tab's width, and no layout outside resizes this strip.
    pestanas_->adjustSize();
}
