#include "escritorio.h"

#include "campo_fecha.h"

#include "store/columnas.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QKeySequence>
#include <QLineEdit>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>

namespace {

void atajo(QWidget* contexto, const QKeySequence& teclas, Qt::ShortcutContext alcance, QPushButton* boton)
{
    auto* corto = new QShortcut(teclas, contexto);
    corto->setContext(alcance);
    // Pressing the button runs the same guarded action a click does.
    QObject::connect(corto, &QShortcut::activated, boton, [boton] {
        if (boton->isEnabled())
            boton->click();
    });
}

} // namespace

void Escritorio::preparar_teclado()
{
    // From the date down the form, then the panel with "Guardar" first, the list, the searches, and the
    // field that finds as one types (Ctrl+F goes there at once).
    std::vector<QWidget*> orden;
    for (const int posicion : store::orden_valores)
        orden.push_back(campos[static_cast<std::size_t>(posicion)]);
    for (QWidget* w :
         std::initializer_list<QWidget*>{boton_guardar, boton_nuevo, boton_editar, boton_eliminar, tree})
        orden.push_back(w);
    for (QPushButton* boton : botones_busqueda)
        orden.push_back(boton);
    orden.push_back(busqueda_entry);
    for (std::size_t i = 1; i < orden.size(); ++i)
        QWidget::setTabOrder(orden[i - 1], orden[i]);
    // Only the total's box is written by the program alone: nothing to do there with the keyboard.
    total_entry->setFocusPolicy(Qt::NoFocus);

    QWidget* ventana = ventana_.get();
    atajo(ventana, QKeySequence(Qt::CTRL | Qt::Key_S), Qt::WindowShortcut, boton_guardar);
    atajo(ventana, QKeySequence(Qt::CTRL | Qt::Key_N), Qt::WindowShortcut, boton_nuevo);
    atajo(ventana, QKeySequence(Qt::CTRL | Qt::Key_P), Qt::WindowShortcut, boton_editar);
    atajo(tree, QKeySequence(Qt::Key_Delete), Qt::WidgetShortcut, boton_eliminar);
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), ventana), &QShortcut::activated,
                     busqueda_entry, [this] { enfocar_busqueda(); });
    // Only reached where a field does not take Ctrl+Z for its own typing: after choosing a row, the
    // focus is in the list.
    auto* deshacer = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), ventana);
    QObject::connect(deshacer, &QShortcut::activated, ventana, [this] { recuperar_descartados(); });
    boton_guardar->setToolTip(QStringLiteral("Guardar la orden (Ctrl+S)"));
    boton_nuevo->setToolTip(QStringLiteral("Vaciar el formulario para una orden nueva (Ctrl+N)"));
    boton_editar->setToolTip(QStringLiteral("Imprimir la orden elegida (Ctrl+P)"));
    boton_eliminar->setToolTip(QStringLiteral("Eliminar la orden elegida (Supr en la lista)"));
    botones_busqueda[0]->setToolTip(QStringLiteral("Buscar por cliente"));

    // A screen reader names the list and the total as the window shows them.
    tree->setAccessibleName(QStringLiteral("Órdenes de trabajo"));
    total_entry->setAccessibleName(QStringLiteral("Total"));
}
