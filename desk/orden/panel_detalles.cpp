/*
 * Holds the fields for an order's further details and carries them between the screen and a
 * store::Detalles. cargar keeps what was read and fills the fields through poner; detalles builds
 * a new value from them, adding back the accessory bits that have no box here. Edits go out as
 * cambiado, and a change of the earlier order's number also as garantia_de_cambiada, while
 * poner_fin_garantia shows the date found for that number. The constructor makes the fields first,
 * then colocar labels and places them and makes the accessory boxes, and the signals are connected
 * last.
 */
#include "desk/orden/panel_detalles.h"

#include "desk/orden/campo_codigo.h"
#include "desk/orden/campo_fecha.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <algorithm>
#include <limits>

namespace {

// "Tarjeta de memoria" gives "accesorio_tarjeta_de_memoria"; accents go as plain letters.
QString nombre_accesorio(const char* nombre)
{
    // The decomposed form splits an accented letter into the plain one and a combining mark; the
    // mark is no letter and drops out, as does anything else outside ASCII.
    QString plano;
    for (const QChar letra : QString::fromUtf8(nombre).normalized(QString::NormalizationForm_D).toLower())
        if (letra.isLetterOrNumber() && letra.unicode() < 0x80)
            plano += letra;
        else if (letra == QLatin1Char(' '))
            plano += QLatin1Char('_');
    return QStringLiteral("accesorio_") + plano;
}

// All the bits that have a box on this panel, joined at compile time from the same table that
// makes the boxes, so a new entry there is covered by both.
constexpr std::uint32_t accesorios_conocidos = [] {
    std::uint32_t bits = 0;
    for (const store::NombreAccesorio& accesorio : store::nombres_accesorios)
        bits |= accesorio.accesorio;
    return bits;
}();

} // namespace

PanelDetalles::PanelDetalles(QWidget* padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("panel_detalles"));
    telefono_ = crear_entrada("telefono_entry", 112);
    telefono2_ = crear_entrada("telefono2_entry", 112);
    correo_ = crear_entrada("correo_entry", 112);
    imei_ = crear_entrada("imei_entry", 112);
    condicion_ = crear_entrada("condicion_entry", 0);
    telefono_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    telefono2_->setInputMethodHints(Qt::ImhDialableCharactersOnly);
    correo_->setInputMethodHints(Qt::ImhEmailCharactersOnly);

    prometida_ = new CampoFecha(this, QString::fromLatin1(formato_fecha));
    prometida_->setObjectName(QStringLiteral("prometida_entry"));
    prometida_->editor()->setObjectName(QStringLiteral("prometida_texto"));
    prometida_->editor()->setPlaceholderText(QStringLiteral("dd/mm/aaaa"));
    prometida_->setFixedWidth(126);
    for (QWidget* hijo : prometida_->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        if (hijo != prometida_->editor())
            hijo->setObjectName(QStringLiteral("prometida_calendario"));

    dias_ = crear_entrada("dias_garantia_entry", 80);
    // Validators limit what is typed, not what setText puts in, so a stored value outside the
    // range still shows as it is.
    dias_->setValidator(new QIntValidator(0, 99999, dias_));
    garantia_de_ = crear_entrada("garantia_de_entry", 80);
    // Eighteen digits at most: the largest such number fits a signed 64-bit integer, so the
    // conversions with toLongLong cannot overflow.
    garantia_de_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,18}")), garantia_de_));
    garantia_de_->setToolTip(
        QStringLiteral("El número de la orden anterior cuya garantía cubre esta, si vuelve por garantía."));
    fin_garantia_ = new QLabel(this);
    fin_garantia_->setObjectName(QStringLiteral("fin_garantia_label"));
    fin_garantia_->hide();
    poner_garantia_taller(std::nullopt);

    codigo_ = new CampoCodigo(this);
    codigo_->setObjectName(QStringLiteral("codigo_desbloqueo"));

    auto* rejilla = new QGridLayout(this);
    // Has to run before the connections below, because it makes otros_ and the accessory boxes
    // that they use.
    colocar(rejilla);

    for (QLineEdit* campo : {telefono_, telefono2_, correo_, imei_, condicion_, dias_, garantia_de_, otros_,
                             prometida_->editor()})
        connect(campo, &QLineEdit::textChanged, this, &PanelDetalles::cambiado);
    for (QCheckBox* marca : accesorios_)
        connect(marca, &QCheckBox::toggled, this, &PanelDetalles::cambiado);
    connect(codigo_, &CampoCodigo::cambiado, this, &PanelDetalles::cambiado);
    // Also runs while an order is being loaded, if its number differs from the one shown. An empty
    // field is sent as 0, the value for no earlier order.
    connect(garantia_de_, &QLineEdit::textChanged, this, [this](const QString& texto) {
        // The end shown was the other order's.
        fin_garantia_->hide();
        // Sent after the label is hidden: a slot that answers at once with poner_fin_garantia
        // would otherwise have its date hidden again.
        emit garantia_de_cambiada(texto.toLongLong());
    });
}

