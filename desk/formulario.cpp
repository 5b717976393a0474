#include "formulario.h"

#include "apariencia.h"
#include "campo_fecha.h"
#include "escritorio.h"
#include "modelo_registros.h"

#include "store/columnas.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>

#include <algorithm>
#include <limits>

namespace {

// Makes the status list behave as a read-only drop-down: a click anywhere opens it, and a letter
// jumps to the next choice that begins with it.
class ListaDeOpciones : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        auto* lista = static_cast<QComboBox*>(objeto->parent());
        if (evento->type() == QEvent::MouseButtonPress) {
            lista->showPopup();
            return true;
        }
        if (evento->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            const QString letra = tecla->text();
            if (letra.size() == 1 && letra.front().isLetter() &&
                !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                saltar_a(lista, letra.front());
                return true;
            }
        }
        return false;
    }

private:
    static void saltar_a(QComboBox* lista, QChar letra)
    {
        const int actual = lista->findText(lista->currentText());
        for (int paso = 1; paso <= lista->count(); ++paso) {
            const int i = (std::max(actual, -1) + paso) % lista->count();
            if (lista->itemText(i).startsWith(letra, Qt::CaseInsensitive)) {
                lista->setCurrentIndex(i);
                return;
            }
        }
    }
};

QString nombre_objeto(const store::Columna& columna)
{
    const QString sufijo =
        columna.campo == store::Campo::opciones ? QStringLiteral("_combobox") : QStringLiteral("_entry");
    return QString::fromLatin1(columna.nombre).toLower() + sufijo;
}

// Qt's widgets would cut a longer stored text, and saving the form would store the cut text.
void quitar_limite(QLineEdit* entrada)
{
    entrada->setMaxLength(std::numeric_limits<int>::max());
}

QLineEdit* crear_entrada(QWidget* padre)
{
    auto* entrada = new QLineEdit(padre);
    entrada->setFixedWidth(200);
    quitar_limite(entrada);
    return entrada;
}

int ancho_caracteres(const QWidget* widget, int caracteres)
{
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * caracteres;
}

// The columns the form edits, in the order of its values: the left column's rows, then the right's.
template <typename Visitar> void recorrer_valores(Visitar&& visitar)
{
    for (const int posicion : store::orden_valores)
        visitar(posicion, store::columnas[static_cast<std::size_t>(posicion)]);
}

} // namespace

void Escritorio::crear_campos()
{
    recorrer_valores([this](int posicion, const store::Columna& columna) {
        QFrame* frame =
            columna.lado == store::Lado::izquierda ? frame_campos_izquierda : frame_campos_derecha;
        QWidget* widget = nullptr;
        switch (columna.campo) {
        case store::Campo::fecha:
            fecha_entry = new CampoFecha(frame);
            fecha_entry->setFixedWidth(ancho_caracteres(fecha_entry, 29));
            fecha_entry->establecer_fecha_por_defecto(fecha_actual_);
            fecha_entry->setDate(fecha_actual_);
            widget = fecha_entry;
            break;
        case store::Campo::opciones:
            // Editable only so that it can show a stored status outside the choices; the user can only pick.
            estado_combobox = new QComboBox(frame);
            estado_combobox->setEditable(true);
            estado_combobox->setInsertPolicy(QComboBox::NoInsert);
            estado_combobox->addItems(estado_opciones);
            estado_combobox->lineEdit()->setReadOnly(true);
            quitar_limite(estado_combobox->lineEdit());
            estado_combobox->lineEdit()->installEventFilter(new ListaDeOpciones(estado_combobox->lineEdit()));
            estado_combobox->setFixedWidth(ancho_caracteres(estado_combobox, 28));
            estado_combobox->setEditText(estado_opciones.front());
            widget = estado_combobox;
            break;
        case store::Campo::texto:
            widget = crear_entrada(frame);
            break;
        case store::Campo::ninguno:
            return;
        }
        widget->setObjectName(nombre_objeto(columna));
        campos[static_cast<std::size_t>(posicion)] = widget;
    });
    // Every change of the form may change what "Guardar" will do.
    for (QWidget* widget : campos) {
        if (!widget)
            continue;
        QLineEdit* entrada = widget == fecha_entry       ? fecha_entry->editor()
                             : widget == estado_combobox ? estado_combobox->lineEdit()
                                                         : static_cast<QLineEdit*>(widget);
        QObject::connect(entrada, &QLineEdit::textChanged, ventana_.get(), [this] {
            if (orden_actual_label)
                actualizar_estado();
        });
    }
    QObject::connect(static_cast<QLineEdit*>(campos[store::Monto]), &QLineEdit::textChanged, ventana_.get(),
                     [this] { comprobar_monto(); });
}

