#include "taller.h"

#include "escritorio.h"
#include "linea_mensaje.h"

#include <QDialogButtonBox>
#include <QEvent>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QKeySequence>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShortcut>
#include <QToolButton>
#include <QVBoxLayout>

#include <iostream>

namespace {

// What a line holds before the logo's corner would crowd it on the page.
constexpr int largo_linea = 60;
constexpr int lado_boton = 22;

QFont fuente_courier(int pixeles, bool negrita)
{
    QFont fuente(QStringLiteral("Courier"));
    fuente.setStyleHint(QFont::Monospace);
    fuente.setPixelSize(pixeles);
    fuente.setBold(negrita);
    return fuente;
}

QString a_qstring(const std::string& texto)
{
    return QString::fromStdString(texto);
}

QString nombre_archivo(const std::filesystem::path& archivo)
{
    return QString::fromStdString(archivo.filename().string());
}

// Keeps the button in the frame's top right corner, in the padding above the "Nuevo" button, whatever
// size the frame takes: it sits outside the frame's layout, so nothing else moves for it.
class SeguidorEsquina : public QObject {
public:
    SeguidorEsquina(QWidget* boton, QObject* padre) : QObject(padre), boton_(boton) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Resize) {
            const auto* marco = static_cast<QWidget*>(objeto);
            boton_->move(marco->width() - boton_->width() - 4, 4);
        }
        return false;
    }

private:
    QWidget* boton_;
};

} // namespace

DialogoTaller::DialogoTaller(std::filesystem::path archivo, const DatosTaller& datos, QDate hoy,
                             std::function<void()> al_guardar, QWidget* padre)
    : QDialog(padre), archivo_(std::move(archivo)), al_guardar_(std::move(al_guardar))
{
    setObjectName(QStringLiteral("dialogo_taller"));
    setWindowTitle(QStringLiteral("Datos del taller"));
    auto* pila = new QVBoxLayout(this);
    crear_campos(datos);
    crear_muestra(hoy);
    pila->addWidget(findChild<QWidget*>(QStringLiteral("campos_taller")));
    pila->addWidget(findChild<QWidget*>(QStringLiteral("muestra_taller")));

    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("aviso_taller"));
    aviso_->setWordWrap(true);
    aviso_->setStyleSheet(QStringLiteral("color: #b00020;"));
    aviso_->hide();
    pila->addWidget(aviso_);

    auto* botones = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Save)->setText(QStringLiteral("Guardar"));
    botones->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("boton_guardar_taller"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    connect(botones, &QDialogButtonBox::accepted, this, &DialogoTaller::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &DialogoTaller::reject);
    pila->addWidget(botones);
    actualizar_muestra();
}

void DialogoTaller::crear_campos(const DatosTaller& datos)
{
    auto* campos = new QWidget(this);
    campos->setObjectName(QStringLiteral("campos_taller"));
    auto* formulario = new QFormLayout(campos);
    formulario->setContentsMargins(0, 0, 0, 0);

    // The sample name shows as the field's hint, so that typing the workshop's own starts afresh.
    const std::string de_ejemplo = datos_de_ejemplo().nombre;
    nombre_ = new QLineEdit(datos.nombre == de_ejemplo ? QString() : a_qstring(datos.nombre), campos);
    nombre_->setObjectName(QStringLiteral("nombre_taller"));
    nombre_->setPlaceholderText(a_qstring(de_ejemplo));
    formulario->addRow(QStringLiteral("&Nombre:"), nombre_);
    connect(nombre_, &QLineEdit::textChanged, this, &DialogoTaller::actualizar_muestra);

    const char* rotulos[] = {"Línea &1:", "Línea &2:", "Línea &3:"};
    const char* ejemplos[] = {"Dirección", "Teléfono", "CUIT, RUT o NIF"};
    for (std::size_t i = 0; i < lineas_.size(); ++i) {
        lineas_[i] = new QLineEdit(a_qstring(datos.lineas[i]), campos);
        lineas_[i]->setObjectName(QStringLiteral("linea%1_taller").arg(i + 1));
        lineas_[i]->setMaxLength(largo_linea);
        lineas_[i]->setPlaceholderText(QString::fromUtf8(ejemplos[i]));
        formulario->addRow(QString::fromUtf8(rotulos[i]), lineas_[i]);
        connect(lineas_[i], &QLineEdit::textChanged, this, &DialogoTaller::actualizar_muestra);
    }

    QStringList condiciones;
    for (const std::string& condicion : datos.condiciones)
        condiciones << a_qstring(condicion);
    condiciones_ = new QPlainTextEdit(condiciones.join(QLatin1Char('\n')), campos);
    condiciones_->setObjectName(QStringLiteral("condiciones_taller"));
    condiciones_->setTabChangesFocus(true);
    condiciones_->setLineWrapMode(QPlainTextEdit::NoWrap);
    condiciones_->setToolTip(QStringLiteral("Una condición por renglón; se imprimen numeradas."));
    formulario->addRow(QStringLiteral("&Condiciones:"), condiciones_);
}

