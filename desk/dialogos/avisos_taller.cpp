/*
 * Builds a settings page whose controls start from the notice settings it is given and hand back a
 * changed copy on request. The constructor fills textos_ with a text per offered status, creates
 * both sections and shows a status last, because the sample reads controls from both. The text box
 * edits the entry of the status chosen in the combo: a change goes into textos_ and the sample is
 * filled again. Nothing is saved here; avisos() merges the controls into what was read.
 */
#include "desk/dialogos/avisos_taller.h"

#include "desk/orden/formulario.h"

#include "contacto/paises.h"
#include "contacto/plantillas.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStringList>
#include <QVBoxLayout>

namespace {

QString a_qstring(const std::string& texto)
{
    return QString::fromStdString(texto);
}

QString nombres_campos()
{
    QStringList nombres;
    for (const contacto::CampoPlantilla& campo : contacto::campos_plantilla)
        nombres << QStringLiteral("{%1}").arg(QString::fromUtf8(campo.nombre));
    return nombres.join(QLatin1Char(' '));
}

QString explicar_campos()
{
    QStringList explicados;
    // Both values go into one arg call, so a percent sign followed by a digit inside a name is not
    // taken for the place of the description.
    for (const contacto::CampoPlantilla& campo : contacto::campos_plantilla)
        explicados << QStringLiteral("{%1}: %2")
                          .arg(QString::fromUtf8(campo.nombre), QString::fromUtf8(campo.descripcion));
    return explicados.join(QLatin1Char('\n'));
}

} // namespace

// The values are given by position, so their order must stay that of the members of
// contacto::Campos. Only the last two come from the caller.
contacto::Campos campos_de_muestra(const QString& taller, const QString& telefono_taller)
{
    return {"Ana Pérez",
            "123",
            "Celular",
            "Samsung",
            "$15000.00",
            taller.toStdString(),
            telefono_taller.toStdString()};
}

PaginaAvisos::PaginaAvisos(contacto::AjustesAviso avisos, QWidget* padre)
    : QWidget(padre), leidos_(std::move(avisos))
{
    setObjectName(QStringLiteral("pagina_avisos"));
    // Each offered status gets its entry here, so mostrar_estado finds a text for whichever one
    // the combo shows.
    for (const QString& estado : estado_opciones)
        textos_[estado] = a_qstring(contacto::plantilla_para(leidos_.plantillas, estado.toStdString()));
    auto* pila = new QVBoxLayout(this);
    crear_ajustes();
    crear_mensajes();
    // The sections are children of the page but not yet in its layout. They are looked up by
    // object name, so the names here must match those set in crear_ajustes and crear_mensajes. The
    // messages take the spare height.
    pila->addWidget(findChild<QWidget*>(QStringLiteral("ajustes_avisos")));
    pila->addWidget(findChild<QWidget*>(QStringLiteral("mensajes_avisos")), 1);
    mostrar_estado();
}

void PaginaAvisos::crear_ajustes()
{
    auto* ajustes = new QWidget(this);
    ajustes->setObjectName(QStringLiteral("ajustes_avisos"));
    auto* formulario = new QFormLayout(ajustes);
    formulario->setContentsMargins(0, 0, 0, 0);

    pais_ = new QComboBox(ajustes);
    pais_->setObjectName(QStringLiteral("pais_avisos"));
    // The name is what the user sees; the code travels as the item's data, which avisos() reads
    // back.
    for (const contacto::Pais& pais : contacto::paises())
        pais_->addItem(QString::fromUtf8(pais.nombre), QString::fromLatin1(pais.codigo));
    // A country written by hand that the list lacks is kept and shown by its code.
    if (pais_->findData(a_qstring(leidos_.pais)) < 0)
        pais_->addItem(a_qstring(leidos_.pais), a_qstring(leidos_.pais));
    // The code is in the list by now, so findData cannot give -1 and leave the combo with no
    // country.
    pais_->setCurrentIndex(pais_->findData(a_qstring(leidos_.pais)));
    pais_->setToolTip(
        QStringLiteral("Los teléfonos escritos sin código de país (+54, +34…) se leen como de este país."));
    formulario->addRow(QStringLiteral("Paí&s:"), pais_);

    telefono_ = new QLineEdit(a_qstring(leidos_.telefono_taller), ajustes);
    telefono_->setObjectName(QStringLiteral("telefono_avisos"));
    telefono_->setPlaceholderText(QStringLiteral("El que verá el cliente en los mensajes"));
    telefono_->setToolTip(QStringLiteral("Va en los mensajes donde diga {telefono_taller}."));
    formulario->addRow(QStringLiteral("&Teléfono del taller:"), telefono_);
    connect(telefono_, &QLineEdit::textChanged, this, &PaginaAvisos::actualizar_muestra);

    garantia_ =
        new QLineEdit(leidos_.dias_garantia ? QString::number(*leidos_.dias_garantia) : QString(), ajustes);
    garantia_->setObjectName(QStringLiteral("garantia_avisos"));
    // An empty field is valid and means no warranty. Typing stops at four digits, so the highest
    // typed value is 9999, well within the int that avisos() reads.
    garantia_->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,4}")), garantia_));
    garantia_->setPlaceholderText(QStringLiteral("Sin garantía"));
    garantia_->setToolTip(QStringLiteral("Los días de garantía con que empieza cada orden nueva."));
    garantia_->setMaximumWidth(garantia_->fontMetrics().horizontalAdvance(QStringLiteral("Sin garantía")) *
                               2);
    formulario->addRow(QStringLiteral("&Garantía (días):"), garantia_);
}

