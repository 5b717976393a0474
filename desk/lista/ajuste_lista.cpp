/*
 * Keeps a fixed-size list in step with its window. The constructor measures window, list and
 * columns as the base, so it must run once they have their first sizes; each resize of the window
 * then sets the list's size and shares the gained width among the columns through repartir.
 */
#include "desk/lista/ajuste_lista.h"

#include <QEvent>
#include <QHeaderView>
#include <QResizeEvent>
#include <QTableView>
#include <QWidget>

#include <algorithm>
#include <utility>

AjusteLista::AjusteLista(QWidget* ventana, QTableView* lista, std::vector<int> crecen)
    : QObject(lista), base_ventana_(ventana->size()), base_lista_(lista->width(), lista->sizeHint().height()),
      lista_(lista), crecen_(std::move(crecen))
{
    QHeaderView* encabezado = lista->horizontalHeader();
    for (int columna = 0; columna < encabezado->count(); ++columna)
        propios_.push_back(encabezado->sectionSize(columna));
    QObject::connect(encabezado, &QHeaderView::sectionResized, this, [this](int columna, int, int ancho) {
        // Widths set by repartir are not the user's and stay out of propios_. A column dragged to
        // 130 while its share is 30 is remembered as 100.
        if (!repartiendo_ && columna >= 0 && columna < static_cast<int>(propios_.size()))
            propios_[static_cast<std::size_t>(columna)] = ancho - parte(columna);
    });
    lista->setFixedSize(base_lista_);
    ventana->installEventFilter(this);
}

bool AjusteLista::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() == QEvent::Resize && objeto->isWidgetType()) {
        const QSize ganado =
            (static_cast<QResizeEvent*>(evento)->size() - base_ventana_).expandedTo(QSize(0, 0));
        // Columns narrow before the list and widen after it: never wider than it, they never call up
        // a scroll bar across it for a moment.
        const bool crece = ganado.width() > ganado_;
        ganado_ = ganado.width();
        if (!crece)
            repartir();
        lista_->setFixedSize(base_lista_ + ganado);
        if (crece)
            repartir();
    }
    // The event is only watched: the window still handles its own resize.
    return false;
}

void AjusteLista::repartir()
{
    QHeaderView* encabezado = lista_->horizontalHeader();
    repartiendo_ = true;
    // The minimum is applied to the width shown and not stored, so the remembered width comes back
    // when there is room.
    for (int columna = 0; columna < static_cast<int>(propios_.size()); ++columna)
        encabezado->resizeSection(columna,
                                  std::max(propios_[static_cast<std::size_t>(columna)] + parte(columna),
                                           encabezado->minimumSectionSize()));
    repartiendo_ = false;
}

int AjusteLista::parte(int columna) const
{
    const auto lugar = std::find(crecen_.begin(), crecen_.end(), columna);
    if (lugar == crecen_.end())
        return 0;
    // At least 1 here, since the column was found in crecen_. With 11 pixels gained and three
    // columns the shares are 4, 4 and 3.
    const int cuantas = static_cast<int>(crecen_.size());
    const int orden = static_cast<int>(lugar - crecen_.begin());
    // The pixels left over from an even share go to the first ones, one each.
    return ganado_ / cuantas + (orden < ganado_ % cuantas ? 1 : 0);
}