QLineEdit* PanelDetalles::crear_entrada(const char* nombre, int ancho)
{
    auto* entrada = new QLineEdit(this);
    entrada->setObjectName(QString::fromLatin1(nombre));
    // A longer stored text must come back whole when saved unchanged.
    entrada->setMaxLength(std::numeric_limits<int>::max());
    // A width of 0 leaves the field to the layout, as for the one that spans several columns.
    if (ancho > 0)
        entrada->setFixedWidth(ancho);
    return entrada;
}

QLabel* PanelDetalles::crear_etiqueta(const char* nombre, const QString& texto, QWidget* campo)
{
    auto* etiqueta = new QLabel(texto + QLatin1Char(':'), this);
    etiqueta->setObjectName(QString::fromLatin1(nombre));
    // Tied to its field, so that a screen reader names the field by its label.
    etiqueta->setBuddy(campo);
    // The accessible name goes without the colon, which is only for the eye. It replaces any name
    // the field had, which matters for a label tied to a check box.
    campo->setAccessibleName(texto);
    etiquetas_.push_back(etiqueta);
    return etiqueta;
}

// Makes one box for each entry of the store's table and the free text field under them. The table
// must not be empty, since the longest entry is looked up and moved without a check.
QWidget* PanelDetalles::crear_accesorios()
{
    auto* caja = new QWidget(this);
    caja->setObjectName(QStringLiteral("accesorios"));
    auto* rejilla = new QGridLayout(caja);
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setHorizontalSpacing(8);
    rejilla->setVerticalSpacing(4);
    for (const store::NombreAccesorio& accesorio : store::nombres_accesorios) {
        auto* marca = new QCheckBox(QString::fromUtf8(accesorio.nombre), caja);
        marca->setObjectName(nombre_accesorio(accesorio.nombre));
        // Each box carries its own bit, because the rotation below breaks the match between its
        // place here and in the table.
        marca->setProperty("accesorio", static_cast<uint>(accesorio.accesorio));
        accesorios_.push_back(marca);
    }
    // Two a row, the longest name alone on the last; kept in the order they read, which Tab follows.
    const auto mas_larga =
        std::max_element(accesorios_.begin(), accesorios_.end(),
                         [](auto* una, auto* otra) { return una->text().size() < otra->text().size(); });
    // Moves the longest name to the end and closes the gap, the others keeping their order: a,
    // LONG, b, c becomes a, b, c, LONG.
    std::rotate(mas_larga, mas_larga + 1, accesorios_.end());
    const int pares = static_cast<int>(accesorios_.size()) - 1;
    for (int i = 0; i < pares; ++i)
        rejilla->addWidget(accesorios_[static_cast<std::size_t>(i)], i / 2, i % 2);
    // The first row after the pairs, rounded up: five boxes fill rows 0 to 2, the last one half,
    // and six fill the same rows, so the lone box goes to row 3 both times.
    const int sola = (pares + 1) / 2;
    rejilla->addWidget(accesorios_.back(), sola, 0, 1, 2);
    otros_ = new QLineEdit(caja);
    otros_->setObjectName(QStringLiteral("otros_accesorios_entry"));
    otros_->setMaxLength(std::numeric_limits<int>::max());
    otros_->setPlaceholderText(QStringLiteral("Otros"));
    otros_->setAccessibleName(QStringLiteral("Otros accesorios"));
    otros_->setFixedWidth(150);
    rejilla->addWidget(otros_, sola + 1, 0, 1, 2);
    return caja;
}

