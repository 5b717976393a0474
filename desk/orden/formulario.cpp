/*
 * Builds the intake form from the table store::columnas and tracks what the user changed in it.
 * campos_ holds the widgets by column position, while lists of texts follow store::orden_valores;
 * the two indexes must not be mixed. Showing an order goes through reemplazar, which saves unsaved
 * typing, fills the fields and sets cargado_, the state that hay_cambios compares with.
 * unir_detalles has to be called before any method that shows, clears or compares, since those use
 * detalles_.
 */
#include "desk/orden/formulario.h"

#include "desk/orden/campo_fecha.h"
#include "desk/orden/montos.h"
#include "desk/orden/panel_detalles.h"
#include "desk/ventana/apariencia.h"

#include "store/columnas.h"

#include <QComboBox>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>

#include <algorithm>
#include <limits>

namespace {

// Makes the status list behave as a read-only drop-down: a click anywhere opens it, and a letter
// jumps to the next choice that begins with it. Watches the list itself, which has the keyboard focus,
// and its line edit, which takes the clicks.
class ListaDeOpciones : public QObject {
public:
    explicit ListaDeOpciones(QComboBox* lista) : QObject(lista), lista_(lista)
    {
        lista->installEventFilter(this);
        lista->lineEdit()->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        // The click is consumed, so the line edit under it does not handle it as well.
        if (evento->type() == QEvent::MouseButtonPress && objeto == lista_->lineEdit()) {
            lista_->showPopup();
            return true;
        }
        if (evento->type() == QEvent::KeyPress) {
            const auto* tecla = static_cast<QKeyEvent*>(evento);
            const QString letra = tecla->text();
            // Arrows, Enter and digits pass through, and so do Ctrl and Alt combinations, which
            // may be shortcuts. A letter is consumed even when no choice begins with it.
            if (letra.size() == 1 && letra.front().isLetter() &&
                !(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
                saltar_a(letra.front());
                return true;
            }
        }
        return false;
    }

private:
    void saltar_a(QChar letra)
    {
        const int actual = lista_->findText(lista_->currentText());
        for (int paso = 1; paso <= lista_->count(); ++paso) {
            // Starts after the current choice and wraps round, ending on the current one. With the
            // five choices, "r" on REVISADO (1) gives (1 + 1) % 5 = 2, REPARADO; "r" again passes
            // 3, 4 and 0 and lands on (2 + 4) % 5 = 1. A stored status outside the list is -1, so
            // the search starts at 0.
            const int i = (std::max(actual, -1) + paso) % lista_->count();
            if (lista_->itemText(i).startsWith(letra, Qt::CaseInsensitive)) {
                lista_->setCurrentIndex(i);
                return;
            }
        }
    }

    QComboBox* lista_;
};

QString nombre_objeto(const store::Columna& columna)
{
    // The status gets "_combobox"; the date and the plain texts share "_entry".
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
    // Measured in zeros of the widget's own font, so the field grows with the font.
    return widget->fontMetrics().horizontalAdvance(QLatin1Char('0')) * caracteres;
}

// The columns the form edits, in the order of its values: the left column's rows, then the right's.
template <typename Visitar> void recorrer_valores(Visitar&& visitar)
{
    for (const int posicion : store::orden_valores)
        visitar(posicion, store::columnas[static_cast<std::size_t>(posicion)]);
}

} // namespace

FormularioIngreso::FormularioIngreso(QFrame* izquierda, QFrame* derecha, QDate fecha_actual)
    : fecha_actual_(fecha_actual)
{
    // The fields must exist before colocar_campos looks them up. The signals are connected after
    // both, so setting the initial date and status announces no change.
    crear_campos(izquierda, derecha);
    colocar_campos(izquierda, derecha);
    for (int posicion = 0; posicion < store::columnas_registro; ++posicion)
        if (campo(posicion))
            connect(editor(posicion), &QLineEdit::textChanged, this, &FormularioIngreso::cambiado);
    // Connected after the general loop, and Qt calls slots in the order of connection: for the
    // amount, cambiado is emitted before monto_editado.
    connect(editor(store::Monto), &QLineEdit::textChanged, this, &FormularioIngreso::monto_editado);
}

void FormularioIngreso::unir_detalles(PanelDetalles& detalles)
{
    detalles_ = &detalles;
    connect(detalles_, &PanelDetalles::cambiado, this, &FormularioIngreso::cambiado);
}

void FormularioIngreso::crear_campos(QFrame* izquierda, QFrame* derecha)
{
    recorrer_valores([&](int posicion, const store::Columna& columna) {
        QFrame* frame = columna.lado == store::Lado::izquierda ? izquierda : derecha;
        QWidget* widget = nullptr;
        switch (columna.campo) {
        case store::Campo::fecha:
            fecha_ = new CampoFecha(frame);
            fecha_->setFixedWidth(ancho_caracteres(fecha_, 29));
            fecha_->establecer_fecha_por_defecto(fecha_actual_);
            fecha_->setDate(fecha_actual_);
            widget = fecha_;
            break;
        case store::Campo::opciones:
            // Editable only so that it can show a stored status outside the choices; the user can only pick.
            estado_ = new QComboBox(frame);
            // Must come before the lines that use lineEdit(), which is null while the combo box is
            // not editable; ListaDeOpciones needs it too.
            estado_->setEditable(true);
            estado_->setInsertPolicy(QComboBox::NoInsert);
            estado_->addItems(estado_opciones);
            estado_->lineEdit()->setReadOnly(true);
            quitar_limite(estado_->lineEdit());
            new ListaDeOpciones(estado_);
            estado_->setFixedWidth(ancho_caracteres(estado_, 28));
            estado_->setEditText(estado_opciones.front());
            widget = estado_;
            break;
        case store::Campo::texto:
            widget = crear_entrada(frame);
            break;
        case store::Campo::ninguno:
            // Leaves the lambda for this column alone: its place in campos_ stays null, which is
            // why the loops over positions test campo() first.
            return;
        }
        widget->setObjectName(nombre_objeto(columna));
        campos_[static_cast<std::size_t>(posicion)] = widget;
    });
}

void FormularioIngreso::colocar_campos(QFrame* izquierda, QFrame* derecha)
{
    const QFont fuente = fuente_negrita(12);
    int fila_izquierda = 0;
    int fila_derecha = 0;
    recorrer_valores([&](int posicion, const store::Columna& columna) {
        const bool a_la_izquierda = columna.lado == store::Lado::izquierda;
        QFrame* frame = a_la_izquierda ? izquierda : derecha;
        // Each frame counts its own rows: columns on the left, right and left again take left row
        // 0, right row 0 and left row 1.
        const int fila = a_la_izquierda ? fila_izquierda++ : fila_derecha++;
        // The cast is unchecked: the window must have given both frames a QGridLayout beforehand.
        auto* rejilla = static_cast<QGridLayout*>(frame->layout());
        auto* etiqueta = new QLabel(QString::fromUtf8(columna.etiqueta), frame);
        etiqueta->setFont(fuente);
        // Tied to its field, so that a screen reader names the field by its label.
        QWidget* widget = campo(posicion);
        etiqueta->setBuddy(widget == fecha_ ? fecha_->editor() : widget);
        // The accessible name is the label without its last character, so a label in the table
        // cannot be empty.
        widget->setAccessibleName(etiqueta->text().chopped(1));
        if (widget == fecha_)
            fecha_->editor()->setAccessibleName(etiqueta->text().chopped(1));
        rejilla->addWidget(etiqueta, fila, 0, Qt::AlignLeft | Qt::AlignVCenter);
        rejilla->addWidget(widget, fila, 1, Qt::AlignCenter);
    });
}

QLineEdit* FormularioIngreso::editor(int posicion) const
{
    QWidget* widget = campo(posicion);
    // The last cast holds because every field other than the date and the status comes from
    // crear_entrada.
    return widget == fecha_    ? fecha_->editor()
           : widget == estado_ ? estado_->lineEdit()
                               : static_cast<QLineEdit*>(widget);
}

store::Registro FormularioIngreso::valores() const
{
    store::Registro registro;
    recorrer_valores([&](int posicion, const store::Columna& columna) {
        QWidget* widget = campo(posicion);
        QString texto;
        if (widget == fecha_)
            texto = fecha_->text();
        else if (widget == estado_)
            texto = estado_->currentText();
        else
            texto = static_cast<QLineEdit*>(widget)->text();
        // A column without a text member is the amount, which goes into the record exactly as
        // typed, not yet read as a number.
        if (columna.texto)
            registro.*columna.texto = texto.toStdString();
        else
            registro.monto = texto.toStdString();
    });
    return registro;
}

store::Detalles FormularioIngreso::detalles() const
{
    return detalles_->detalles();
}

void FormularioIngreso::poner_detalles(const store::Detalles& detalles)
{
    detalles_->poner(detalles);
}

QStringList FormularioIngreso::textos() const
{
    QStringList textos;
    // restaurar, monto_cambiado and fecha_aceptable find texts in this list by index, so
    // parametros_valores must keep the order of orden_valores, with the date first.
    for (const auto& valor : store::parametros_valores(valores()))
        textos << QString::fromStdString(std::get<std::string>(valor));
    return textos;
}

bool FormularioIngreso::hay_cambios() const
{
    // Contents are compared rather than a flag kept, so typing something and then taking it back
    // leaves no change.
    if (detalles() != (cargado_ ? cargado_->detalles.guardados.detalles : store::Detalles{}))
        return true;
    if (cargado_)
        return textos() != cargado_->textos;
    // A new order's form as "Nuevo" leaves it: today's date, the first status, everything else empty.
    QStringList vacio;
    // Must give the same texts, in the same order, as limpiar leaves; both use fecha_actual_, set
    // at construction, so a form left open past midnight does not seem changed.
    recorrer_valores([&](int posicion, const store::Columna&) {
        vacio << (campo(posicion) == fecha_ ? fecha_actual_.toString(QString::fromLatin1(CampoFecha::patron))
                  : campo(posicion) == estado_ ? estado_opciones.front()
                                               : QString());
    });
    return textos() != vacio;
}

void FormularioIngreso::poner_texto(int posicion, const QString& texto)
{
    QWidget* widget = campo(posicion);
    if (widget == fecha_) {
        fecha_->clear();
        if (!texto.isEmpty())
            fecha_->setText(texto);
    } else if (widget == estado_) {
        estado_->setEditText(QString());
        estado_->setEditText(texto);
    } else {
        // Replaced whole rather than cleared and typed in: insert() keeps an undo step per character,
        // which for a stored text of a megabyte takes seconds.
        static_cast<QLineEdit*>(widget)->setText(texto);
    }
    // A long value shows from its start, as it was written.
    editor(posicion)->setCursorPosition(0);
}

void FormularioIngreso::limpiar()
{
    // Forgotten before the fields are emptied, because each emptied field emits cambiado, and a
    // listener asking hay_cambios would otherwise compare with the old order.
    cargado_.reset();
    recorrer_valores([this](int posicion, const store::Columna&) { poner_texto(posicion, QString()); });
    // The walk above emptied the status and the date too; their defaults are put back here and at
    // the end.
    estado_->setEditText(estado_opciones.front());
    detalles_->vaciar();
    enfocar(store::Nombre);
    fecha_->setDate(fecha_actual_);
}

std::optional<FormularioIngreso::Descartados>
FormularioIngreso::mostrar(const store::Leida& leida, const std::function<QString(int)>& texto_de)
{
    if (cargado_ && cargado_->id == leida.registro.id)
        return std::nullopt; // the same order chosen again: nothing to load, nothing to lose
    return reemplazar(leida, texto_de);
}

std::optional<FormularioIngreso::Descartados>
FormularioIngreso::mostrar_guardada(const store::Leida& guardada)
{
    // Goes straight to reemplazar, without the check for the same order in mostrar, because after
    // a save the same order must be loaded again to become the new point of comparison.
    return reemplazar(guardada, [&](int posicion) {
        return QString::fromStdString(store::texto_columna(guardada.registro, posicion));
    });
}

std::optional<FormularioIngreso::Descartados> FormularioIngreso::mostrar_con_detalles(
    const store::Leida& leida, const std::function<QString(int)>& texto_de, const DetallesLeidos& detalles)
{
    return reemplazar(leida, texto_de, detalles);
}

std::optional<FormularioIngreso::Descartados>
FormularioIngreso::reemplazar(const store::Leida& leida, const std::function<QString(int)>& texto_de,
                              std::optional<DetallesLeidos> detalles)
{
    // Read before anything changes: a read that fails leaves the form as it was.
    if (!detalles)
        detalles = lector_ ? lector_(leida.registro.id) : DetallesLeidos{};
    std::optional<Descartados> descartados;
    // Taken while the fields and cargado_ still belong to the old order. `elegida` is false here,
    // as this method does not know the list's choice; `cambios` works it out. The parameter hides
    // the method of the same name, hence `this->`.
    if (hay_cambios())
        descartados = Descartados{cargado_, false, textos(), this->detalles()};
    // The walk follows the table's column order (the date third), not the form's layout.
    for (int posicion = 0; posicion < store::columnas_registro; ++posicion)
        if (campo(posicion))
            poner_texto(posicion, texto_de(posicion));
    detalles_->cargar(*detalles);
    // The texts are read back from the fields, not taken from the store, so whatever a field makes
    // of a stored text does not count as the user's change. cargar comes first because the details
    // are moved away here.
    cargado_ = Cargado{leida.registro.id, textos(), leida, std::move(*detalles)};
    return descartados;
}

bool FormularioIngreso::mostrar_de_nuevo(const store::Leida& leida,
                                         const std::function<QString(int)>& texto_de)
{
    // Since unsaved changes are refused here, reemplazar has no typing to return and its result
    // can be ignored. False therefore means either that the order was not reloaded or that it came
    // back the same.
    if (!cargado_ || cargado_->id != leida.registro.id || hay_cambios())
        return false;
    // Copies, because reemplazar overwrites cargado_.
    const QStringList antes = cargado_->textos;
    const store::Detalles detalles_antes = cargado_->detalles.guardados.detalles;
    reemplazar(leida, texto_de);
    return cargado_->textos != antes || cargado_->detalles.guardados.detalles != detalles_antes;
}

std::optional<FormularioIngreso::Descartados>
FormularioIngreso::cambios(std::optional<std::int64_t> elegido) const
{
    if (!hay_cambios())
        return std::nullopt;
    // An empty `elegido` equals no Id, so with nothing chosen in the list, or with a new order in
    // the form, `elegida` is false.
    return Descartados{cargado_, cargado_ && elegido == cargado_->id, textos(), detalles()};
}

void FormularioIngreso::restaurar(const Descartados& descartados)
{
    // The order as it was read comes back along with the typing, not the typing alone. If the
    // amount was read as "100" and typed over as "150", the field shows "150" and is compared with
    // "100", so hay_cambios is true again.
    cargado_ = descartados.origen;
    for (int i = 0; i < store::columnas_valores; ++i)
        poner_texto(store::orden_valores[static_cast<std::size_t>(i)], descartados.textos[i]);
    // Two steps: first the details as read, which later changes are compared with, then the typed
    // ones over them.
    detalles_->cargar(cargado_ ? cargado_->detalles : DetallesLeidos{});
    detalles_->poner(descartados.detalles);
}

QString FormularioIngreso::texto_monto() const
{
    return editor(store::Monto)->text();
}

bool FormularioIngreso::monto_cambiado() const
{
    // `valor` is the amount's index in the list of texts, which differs in meaning from
    // store::Monto, its column position.
    return !cargado_ || texto_monto() != cargado_->textos[store::columnas[store::Monto].valor];
}

void FormularioIngreso::poner_monto(const QString& texto)
{
    // Emits cambiado and monto_editado like typing does. Putting in the text already there emits
    // nothing, so a listener that rewrites the amount settles.
    editor(store::Monto)->setText(texto);
}

std::optional<QString> FormularioIngreso::aviso_monto() const
{
    return avisar_monto(editor(store::Monto)->text());
}

std::optional<QString> FormularioIngreso::comprobar_monto()
{
    QLineEdit* monto = editor(store::Monto);
    const auto aviso = aviso_monto();
    // The message line may cut a long warning at the window's edge: the field holds it whole.
    monto->setToolTip(aviso.value_or(QString()));
    // A property not yet set reads as false. The style is renewed just when the state flips, not
    // at each keystroke.
    if (monto->property("invalido").toBool() != aviso.has_value()) {
        monto->setProperty("invalido", aviso.has_value());
        // Qt does not reapply a style sheet's property rules when a dynamic property changes;
        // without this pair the field would keep its old look.
        monto->style()->unpolish(monto);
        monto->style()->polish(monto);
    }
    return aviso;
}

bool FormularioIngreso::fecha_aceptable() const
{
    const QString fecha = fecha_->text();
    const bool intacta = cargado_ && fecha == cargado_->textos.front();
    const QString patron = QString::fromLatin1(CampoFecha::patron);
    // The text must survive being read and written back. 31 February gives an invalid date, whose
    // text is empty and so differs from what was typed; a real date written in another form than
    // the pattern's fails too.
    return fecha.isEmpty() || intacta || QDate::fromString(fecha, patron).toString(patron) == fecha;
}

bool FormularioIngreso::fecha_prometida_aceptable() const
{
    return detalles_->fecha_aceptable();
}

void FormularioIngreso::enfocar(int posicion)
{
    // The position must be of a column with a field: campo() is null for the Id.
    campo(posicion)->setFocus();
}

void FormularioIngreso::enfocar_fecha()
{
    fecha_->setFocus();
}

void FormularioIngreso::enfocar_fecha_prometida()
{
    detalles_->enfocar_fecha();
}