// The heading drawn as on the page: the name large, the lines small, centred, then the date.
void DialogoTaller::crear_muestra(QDate hoy)
{
    auto* hoja = new QFrame(this);
    hoja->setObjectName(QStringLiteral("muestra_taller"));
    hoja->setFrameShape(QFrame::StyledPanel);
    hoja->setStyleSheet(QStringLiteral("#muestra_taller { background: white; } QLabel { color: black; }"));
    hoja->setAccessibleName(QStringLiteral("Así se verá el encabezado"));
    auto* pila = new QVBoxLayout(hoja);
    pila->setSpacing(2);

    const auto agregar = [&](QLabel* etiqueta, const QFont& fuente) {
        etiqueta->setFont(fuente);
        etiqueta->setAlignment(Qt::AlignCenter);
        etiqueta->setTextFormat(Qt::PlainText);
        // A long name is cut in the sample rather than widening the dialog.
        etiqueta->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        pila->addWidget(etiqueta);
    };
    muestra_nombre_ = new QLabel(hoja);
    muestra_nombre_->setObjectName(QStringLiteral("muestra_nombre"));
    agregar(muestra_nombre_, fuente_courier(20, true));
    for (std::size_t i = 0; i < muestra_lineas_.size(); ++i) {
        muestra_lineas_[i] = new QLabel(hoja);
        muestra_lineas_[i]->setObjectName(QStringLiteral("muestra_linea%1").arg(i + 1));
        agregar(muestra_lineas_[i], fuente_courier(11, false));
    }
    agregar(new QLabel(QStringLiteral("Fecha: ") + hoy.toString(QStringLiteral("dd/MM/yyyy")), hoja),
            fuente_courier(12, true));
    hoja->setMinimumWidth(420);
}

void DialogoTaller::actualizar_muestra()
{
    const DatosTaller vistos = datos();
    muestra_nombre_->setText(a_qstring(vistos.nombre));
    for (std::size_t i = 0; i < muestra_lineas_.size(); ++i) {
        muestra_lineas_[i]->setText(a_qstring(vistos.lineas[i]));
        // Only the lines that print take room, as on the page.
        muestra_lineas_[i]->setVisible(!vistos.lineas[i].empty());
    }
}

DatosTaller DialogoTaller::datos() const
{
    DatosTaller datos;
    datos.nombre = nombre_->text().trimmed().toStdString();
    if (datos.nombre.empty())
        datos.nombre = datos_de_ejemplo().nombre;
    for (std::size_t i = 0; i < lineas_.size(); ++i)
        datos.lineas[i] = lineas_[i]->text().trimmed().toStdString();
    for (const QString& renglon : condiciones_->toPlainText().split(QLatin1Char('\n')))
        if (!renglon.trimmed().isEmpty())
            datos.condiciones.push_back(renglon.trimmed().toStdString());
    return datos;
}

void DialogoTaller::accept()
{
    try {
        guardar_datos_taller(archivo_, datos());
    } catch (const std::exception& error) {
        std::cerr << "bruvela: Datos del taller: " << error.what() << std::endl;
        aviso_->setText(QStringLiteral("No se guardaron los datos: no se pudo escribir %1 (la carpeta es de "
                                       "solo lectura o el disco está lleno).")
                            .arg(nombre_archivo(archivo_)));
        aviso_->show();
        return;
    }
    QDialog::accept();
    if (al_guardar_)
        al_guardar_();
}

void Escritorio::crear_acceso_taller()
{
    boton_taller_ = new QToolButton(frame_principal_);
    boton_taller_->setObjectName(QStringLiteral("boton_taller"));
    boton_taller_->setText(QStringLiteral("⚙"));
    boton_taller_->setFixedSize(lado_boton, lado_boton);
    boton_taller_->setAutoRaise(true);
    boton_taller_->setToolTip(QStringLiteral("Datos del taller: nombre, renglones y condiciones (Ctrl+,)"));
    boton_taller_->setAccessibleName(QStringLiteral("Datos del taller"));
    // Reached with the mouse or Ctrl+,; it stays out of the counter's Tab order.
    boton_taller_->setFocusPolicy(Qt::NoFocus);
    frame_principal_->installEventFilter(new SeguidorEsquina(boton_taller_, boton_taller_));
    boton_taller_->move(frame_principal_->width() - lado_boton - 4, 4);
    QObject::connect(boton_taller_, &QToolButton::clicked, ventana_.get(), [this] {
        ejecutar("Datos del taller", QStringLiteral("No se abrieron los datos del taller"),
                 [this] { abrir_datos_taller(); });
    });
    auto* atajo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), ventana_.get());
    QObject::connect(atajo, &QShortcut::activated, boton_taller_, &QToolButton::click);

    // A damaged file is said at once, not only at the first print.
    datos_taller_para_imprimir();
}

void Escritorio::abrir_datos_taller()
{
    if (auto* abierto = ventana_->findChild<DialogoTaller*>()) {
        abierto->raise();
        abierto->activateWindow();
        return;
    }
    const std::filesystem::path archivo = ruta_datos_taller(archivo_datos_);
    auto* dialogo = new DialogoTaller(
        archivo, datos_taller_para_imprimir(), fecha_actual_,
        [this, archivo] {
            mostrar_mensaje(
                QStringLiteral("Se guardaron los datos del taller en %1.").arg(nombre_archivo(archivo)),
                Aviso::nota);
        },
        ventana_.get());
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    dialogo->open();
}

DatosTaller Escritorio::datos_taller_para_imprimir()
{
    const std::filesystem::path archivo = ruta_datos_taller(archivo_datos_);
    LecturaTaller lectura = leer_datos_taller(archivo);
    const QString nombre = nombre_archivo(archivo);
    if (lectura.estado == LecturaTaller::Estado::danado)
        mostrar_mensaje(
            QStringLiteral(
                "No se usaron los datos del taller: el archivo %1 está dañado; se usan los de ejemplo.")
                .arg(nombre),
            Aviso::error);
    else if (lectura.estado == LecturaTaller::Estado::ilegible)
        mostrar_mensaje(
            QStringLiteral(
                "No se usaron los datos del taller: no se pudo leer el archivo %1; se usan los de ejemplo.")
                .arg(nombre),
            Aviso::error);
    return std::move(lectura.datos);
}