void PanelDetalles::colocar(QGridLayout* rejilla)
{
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setHorizontalSpacing(8);
    rejilla->setVerticalSpacing(6);
    // Puts a label and its field side by side, so one call uses two columns of the grid: 0 and 1
    // or 2 and 3.
    const auto fila = [&](int numero, int columna, QLabel* etiqueta, QWidget* campo) {
        rejilla->addWidget(etiqueta, numero, columna, Qt::AlignLeft | Qt::AlignVCenter);
        rejilla->addWidget(campo, numero, columna + 1, Qt::AlignLeft | Qt::AlignVCenter);
    };
    fila(0, 0, crear_etiqueta("telefono_label", QStringLiteral("Teléfono"), telefono_), telefono_);
    fila(1, 0, crear_etiqueta("telefono2_label", QStringLiteral("Otro teléfono"), telefono2_), telefono2_);
    fila(2, 0, crear_etiqueta("correo_label", QStringLiteral("Correo"), correo_), correo_);
    fila(3, 0, crear_etiqueta("imei_label", QStringLiteral("IMEI o serie"), imei_), imei_);
    rejilla->addWidget(crear_etiqueta("condicion_label", QStringLiteral("Estado visible"), condicion_), 4, 0,
                       Qt::AlignLeft | Qt::AlignVCenter);
    // Spans the three columns up to the code's, with no horizontal alignment, so that the field
    // fills that width.
    rejilla->addWidget(condicion_, 4, 1, 1, 3, Qt::AlignVCenter);
    fila(0, 2, crear_etiqueta("prometida_label", QStringLiteral("Fecha prometida"), prometida_->editor()),
         prometida_);
    // The label is tied to the editor inside, which got its name there; the date field around it
    // needs one of its own.
    prometida_->setAccessibleName(QStringLiteral("Fecha prometida"));
    fila(1, 2, crear_etiqueta("dias_garantia_label", QStringLiteral("Días de garantía"), dias_), dias_);
    fila(2, 2, crear_etiqueta("garantia_de_label", QStringLiteral("Garantía de #"), garantia_de_),
         garantia_de_);
    rejilla->addWidget(fin_garantia_, 3, 2, 1, 2, Qt::AlignLeft | Qt::AlignVCenter);

    auto* etiqueta_codigo =
        crear_etiqueta("codigo_label", QStringLiteral("Código de desbloqueo"), codigo_->lista_tipos());
    rejilla->addWidget(etiqueta_codigo, 0, 4, Qt::AlignLeft | Qt::AlignVCenter);
    rejilla->addWidget(codigo_, 1, 4, 4, 1, Qt::AlignLeft | Qt::AlignTop);

    // Has to come before the label, which is tied to the first box.
    QWidget* accesorios = crear_accesorios();
    auto* etiqueta_accesorios =
        crear_etiqueta("accesorios_label", QStringLiteral("Accesorios"), accesorios_[0]);
    // crear_etiqueta has just named this box after the whole group; it gets its own text back, or
    // a screen reader would not say which accessory it is.
    accesorios_[0]->setAccessibleName(accesorios_[0]->text());
    rejilla->addWidget(etiqueta_accesorios, 0, 5, Qt::AlignLeft | Qt::AlignVCenter);
    rejilla->addWidget(accesorios, 1, 5, 4, 1, Qt::AlignLeft | Qt::AlignTop);
    // An empty column and row at the ends take up the spare room, so the fields stay together at
    // the top left.
    rejilla->setColumnStretch(6, 1);
    rejilla->setRowStretch(5, 1);
}

void PanelDetalles::cargar(const DetallesLeidos& leidos)
{
    // Kept for as long as the order is shown: fecha_aceptable compares the date in the field with
    // the one stored here.
    cargados_ = leidos;
    setEnabled(leidos.legibles);
    codigo_->ocultar();
    poner(leidos.guardados.detalles);
    // The store keeps no code once the order is delivered: the clerk sees why it is gone.
    codigo_->anotar_borrado(leidos.codigo_borrado && leidos.guardados.detalles.codigo.empty());
}

void PanelDetalles::vaciar()
{
    // The fields are already those of an empty order when the signal goes out, and PaginaDetalles
    // turns back to the form on it.
    cargar({});
    emit vaciado();
}

// Each text or box that really changes emits cambiado at once, so a listener that calls detalles()
// in the middle of this sees some fields of the new order and some of the old one.
void PanelDetalles::poner(const store::Detalles& detalles)
{
    telefono_->setText(QString::fromStdString(detalles.telefono));
    telefono2_->setText(QString::fromStdString(detalles.telefono2));
    correo_->setText(QString::fromStdString(detalles.correo));
    imei_->setText(QString::fromStdString(detalles.imei));
    codigo_->poner(detalles.tipo_codigo, QString::fromStdString(detalles.codigo));
    // Bits without a box are set aside so that saving does not lose them. With known bits 0111 and
    // a stored 1010, 1000 is kept here and only 0010 ticks a box.
    accesorios_ajenos_ = detalles.accesorios & ~accesorios_conocidos;
    for (QCheckBox* marca : accesorios_)
        marca->setChecked((detalles.accesorios & marca->property("accesorio").toUInt()) != 0);
    otros_->setText(QString::fromStdString(detalles.otros_accesorios));
    condicion_->setText(QString::fromStdString(detalles.condicion));
    prometida_->setText(QString::fromStdString(detalles.prometida));
    // No value and zero days are different things: the first leaves the field empty, the second
    // shows "0".
    dias_->setText(detalles.dias_garantia ? QString::number(*detalles.dias_garantia) : QString());
    garantia_de_->setText(detalles.garantia_de != 0 ? QString::number(detalles.garantia_de) : QString());
    // A long value shows from its start.
    for (QLineEdit* campo : {telefono_, telefono2_, correo_, imei_, condicion_, otros_})
        campo->setCursorPosition(0);
}

