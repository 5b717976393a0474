/*
 * Lets the user choose between a local file and a server, try the server and copy the local orders
 * to it. ajuste() is the one place that turns the widgets into a setting; guardar(), actualizar()
 * and both buttons go through it. A try runs aside and comes back to the window's thread, where a
 * password may be asked. A copy always begins with such a try, and then runs on hilo_, which the
 * destructor waits for. After a change of state actualizar() must be called, as it alone decides
 * what is enabled and whether the restart note shows.
 */
#include "desk/dialogos/panel_base.h"

#include "desk/apoyo/segundo_plano.h"
#include "desk/dialogos/acceso_servidor.h"
#include "desk/dialogos/base_recordada.h"
#include "desk/dialogos/copia_taller.h"
#include "desk/ventana/escritorio.h"
#include "desk/ventana/etiqueta_acotada.h"

#include "store/almacen.h"

#include <QDialog>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <algorithm>
#include <iostream>

namespace {

// What a copy to the server says when it ends.
struct Copiada {
    QString dicho;
    // Chooses the red style in decir().
    bool error;
};

// The example is a placeholder, not a value: a field left alone reads as empty.
QLineEdit* crear_campo(const char* nombre, const char* ejemplo, QWidget* padre)
{
    auto* campo = new QLineEdit(padre);
    campo->setObjectName(QString::fromLatin1(nombre));
    campo->setPlaceholderText(QString::fromUtf8(ejemplo));
    return campo;
}

// A hidden widget normally gives up its place in the layout. sizePolicy() returns a copy, so the
// changed policy has to be set again.
void conservar_lugar(QWidget* parte)
{
    QSizePolicy politica = parte->sizePolicy();
    politica.setRetainSizeWhenHidden(true);
    parte->setSizePolicy(politica);
}

} // namespace

// The path is made absolute now, so that a later change of the process's current directory does
// not alter which file is copied.
PanelBaseDatos::PanelBaseDatos(QString carpeta, std::filesystem::path archivo_datos, std::string en_uso,
                               QWidget* padre)
    : QGroupBox(QStringLiteral("Base de datos"), padre), carpeta_(std::move(carpeta)),
      archivo_datos_(std::filesystem::absolute(archivo_datos)), en_uso_(std::move(en_uso))
{
    setObjectName(QStringLiteral("base_datos"));
    auto* pila = new QVBoxLayout(this);
    local_ = new QRadioButton(QStringLiteral("Este &equipo (%1)")
                                  .arg(QString::fromStdString(
                                      std::filesystem::path(store::base_predeterminada).filename().string())),
                              this);
    local_->setObjectName(QStringLiteral("base_local"));
    servidor_ = new QRadioButton(QStringLiteral("Ser&vidor del taller"), this);
    servidor_->setObjectName(QStringLiteral("base_servidor"));
    pila->addWidget(local_);
    pila->addWidget(servidor_);

    // The fields share one parent widget so that actualizar() can enable or disable them together,
    // finding it by this object name.
    auto* campos = new QWidget(this);
    campos->setObjectName(QStringLiteral("campos_servidor"));
    auto* formulario = new QFormLayout(campos);
    formulario->setContentsMargins(20, 0, 0, 0);
    host_ = crear_campo("servidor_host", "192.168.1.10 o servidor.local", campos);
    puerto_ = new QSpinBox(campos);
    puerto_->setObjectName(QStringLiteral("servidor_puerto"));
    puerto_->setRange(1, 65535);
    // PostgreSQL's usual port.
    puerto_->setValue(5432);
    base_ = crear_campo("servidor_base", "taller", campos);
    usuario_ = crear_campo("servidor_usuario", "caja", campos);
    formulario->addRow(QStringLiteral("Ser&vidor:"), host_);
    formulario->addRow(QStringLiteral("&Puerto:"), puerto_);
    formulario->addRow(QStringLiteral("&Base de datos:"), base_);
    formulario->addRow(QStringLiteral("&Usuario:"), usuario_);
    pila->addWidget(campos);

    auto* botones = new QHBoxLayout;
    probar_ = new QPushButton(QStringLiteral("P&robar conexión"), this);
    probar_->setObjectName(QStringLiteral("boton_probar_conexion"));
    copiar_ = new QPushButton(QStringLiteral("Copiar las órdenes de este equipo al servidor"), this);
    copiar_->setObjectName(QStringLiteral("boton_copiar_servidor"));
    copiar_->setToolTip(
        QStringLiteral("Copia %1 y taller.ini a una base vacía del servidor; aquí no cambia nada.")
            .arg(QString::fromStdString(archivo_datos_.filename().string())));
    // What comes and goes beside and below the buttons keeps its room while away, and what is said there
    // takes the same room however long: choosing the server, a try or a copy moves nothing under the mouse.
    progreso_ = new QProgressBar(this);
    progreso_->setObjectName(QStringLiteral("progreso_copia"));
    conservar_lugar(progreso_);
    progreso_->hide();
    botones->addWidget(probar_);
    botones->addWidget(copiar_);
    botones->addWidget(progreso_, 1);
    pila->addLayout(botones);
    resultado_ = new EtiquetaAcotada(3, this);
    resultado_->setObjectName(QStringLiteral("resultado_conexion"));
    pila->addWidget(resultado_);
    nota_ = new QLabel(QStringLiteral("El cambio se aplica la próxima vez que se abra el programa."), this);
    nota_->setObjectName(QStringLiteral("nota_base"));
    nota_->setWordWrap(true);
    conservar_lugar(nota_);
    pila->addWidget(nota_);

    // Read and shown before the signals are connected, so that filling the fields does not count
    // as the user editing them. The actualizar() at the end of the constructor does the first
    // refresh.
    recordada_ = leer_base_recordada(carpeta_);
    mostrar(recordada_);
    // The two buttons share a parent and so exclude each other; one change toggles both, and
    // actualizar() runs twice, which does no harm because it only derives state.
    for (QRadioButton* opcion : {local_, servidor_})
        connect(opcion, &QRadioButton::toggled, this, &PanelBaseDatos::actualizar);
    // textEdited fires for the user's typing and not for setText(). The first edit drops the kept
    // setting, and from then on ajuste() is built from the fields.
    for (QLineEdit* campo : {host_, base_, usuario_})
        connect(campo, &QLineEdit::textEdited, this, [this] {
            sin_campos_.reset();
            actualizar();
        });
    // valueChanged also fires for setValue() in code; here the calls that set the port from code
    // come before this connection.
    connect(puerto_, &QSpinBox::valueChanged, this, [this] {
        sin_campos_.reset();
        actualizar();
    });
    connect(probar_, &QPushButton::clicked, this, &PanelBaseDatos::probar);
    connect(copiar_, &QPushButton::clicked, this, &PanelBaseDatos::copiar);
    actualizar();
}

