/*
 * Gives the whole application one fixed light look in layers: the Fusion style, a palette for it,
 * and a style sheet for the details. The sheet picks widgets by class, object name and dynamic
 * property, so names set in other code, such as boton_guardar in the button panel, must match it.
 * The bold font is separate: it is only returned, for the caller to apply.
 */
#include "desk/ventana/apariencia.h"

#include <QApplication>
#include <QColor>
#include <QPalette>
#include <QStyleFactory>

namespace {

// Both blues are also written in the sheet, as #1f6aa5 and #144870, because its text cannot read
// these constants: change them together.
const QColor azul(0x1f, 0x6a, 0xa5);
const QColor azul_oscuro(0x14, 0x48, 0x70);

// Every colour, radius and padding of the window lives here.
const char* const hoja_estilo = R"(
QFrame#frame_principal, QFrame#tree_frame, QScrollArea#pagina_detalles { background-color: #d3d3d3; }
QWidget#panel_detalles { background: transparent; }
QToolButton#pestana_orden, QToolButton#pestana_detalles {
    border: none; border-bottom: 2px solid transparent; padding: 0 6px; color: #144870;
}
QToolButton#pestana_orden:hover, QToolButton#pestana_detalles:hover { background-color: #c4c4c4; }
QToolButton#pestana_orden:checked, QToolButton#pestana_detalles:checked {
    border-bottom: 2px solid #1f6aa5; color: black;
}
QPushButton {
    background-color: #1f6aa5; color: white; border: none; border-radius: 6px;
    padding: 5px 10px; min-height: 18px;
}
QPushButton:hover { background-color: #144870; }
QPushButton:pressed { background-color: #10385a; }
QPushButton:focus { outline: none; border: 3px solid #ffb300; }
QPushButton#boton_guardar { background-color: green; }
QPushButton#boton_guardar:hover { background-color: #006400; }
QPushButton#boton_editar { background-color: blue; }
QPushButton#boton_editar:hover { background-color: #0000b0; }
QPushButton#boton_eliminar { background-color: red; }
QPushButton#boton_eliminar:hover { background-color: #c00000; }
QLineEdit, QComboBox { border: 1px solid #979da2; border-radius: 6px; padding: 2px 6px; background: white; }
QLineEdit:read-only { background: #f0f0f0; }
QLineEdit:focus, QComboBox:focus { border: 2px solid #1f6aa5; background: #fffbe6; }
QLineEdit[invalido="true"] { border: 2px solid #c62828; background: #fde8e8; }
QTableView:focus { border: 2px solid #1f6aa5; }
QLabel#orden_actual_label { font-weight: bold; color: #144870; }
QLabel#mensaje_label { padding: 0 8px; border-radius: 4px; }
QLabel#mensaje_label[aviso="error"] { color: #8b0000; background: #fde8e8; border: 1px solid #c62828; }
QLabel#mensaje_label[aviso="nota"] { color: #1b4d1b; background: #e8f5e9; border: 1px solid #2e7d32; }
QCalendarWidget QWidget#qt_calendar_navigationbar { background-color: blue; }
QCalendarWidget QToolButton { color: white; background-color: blue; border: none; }
QCalendarWidget QAbstractItemView:enabled {
    background-color: blue; color: white;
    selection-background-color: white; selection-color: blue;
}
QCalendarWidget QAbstractItemView:disabled { color: #8080ff; }
)";

} // namespace

void aplicar_apariencia()
{
    // Fusion draws from the palette rather than the desktop's native theme, so the colours below
    // take effect. The application takes ownership of the style.
    QApplication::setStyle(QStyleFactory::create(QStringLiteral("Fusion")));

    // Without a colour group, setColor fills active, inactive and disabled alike: Text is black in
    // a disabled widget too.
    QPalette paleta;
    paleta.setColor(QPalette::Window, QColor(0xeb, 0xeb, 0xeb));
    paleta.setColor(QPalette::WindowText, Qt::black);
    paleta.setColor(QPalette::Base, Qt::white);
    paleta.setColor(QPalette::AlternateBase, QColor(0xf5, 0xf5, 0xf5));
    paleta.setColor(QPalette::Text, Qt::black);
    paleta.setColor(QPalette::Button, QColor(0xe1, 0xe1, 0xe1));
    paleta.setColor(QPalette::ButtonText, Qt::black);
    paleta.setColor(QPalette::Highlight, azul);
    paleta.setColor(QPalette::HighlightedText, Qt::white);
    paleta.setColor(QPalette::Link, azul_oscuro);
    paleta.setColor(QPalette::ToolTipBase, Qt::white);
    paleta.setColor(QPalette::ToolTipText, Qt::black);
    QApplication::setPalette(paleta);

    // An object-name rule outranks a class rule with a state: boton_guardar, hovered and pressed,
    // shows its own #006400, not the #10385a of QPushButton:pressed. Rules on invalido and aviso
    // are matched when a widget is polished, so a later change of the property needs a repolish to
    // show.
    qApp->setStyleSheet(QString::fromLatin1(hoja_estilo));
}

// The size must be above zero: Qt warns about any other value and ignores it.
QFont fuente_negrita(int pixeles)
{
    QFont fuente(QStringLiteral("Arial"));
    fuente.setPixelSize(pixeles);
    fuente.setBold(true);
    return fuente;
}