store::Detalles PanelDetalles::detalles() const
{
    store::Detalles detalles;
    detalles.telefono = telefono_->text().toStdString();
    detalles.telefono2 = telefono2_->text().toStdString();
    detalles.correo = correo_->text().toStdString();
    detalles.imei = imei_->text().toStdString();
    detalles.tipo_codigo = codigo_->tipo();
    detalles.codigo = codigo_->codigo().toStdString();
    // Starts from the bits set aside by poner; the ticked boxes add theirs, and an unticked one
    // clears nothing but its own.
    detalles.accesorios = accesorios_ajenos_;
    for (const QCheckBox* marca : accesorios_)
        if (marca->isChecked())
            detalles.accesorios |= marca->property("accesorio").toUInt();
    detalles.otros_accesorios = otros_->text().toStdString();
    detalles.condicion = condicion_->text().toStdString();
    detalles.prometida = prometida_->text().toStdString();
    // An empty field is no number and leaves dias_garantia unset, which stands for the workshop's
    // own days; a typed 0 is stored as 0.
    bool es_numero = false;
    const int dias = dias_->text().toInt(&es_numero);
    if (es_numero)
        detalles.dias_garantia = dias;
    // An empty field converts to 0, which poner shows as empty again.
    detalles.garantia_de = garantia_de_->text().toLongLong();
    return detalles;
}

// A date passes if it is empty, if it is the one already stored, or if it reads back exactly as
// written. The second case lets an order with an odd old date be saved unchanged. "31/02/2025"
// names no day, so it is printed as an empty text and differs from what was typed.
bool PanelDetalles::fecha_aceptable() const
{
    const QString fecha = prometida_->text();
    const QString formato = QString::fromLatin1(formato_fecha);
    return fecha.isEmpty() || fecha.toStdString() == cargados_.guardados.detalles.prometida ||
           QDate::fromString(fecha, formato).toString(formato) == fecha;
}

void PanelDetalles::enfocar_fecha()
{
    // The page has to be in sight before a field on it can take the cursor. PaginaDetalles shows
    // it while the signal is being sent, and leaves the focus to the next line.
    emit enfoque_pedido();
    prometida_->setFocus();
}

void PanelDetalles::enfocar()
{
    telefono_->setFocus();
}

void PanelDetalles::poner_garantia_taller(std::optional<int> dias)
{
    // A placeholder shows only while the field is empty, which is when the workshop's days apply:
    // "30 (taller)" if they are known, "taller" if not.
    dias_->setPlaceholderText(dias ? QStringLiteral("%1 (taller)").arg(*dias) : QStringLiteral("taller"));
    dias_->setToolTip(QStringLiteral("Vacío: los días que da el taller (⚙)."));
}

void PanelDetalles::poner_fin_garantia(std::optional<QDate> fin)
{
    // Without a date the label is hidden and keeps its former text, which is written anew before
    // it matters again.
    fin_garantia_->setVisible(fin.has_value());
    if (!fin)
        return;
    // The number in the label is read from the field, so the date passed in has to belong to the
    // order written there now. The last day still counts as covered: a date equal to today gives
    // "hasta el", and the day after gives "venció el".
    const QString dia = fin->toString(QString::fromLatin1(formato_fecha));
    // Counted from the earlier order's delivery: a re-entry never starts it again.
    fin_garantia_->setText(
        *fin < QDate::currentDate()
            ? QStringLiteral("Garantía de #%1: venció el %2").arg(garantia_de_->text(), dia)
            : QStringLiteral("Garantía de #%1 hasta el %2").arg(garantia_de_->text(), dia));
}

// Follows the columns from left to right: client and device, dates and warranty, code,
// accessories. The boxes come in the rotated order in which the grid shows them, so Tab and the
// eye agree.
std::vector<QWidget*> PanelDetalles::orden_tabulacion() const
{
    std::vector<QWidget*> orden = {telefono_,  telefono2_, correo_, imei_,
                                   condicion_, prometida_, dias_,   garantia_de_};
    for (QWidget* campo : codigo_->orden_tabulacion())
        orden.push_back(campo);
    for (QCheckBox* marca : accesorios_)
        orden.push_back(marca);
    orden.push_back(otros_);
    return orden;
}