// Joins without asking the thread to stop, so a copy under way runs to its end while the panel's
// widgets still exist.
PanelBaseDatos::~PanelBaseDatos()
{
    if (hilo_.joinable())
        hilo_.join();
}

void PanelBaseDatos::mostrar(const std::optional<std::string>& ajuste)
{
    // No setting, or one that does not name a server, selects the local file.
    const bool en_servidor = ajuste && store::es_servidor(*ajuste);
    (en_servidor ? servidor_ : local_)->setChecked(true);
    if (!en_servidor)
        return;
    if (const auto campos = leer_conexion(*ajuste)) {
        host_->setText(campos->host);
        puerto_->setValue(campos->puerto);
        base_->setText(campos->base);
        usuario_->setText(campos->usuario);
    } else {
        // The setting cannot be split into fields, so it is kept whole and shown as the host's
        // placeholder; the fields themselves stay empty.
        sin_campos_ = ajuste;
        host_->setPlaceholderText(QString::fromStdString(*ajuste));
    }
}

std::optional<std::string> PanelBaseDatos::ajuste() const
{
    if (!servidor_->isChecked())
        return std::nullopt;
    // Comes before the fields are looked at, because they are empty in this case and would build a
    // different setting.
    if (sin_campos_)
        return sin_campos_;
    return armar_conexion({host_->text(), puerto_->value(), base_->text(), usuario_->text()});
}

// Compares with what the constructor read. Going from a remembered server to the local file passes
// an empty optional to recordar_base().
void PanelBaseDatos::guardar() const
{
    // Untouched, the program's settings are not even written.
    if (const std::optional<std::string> elegido = ajuste(); elegido != recordada_)
        recordar_base(carpeta_, elegido);
}

void PanelBaseDatos::actualizar()
{
    const bool en_servidor = servidor_->isChecked();
    findChild<QWidget*>(QStringLiteral("campos_servidor"))->setEnabled(en_servidor);
    // Host and database must be more than spaces, unless a whole setting is kept. The user name
    // may be empty, and the port always has a value.
    const bool listo =
        en_servidor &&
        (sin_campos_ || (!host_->text().trimmed().isEmpty() && !base_->text().trimmed().isEmpty()));
    // A finished thread stays joinable until something joins it, so joinable() alone does not mean
    // a copy is running; the bar is hidden when the copy's answer arrives.
    const bool copiando = hilo_.joinable() && progreso_->isVisible();
    probar_->setEnabled(listo && !copiando && !probando_);
    copiar_->setEnabled(listo && !copiando && !probando_);
    // An empty optional means the local file, so it is replaced by that file's name before
    // comparing with the setting the program opened.
    const std::string elegido = ajuste().value_or(store::base_predeterminada);
    nota_->setVisible(elegido != en_uso_);
}

void PanelBaseDatos::decir(const QString& texto, bool error)
{
    resultado_->setText(texto);
    // Set on each call, so that an ordinary message after an error loses the red.
    resultado_->setStyleSheet(error ? QStringLiteral("color: #b00020;") : QString());
}