void Escritorio::colocar_campos()
{
    const QFont fuente = fuente_negrita(12);
    int fila_izquierda = 0;
    int fila_derecha = 0;
    recorrer_valores([&](int posicion, const store::Columna& columna) {
        const bool izquierda = columna.lado == store::Lado::izquierda;
        QFrame* frame = izquierda ? frame_campos_izquierda : frame_campos_derecha;
        const int fila = izquierda ? fila_izquierda++ : fila_derecha++;
        auto* rejilla = static_cast<QGridLayout*>(frame->layout());
        auto* etiqueta = new QLabel(QString::fromUtf8(columna.etiqueta), frame);
        etiqueta->setFont(fuente);
        // Tied to its field, so that a screen reader names the field by its label.
        QWidget* campo = campos[static_cast<std::size_t>(posicion)];
        etiqueta->setBuddy(campo == fecha_entry ? fecha_entry->editor() : campo);
        campo->setAccessibleName(etiqueta->text().chopped(1));
        if (campo == fecha_entry)
            fecha_entry->editor()->setAccessibleName(etiqueta->text().chopped(1));
        rejilla->addWidget(etiqueta, fila, 0, Qt::AlignLeft | Qt::AlignVCenter);
        rejilla->addWidget(campos[static_cast<std::size_t>(posicion)], fila, 1, Qt::AlignCenter);
    });
}

store::Registro Escritorio::valores() const
{
    store::Registro registro;
    recorrer_valores([&](int posicion, const store::Columna& columna) {
        QWidget* widget = campos[static_cast<std::size_t>(posicion)];
        QString texto;
        if (widget == fecha_entry)
            texto = fecha_entry->text();
        else if (widget == estado_combobox)
            texto = estado_combobox->currentText();
        else
            texto = static_cast<QLineEdit*>(widget)->text();
        if (columna.texto)
            registro.*columna.texto = texto.toStdString();
        else
            registro.monto = texto.toStdString();
    });
    return registro;
}

void Escritorio::poner_texto(int posicion, const QString& texto)
{
    QWidget* widget = campos[static_cast<std::size_t>(posicion)];
    if (widget == fecha_entry) {
        fecha_entry->clear();
        if (!texto.isEmpty())
            fecha_entry->setText(texto);
    } else if (widget == estado_combobox) {
        estado_combobox->setEditText(QString());
        estado_combobox->setEditText(texto);
    } else {
        // Replaced whole rather than cleared and typed in: insert() keeps an undo step per character,
        // which for a stored text of a megabyte takes seconds.
        auto* entrada = static_cast<QLineEdit*>(widget);
        entrada->setText(texto);
    }
    // A long value shows from its start, as it was written.
    if (widget == fecha_entry)
        fecha_entry->editor()->setCursorPosition(0);
    else if (widget == estado_combobox)
        estado_combobox->lineEdit()->setCursorPosition(0);
    else
        static_cast<QLineEdit*>(widget)->setCursorPosition(0);
}

void Escritorio::limpiar_campos()
{
    cargado_.reset();
    recorrer_valores([this](int posicion, const store::Columna&) { poner_texto(posicion, QString()); });
    estado_combobox->setEditText(estado_opciones.front());
    campos[store::Nombre]->setFocus();
    fecha_entry->setDate(fecha_actual_);
    tree->selectionModel()->clearSelection();
}

void Escritorio::cargar_datos_seleccionados()
{
    const auto fila = fila_elegida();
    if (!fila)
        return;
    const std::int64_t id = modelo->id(*fila);
    if (cargado_ && cargado_->id == id)
        return; // the same order chosen again: nothing to load, nothing to lose
    std::optional<Descartados> descartados;
    if (hay_cambios())
        descartados = Descartados{cargado_, false, textos_formulario()};
    // The walk follows the table's column order (the date third), not the form's layout.
    for (int posicion = 0; posicion < store::columnas_registro; ++posicion)
        if (campos[static_cast<std::size_t>(posicion)])
            poner_texto(posicion, modelo->texto(*fila, posicion));
    cargado_ = Cargado{id, textos_formulario()};
    if (descartados) {
        // Whether the dropped typing belonged to an order chosen then, or to a new one.
        descartados->elegida = descartados->origen.has_value() && elegida_ == descartados->origen->id;
        descartados_ = descartados;
        mostrar_mensaje(QStringLiteral("Se descartaron los cambios sin guardar %1; Ctrl+Z los recupera.")
                            .arg(descartados->elegida
                                     ? QStringLiteral("de la orden #%1").arg(descartados->origen->id)
                                     : QStringLiteral("de la orden nueva")),
                        Aviso::nota);
    }
}
