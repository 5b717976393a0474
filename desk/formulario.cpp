#include "formulario.h"

#include "apariencia.h"
#include "campo_fecha.h"
#include "escritorio.h"
#include "lista.h"
#include "modelo_registros.h"

#include "store/registro.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <limits>
#include <utility>
#include <vector>

using namespace escritorio;

namespace formulario {

namespace {

// Opens the status list on a click anywhere in it, as a read-only drop-down does.
class AbrirAlPulsar : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::MouseButtonPress) {
            static_cast<QComboBox*>(objeto->parent())->showPopup();
            return true;
        }
        return false;
    }
};

QLineEdit* crear_entrada(const char* nombre, QWidget* padre)
{
    auto* entrada = new QLineEdit(padre);
    entrada->setObjectName(QString::fromLatin1(nombre));
    entrada->setFixedWidth(200);
    // QLineEdit would cut a longer stored text, and saving the form would store the cut text.
    entrada->setMaxLength(std::numeric_limits<int>::max());
    return entrada;
}

int ancho_caracteres(const QWidget* widget, int caracteres)
{
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * caracteres;
}

std::vector<std::pair<const char*, QWidget*>> campos_izquierda()
{
    return {{"Fecha Recibido:", fecha_entry},
            {"Nombre Cliente:", nombre_entry},
            {"Tipo de Producto:", producto_entry},
            {"Marca y Modelo:", marca_entry}};
}

std::vector<std::pair<const char*, QWidget*>> campos_derecha()
{
    return {{"Falla Presentada:", falla_entry},
            {"Reparación Aplicada:", reparacion_entry},
            {"Estado Producto:", estado_combobox},
            {"Monto a Pagar:", monto_entry}};
}

void poner_estado(const QString& texto)
{
    estado_combobox->setEditText(texto);
}

void borrar(QWidget* widget)
{
    if (auto* entrada = qobject_cast<QLineEdit*>(widget))
        entrada->clear();
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setEditText(QString());
    else if (auto* fecha = dynamic_cast<CampoFecha*>(widget))
        fecha->clear();
}

} // namespace

void crear_campos()
{
    fecha_entry = new CampoFecha(frame_campos_izquierda);
    fecha_entry->setObjectName(QStringLiteral("fecha_entry"));
    fecha_entry->setFixedWidth(ancho_caracteres(fecha_entry, 29));
    fecha_entry->establecer_fecha_por_defecto(fecha_actual);
    fecha_entry->setDate(fecha_actual);
    nombre_entry = crear_entrada("nombre_entry", frame_campos_izquierda);
    producto_entry = crear_entrada("producto_entry", frame_campos_izquierda);
    marca_entry = crear_entrada("marca_entry", frame_campos_izquierda);

    falla_entry = crear_entrada("falla_entry", frame_campos_derecha);
    reparacion_entry = crear_entrada("reparacion_entry", frame_campos_derecha);
    // Editable only so that it can show a stored status outside the choices; the user can only pick.
    estado_combobox = new QComboBox(frame_campos_derecha);
    estado_combobox->setObjectName(QStringLiteral("estado_combobox"));
    estado_combobox->setEditable(true);
    estado_combobox->setInsertPolicy(QComboBox::NoInsert);
    estado_combobox->addItems(estado_opciones);
    estado_combobox->lineEdit()->setReadOnly(true);
    estado_combobox->lineEdit()->installEventFilter(new AbrirAlPulsar(estado_combobox->lineEdit()));
    estado_combobox->setFixedWidth(ancho_caracteres(estado_combobox, 28));
    poner_estado(estado_opciones.front());
    monto_entry = crear_entrada("monto_entry", frame_campos_derecha);
}

void colocar_campos()
{
    const QFont fuente = fuente_negrita(12);
    for (auto [frame, campos] : {std::pair{frame_campos_izquierda, campos_izquierda()},
                                 std::pair{frame_campos_derecha, campos_derecha()}}) {
        auto* rejilla = static_cast<QGridLayout*>(frame->layout());
        int fila = 0;
        for (const auto& [texto, widget] : campos) {
            auto* etiqueta = new QLabel(QString::fromUtf8(texto), frame);
            etiqueta->setFont(fuente);
            rejilla->addWidget(etiqueta, fila, 0, Qt::AlignLeft | Qt::AlignVCenter);
            rejilla->addWidget(widget, fila, 1, Qt::AlignCenter);
            ++fila;
        }
    }
}

Valores valores()
{
    return {
        fecha_entry->text(), nombre_entry->text(),     producto_entry->text(),         marca_entry->text(),
        falla_entry->text(), reparacion_entry->text(), estado_combobox->currentText(), monto_entry->text()};
}

void limpiar_campos()
{
    for (const auto& campos : {campos_izquierda(), campos_derecha()})
        for (const auto& campo : campos)
            borrar(campo.second);
    poner_estado(estado_opciones.front());
    nombre_entry->setFocus();
    fecha_entry->setDate(fecha_actual);
    tree->selectionModel()->clearSelection();
}

void cargar_datos_seleccionados()
{
    const auto fila = lista::fila_elegida();
    if (!fila)
        return;
    // The walk follows the table's column order (the date third), not the form's layout.
    QWidget* const recorrido[] = {nombre_entry, producto_entry,   fecha_entry,     marca_entry,
                                  falla_entry,  reparacion_entry, estado_combobox, monto_entry};
    int columna = store::Nombre;
    for (QWidget* widget : recorrido) {
        const QString valor = modelo->texto(*fila, columna++);
        borrar(widget);
        if (auto* entrada = qobject_cast<QLineEdit*>(widget))
            entrada->insert(valor);
        else if (widget == estado_combobox)
            poner_estado(valor);
        else if (!valor.isEmpty())
            fecha_entry->setText(valor);
    }
}

} // namespace formulario