void PanelBaseDatos::probar_aparte(const std::string& conexion,
                                   std::function<void(store::PruebaConexion)> luego)
{
    // Raised before the work starts, and actualizar() then disables both buttons, so a second try
    // cannot be launched over this one.
    probando_ = true;
    actualizar();
    decir(QStringLiteral("Probando la conexión con el %1…").arg(describir_base(conexion)), false);
    // Not waited for: a dialog closed meanwhile does not wait for it, and its answer goes nowhere.
    segundo_plano::ejecutar(
        this,
        [conexion] {
            // Runs away from the window's thread and touches no widget. An exception becomes an
            // ordinary result of kind "otra" with its text as detail, so callers have one path for
            // failures.
            try {
                return store::probar_conexion(conexion);
            } catch (const std::exception& fallo) {
                return store::PruebaConexion{store::PruebaConexion::Resultado::otra, {}, fallo.what()};
            }
        },
        [this, luego = std::move(luego)](segundo_plano::Resultado<store::PruebaConexion> prueba) {
            // Lowered before luego runs, because luego may go on to start a copy and refresh the
            // panel itself.
            probando_ = false;
            actualizar();
            luego(prueba.tomar());
        });
}

void PanelBaseDatos::probar()
{
    // The button is enabled only with the server chosen, when ajuste() has a value. The string is
    // captured by copy, so fields edited during the try do not change what the answer speaks of.
    const std::string conexion = *ajuste();
    probar_aparte(conexion, [this, conexion](store::PruebaConexion primera) {
        const store::PruebaConexion prueba = probar_con_acceso(conexion, std::move(primera));
        // The raw detail goes to the error stream, while the user gets the explanation made from
        // it.
        if (prueba.resultado != store::PruebaConexion::Resultado::conectada)
            std::cerr << "bruvela: Probar conexión: " << prueba.detalle << std::endl;
        decir(explicar_prueba(prueba, conexion),
              prueba.resultado != store::PruebaConexion::Resultado::conectada);
    });
}

void PanelBaseDatos::copiar()
{
    const std::string conexion = *ajuste();
    probar_aparte(conexion, [this, conexion](store::PruebaConexion primera) {
        copiar_probado(conexion, std::move(primera));
    });
}

void PanelBaseDatos::copiar_probado(const std::string& conexion, store::PruebaConexion primera)
{
    // A password, if the server asks for one, is asked here, before the copy leaves the window's thread.
    const store::PruebaConexion prueba = probar_con_acceso(conexion, std::move(primera));
    // Anything but a connection ends here, before the bar appears or the thread starts.
    if (prueba.resultado != store::PruebaConexion::Resultado::conectada) {
        std::cerr << "bruvela: Copiar al servidor: " << prueba.detalle << std::endl;
        decir(QStringLiteral("No se copió nada: ") + explicar_prueba(prueba, conexion), true);
        return;
    }
    // The thread of an earlier copy is still joinable after it ends; it is joined before hilo_ is
    // used again.
    if (hilo_.joinable())
        hilo_.join();
    // A range of 0 to 0 shows a busy bar, until the first progress notice brings an estimate.
    progreso_->setRange(0, 0);
    progreso_->show();
    decir(QStringLiteral("Copiando las órdenes al servidor…"), false);
    actualizar();
    // On the panel's own thread, waited for before the panel goes, as a closed dialog always waited for
    // a copy under way: what it writes on the server is never left to the process's end.
    segundo_plano::ejecutar(
        this, hilo_,
        [conexion, archivo = archivo_datos_, panel = QPointer<QObject>(this), progreso = progreso_] {
            // Called from the copy's thread, so it does not move the bar itself but hands the
            // change over through entregar().
            const auto avisar = [panel, progreso](std::int64_t copiadas, std::int64_t estimadas) {
                // The bar is the panel's: there while the panel is.
                segundo_plano::entregar(panel, [progreso, copiadas, estimadas] {
                    // The counts have 64 bits and the bar takes an int, so both are capped at 1 <<
                    // 30: an estimate of 3000000000 becomes 1073741824. The range goes first,
                    // since a value outside the range is ignored.
                    progreso->setRange(0, static_cast<int>(std::min<std::int64_t>(estimadas, 1 << 30)));
                    progreso->setValue(static_cast<int>(std::min<std::int64_t>(copiadas, 1 << 30)));
                });
            };
            // Both outcomes leave as a Copiada, so the answer below has a single path for success
            // and failure.
            try {
                const store::ResumenCopia resumen = copiar_taller(archivo, conexion, avisar);
                return Copiada{
                    QStringLiteral("Se copiaron %1 órdenes%2 al servidor. Elija «Servidor del "
                                   "taller» y guarde para trabajar con él desde el próximo inicio.")
                        .arg(resumen.ordenes)
                        .arg(resumen.taller ? QStringLiteral(" y los datos del taller") : QString()),
                    false};
            } catch (const std::exception& fallo) {
                std::cerr << "bruvela: Copiar al servidor: " << fallo.what() << std::endl;
                return Copiada{QStringLiteral("No se copió nada: %1.")
                                   .arg(QString::fromStdString(fallo.what()).trimmed()),
                               true};
            }
        },
        [this](segundo_plano::Resultado<Copiada> copiada) {
            const Copiada dicha = copiada.tomar();
            // Hidden before actualizar(), which takes a visible bar with a joinable thread for a
            // copy under way.
            progreso_->hide();
            decir(dicha.dicho, dicha.error);
            actualizar();
        });
}