void PaginaAvisos::crear_mensajes()
{
    auto* mensajes = new QWidget(this);
    mensajes->setObjectName(QStringLiteral("mensajes_avisos"));
    auto* pila = new QVBoxLayout(mensajes);
    pila->setContentsMargins(0, 0, 0, 0);

    auto* fila = new QHBoxLayout;
    estado_ = new QComboBox(mensajes);
    estado_->setObjectName(QStringLiteral("estado_avisos"));
    // Filled before the signal is connected below: otherwise adding the items would call
    // mostrar_estado while texto_ and muestra_ are still null.
    estado_->addItems(estado_opciones);
    auto* rotulo = new QLabel(QStringLiteral("&Mensaje para:"), mensajes);
    rotulo->setObjectName(QStringLiteral("rotulo_estado_avisos"));
    rotulo->setBuddy(estado_);
    restablecer_ = new QPushButton(QStringLiteral("Volver al pre&determinado"), mensajes);
    restablecer_->setObjectName(QStringLiteral("restablecer_avisos"));
    restablecer_->setAutoDefault(false);
    fila->addWidget(rotulo);
    fila->addWidget(estado_, 1);
    fila->addWidget(restablecer_);
    pila->addLayout(fila);

    texto_ = new QPlainTextEdit(mensajes);
    texto_->setObjectName(QStringLiteral("texto_avisos"));
    // Tab moves on to the next control instead of being typed into the message.
    texto_->setTabChangesFocus(true);
    texto_->setAccessibleName(QStringLiteral("Texto del mensaje"));
    texto_->setToolTip(explicar_campos());
    texto_->setMinimumHeight(texto_->fontMetrics().lineSpacing() * 4);
    pila->addWidget(texto_, 1);

    auto* campos = new QLabel(QStringLiteral("Campos: ") + nombres_campos(), mensajes);
    campos->setObjectName(QStringLiteral("campos_avisos"));
    campos->setWordWrap(true);
    campos->setTextInteractionFlags(Qt::TextSelectableByMouse);
    campos->setToolTip(explicar_campos());
    pila->addWidget(campos);

    auto* titulo = new QLabel(QStringLiteral("Así lo recibe el cliente (orden de muestra):"), mensajes);
    titulo->setObjectName(QStringLiteral("titulo_muestra_avisos"));
    pila->addWidget(titulo);
    muestra_ = new QLabel(mensajes);
    muestra_->setObjectName(QStringLiteral("muestra_avisos"));
    // Characters such as < or & in a message are shown as typed, not read as rich text.
    muestra_->setTextFormat(Qt::PlainText);
    muestra_->setWordWrap(true);
    muestra_->setMargin(6);
    muestra_->setStyleSheet(
        QStringLiteral("#muestra_avisos { background: #dcf8c6; color: black; border-radius: 6px; }"));
    // With its width ignored, a long message wraps in the room there is instead of widening the
    // dialog.
    muestra_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    pila->addWidget(muestra_);

    connect(estado_, &QComboBox::currentIndexChanged, this, &PaginaAvisos::mostrar_estado);
    // Runs for setPlainText as well as for typing. When the status changes, the combo already
    // holds the new one and the box its new text, so the text is stored under its own status.
    connect(texto_, &QPlainTextEdit::textChanged, this, [this] {
        textos_[estado_->currentText()] = texto_->toPlainText();
        actualizar_muestra();
    });
    // setPlainText fires textChanged, which stores the default for this status, refills the sample
    // and disables this button; the focus then goes to the text.
    connect(restablecer_, &QPushButton::clicked, this, [this] {
        texto_->setPlainText(
            a_qstring(contacto::plantilla_predeterminada(estado_->currentText().toStdString())));
        texto_->setFocus();
    });
}

void PaginaAvisos::mostrar_estado()
{
    texto_->setPlainText(textos_[estado_->currentText()]);
    actualizar_muestra();
}

// The name only feeds the sample: avisos() does not return it.
void PaginaAvisos::mostrar_taller(const QString& nombre)
{
    taller_ = nombre;
    actualizar_muestra();
}

void PaginaAvisos::actualizar_muestra()
{
    const std::string estado = estado_->currentText().toStdString();
    // An emptied text sends the default: the sample shows it.
    const QString propio = texto_->toPlainText().trimmed();
    const std::string plantilla =
        propio.isEmpty() ? contacto::plantilla_predeterminada(estado) : propio.toStdString();
    muestra_->setText(a_qstring(
        contacto::llenar_plantilla(plantilla, campos_de_muestra(taller_, telefono_->text().trimmed()))));
    // Off when the message sent would be the default, which covers a text typed to match it and an
    // emptied one.
    restablecer_->setEnabled(plantilla != contacto::plantilla_predeterminada(estado));
}

contacto::AjustesAviso PaginaAvisos::avisos() const
{
    // Starting from what was read keeps whatever this page does not edit.
    contacto::AjustesAviso avisos = leidos_;
    avisos.pais = pais_->currentData().toString().toStdString();
    avisos.telefono_taller = telefono_->text().trimmed().toStdString();
    bool numero = false;
    // An empty field makes toInt report failure, which gives no warranty at all, while "0" gives
    // zero days and "030" gives 30.
    const int dias = garantia_->text().trimmed().toInt(&numero);
    avisos.dias_garantia = numero ? std::optional<int>(dias) : std::nullopt;
    // Only texts that differ from the default are kept, without the spaces around them: "  Listo
    // " is returned as "Listo". A blank text removes the entry read earlier, so that status goes
    // back to the default.
    for (const auto& [estado, texto] : textos_) {
        const std::string propio = texto.trimmed().toStdString();
        if (propio.empty() || propio == contacto::plantilla_predeterminada(estado.toStdString()))
            avisos.plantillas.erase(estado.toStdString());
        else
            avisos.plantillas[estado.toStdString()] = propio;
    }
    return avisos;
}
