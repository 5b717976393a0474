/*
 * Builds the action buttons from one table and turns their clicks into a single signal that tells
 * which was pressed. A button's position in the table is also its grid row, its index in the array
 * and its enum value, so table and enum must be reordered together.
 */
#include "desk/ventana/botones.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeySequence>
#include <QPushButton>
#include <QShortcut>

namespace {

struct Descripcion {
    // The style sheet matches this name: the button reading "Imprimir" gets its colour from the
    // boton_editar rules.
    const char* nombre;
    const char* texto;
    const char* ayuda;
};

// In the panel's order, top to bottom, as `PanelBotones::Boton` counts them.
// clang-format off
constexpr std::array<Descripcion, 4> descripciones = {{
    {"boton_nuevo",    "Nuevo",    "Vaciar el formulario para una orden nueva (Ctrl+N)"},
    {"boton_guardar",  "Guardar",  "Guardar la orden (Ctrl+S)"},
    {"boton_editar",   "Imprimir", "Imprimir la orden elegida (Ctrl+P)"},
    {"boton_eliminar", "Eliminar", "Eliminar la orden elegida (Supr en la lista)"},
}};
// clang-format on

} // namespace

// The frame must already have a QGridLayout, as the cast is unchecked. It becomes the buttons'
// parent and so deletes them.
PanelBotones::PanelBotones(QFrame* marco)
{
    auto* rejilla = static_cast<QGridLayout*>(marco->layout());
    for (std::size_t i = 0; i < descripciones.size(); ++i) {
        auto* boton = new QPushButton(QString::fromUtf8(descripciones[i].texto), marco);
        boton->setObjectName(QString::fromLatin1(descripciones[i].nombre));
        boton->setFixedWidth(120);
        boton->setToolTip(QString::fromUtf8(descripciones[i].ayuda));
        rejilla->addWidget(boton, static_cast<int>(i), 0, Qt::AlignCenter);
        botones_[i] = boton;
        // The index is captured by value because the loop is over when a click comes: row 2 emits
        // Boton::imprimir.
        connect(boton, &QPushButton::clicked, this, [this, i] { emit pulsado(static_cast<Boton>(i)); });
    }
}

void PanelBotones::asignar_atajo(Boton cual, const QKeySequence& teclas, QWidget* contexto,
                                 bool solo_en_contexto)
{
    auto* atajo = new QShortcut(teclas, contexto);
    atajo->setContext(solo_en_contexto ? Qt::WidgetShortcut : Qt::WindowShortcut);
    QPushButton* destino = boton(cual);
    QObject::connect(atajo, &QShortcut::activated, destino, [destino] {
        if (destino->isEnabled())
            destino->click();
    });
}

std::array<QWidget*, 4> PanelBotones::orden_tabulacion() const
{
    return {boton(Boton::guardar), boton(Boton::nuevo), boton(Boton::imprimir), boton(Boton::eliminar)};
}
