/*
 * Edits, previews and saves the workshop's details, and supplies them for printing. DialogoTaller
 * starts from what was read from the file, redraws a sample heading as the name or lines change,
 * and closes on "Guardar" only once the file is written. Escritorio opens it after bringing a
 * server's differing details into the file, and sends the accepted ones back to the server.
 * Printing takes the details the store keeps, and turns to the file when it keeps none.
 */
#include "taller.h"

#include "dialogos.h"
#include "escritorio.h"
#include "espera.h"
#include "guardia.h"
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
#include <QStringList>
#include <QToolButton>
#include <QVBoxLayout>

#include <iostream>

namespace {

DatosTaller datos_de(const store::TallerServidor& guardado)
{
    // The values go by position, so this list must follow the order in which DatosTaller declares
    // its members; guardado_de makes the opposite trip under the same rule.
    return {guardado.nombre, guardado.lineas, guardado.condiciones};
}

store::TallerServidor guardado_de(const DatosTaller& datos)
{
    return {datos.nombre, datos.lineas, datos.condiciones};
}

// In pixels; it serves both for the button's size and for its first position in
// crear_acceso_taller.
constexpr int lado_boton = 22;

QFont fuente_courier(int pixeles, bool negrita)
{
    QFont fuente(QStringLiteral("Courier"));
    // If the system has no Courier, the hint asks for another fixed-width font instead of a
    // proportional one.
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
            // The cast holds because this filter is installed on a widget, frame_principal_.
            const auto* marco = static_cast<QWidget*>(objeto);
            // In a frame 600 pixels wide, a button of 22 goes to x = 600 - 22 - 4 = 574, which
            // leaves 4 pixels free on its right and above it.
            boton_->move(marco->width() - boton_->width() - 4, 4);
        }
        // False lets the frame go on to handle its own resize.
        return false;
    }

private:
    QWidget* boton_;
};

// The letters, each once and apart, so that a mark or a right-to-left one reads on its own.
QString separar(const std::string& letras)
{
    QStringList sueltas;
    // Goes by whole code points: in UTF-16 a letter beyond the basic plane takes two units, and
    // splitting there would break it. Nothing is filtered here, so a letter repeated in letras
    // shows twice.
    for (const char32_t letra : QString::fromStdString(letras).toStdU32String())
        sueltas << QString::fromUcs4(&letra, 1);
    return sueltas.join(QLatin1Char(' '));
}

QString decir_no_imprimibles(const std::string& letras)
{
    return QStringLiteral(
               "Los datos del taller tienen letras que el PDF no puede imprimir y salen como «?»: %1.")
        .arg(separar(letras));
}

// What the message line says of the file as read: damaged or unreadable, or read as Latin-1.
QString decir_lectura(const LecturaTaller& lectura, const QString& nombre)
{
    // The state is settled before the encoding: a damaged or unreadable file leaves the sample
    // data in use, so how it was encoded no longer matters.
    switch (lectura.estado) {
    case LecturaTaller::Estado::danado:
        return QStringLiteral(
                   "No se usaron los datos del taller: el archivo %1 está dañado; se usan los de ejemplo.")
            .arg(nombre);
    case LecturaTaller::Estado::ilegible:
        return QStringLiteral("No se usaron los datos del taller: no se pudo leer el archivo %1; se usan los "
                              "de ejemplo.")
            .arg(nombre);
    // A missing file is not reported as a failure; both of these go on to the encoding check.
    case LecturaTaller::Estado::sin_archivo:
    case LecturaTaller::Estado::leido:
        break;
    }
    if (lectura.codificacion == LecturaTaller::Codificacion::latin1)
        return QStringLiteral("El archivo %1 no está en UTF-8: se leyó como Latin-1 (Windows-1252); al "
                              "guardar los datos del taller se escribirá en UTF-8.")
            .arg(nombre);
    // An empty text means there is nothing to say, and the callers test for it before writing on
    // the message line.
    return {};
}

} // namespace

DialogoTaller::DialogoTaller(std::filesystem::path archivo, LecturaTaller leida, QDate hoy, Avisar avisar,
                             QWidget* padre)
    : QDialog(padre), archivo_(std::move(archivo)), leida_(std::move(leida)), avisar_(std::move(avisar))
{
    setObjectName(QStringLiteral("dialogo_taller"));
    setWindowTitle(QStringLiteral("Datos del taller"));
    auto* pila = new QVBoxLayout(this);
    // Uses the member, since the parameter was moved from in the initialiser list. leida_ is kept
    // for the dialog's whole life because guardar needs it again.
    crear_campos(leida_.datos);
    crear_muestra(hoy);
    // crear_campos and crear_muestra return nothing; their widgets are found by object name, so
    // the names here and there must match.
    pila->addWidget(findChild<QWidget*>(QStringLiteral("campos_taller")));
    pila->addWidget(findChild<QWidget*>(QStringLiteral("muestra_taller")));

    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("aviso_taller"));
    aviso_->setWordWrap(true);
    aviso_->setStyleSheet(QStringLiteral("color: #b00020;"));
    aviso_->hide();
    pila->addWidget(aviso_);
    const QString nombre = nombre_archivo(archivo_);
    if (leida_.estado == LecturaTaller::Estado::danado)
        mostrar_aviso(
            QStringLiteral("El archivo %1 está dañado: se muestran los datos de ejemplo y al guardar "
                           "se reemplazará entero.")
                .arg(nombre));
    else if (leida_.estado == LecturaTaller::Estado::ilegible)
        mostrar_aviso(
            QStringLiteral("No se pudo leer el archivo %1: se muestran los datos de ejemplo.").arg(nombre));
    else if (leida_.codificacion == LecturaTaller::Codificacion::latin1)
        mostrar_aviso(QStringLiteral("El archivo %1 no estaba en UTF-8: se leyó como Latin-1 (Windows-1252); "
                                     "al guardar se escribirá en UTF-8.")
                          .arg(nombre));

    auto* botones = new QDialogButtonBox(QDialogButtonBox::Save | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Save)->setText(QStringLiteral("Guardar"));
    botones->button(QDialogButtonBox::Save)->setObjectName(QStringLiteral("boton_guardar_taller"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // Leads to the accept below, which leaves the dialog open when the save fails.
    connect(botones, &QDialogButtonBox::accepted, this, &DialogoTaller::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &DialogoTaller::reject);
    pila->addWidget(botones);
    // Must follow both crear_ calls, as it reads the fields and writes the labels. The fields got
    // their text before their signals were connected, so nothing has filled the sample yet.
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
    // An empty field goes back to the sample name in datos(), so saving without touching it keeps
    // the same name.
    nombre_ = new QLineEdit(datos.nombre == de_ejemplo ? QString() : a_qstring(datos.nombre), campos);
    nombre_->setObjectName(QStringLiteral("nombre_taller"));
    nombre_->setPlaceholderText(a_qstring(de_ejemplo));
    formulario->addRow(QStringLiteral("&Nombre:"), nombre_);
    connect(nombre_, &QLineEdit::textChanged, this, &DialogoTaller::actualizar_muestra);

    // Both arrays are indexed along with lineas_, so a longer lineas_ needs more entries in each.
    // The & marks the letter or digit that reaches the field with Alt.
    const char* rotulos[] = {"Línea &1:", "Línea &2:", "Línea &3:"};
    const char* ejemplos[] = {"Dirección", "Teléfono", "CUIT, RUT o NIF"};
    for (std::size_t i = 0; i < lineas_.size(); ++i) {
        lineas_[i] = new QLineEdit(a_qstring(datos.lineas[i]), campos);
        lineas_[i]->setObjectName(QStringLiteral("linea%1_taller").arg(i + 1));
        // No length limit: a line read from the file shows whole, and a save never cuts it.
        lineas_[i]->setPlaceholderText(QString::fromUtf8(ejemplos[i]));
        formulario->addRow(QString::fromUtf8(rotulos[i]), lineas_[i]);
        connect(lineas_[i], &QLineEdit::textChanged, this, &DialogoTaller::actualizar_muestra);
    }

    QStringList condiciones;
    for (const std::string& condicion : datos.condiciones)
        condiciones << a_qstring(condicion);
    // One condition per line, the same separator datos() splits by. No signal is connected to the
    // sample, which does not show the conditions.
    condiciones_ = new QPlainTextEdit(condiciones.join(QLatin1Char('\n')), campos);
    condiciones_->setObjectName(QStringLiteral("condiciones_taller"));
    condiciones_->setTabChangesFocus(true);
    // Without wrapping, each line seen is one condition, and a long one does not look like two.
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
        // Shown as typed: with automatic detection, a name such as "<b>Taller</b>" would be taken
        // for markup and lose its tags.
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
    // Added between the lines and the date, so the warning appears there; actualizar_muestra hides
    // it when no letter is lost.
    letras_ = new QLabel(hoja);
    letras_->setObjectName(QStringLiteral("letras_taller"));
    letras_->setWordWrap(true);
    letras_->setStyleSheet(QStringLiteral("color: #b00020;"));
    letras_->setTextFormat(Qt::PlainText);
    pila->addWidget(letras_);
    agregar(new QLabel(QStringLiteral("Fecha: ") + hoy.toString(QStringLiteral("dd/MM/yyyy")), hoja),
            fuente_courier(12, true));
    // The labels passed through agregar ignore their text's width, so the sheet needs a width of
    // its own.
    hoja->setMinimumWidth(420);
}

void DialogoTaller::actualizar_muestra()
{
    // Taken through datos() rather than from the fields, so the sample shows the trimmed text, and
    // the sample name when the field is blank.
    const DatosTaller vistos = datos();
    // As the page prints it: a letter no font there has shows as its "?".
    const TextoPrevisto nombre = prever_impresion(vistos.nombre, true);
    muestra_nombre_->setText(a_qstring(nombre.texto));
    std::string perdidas = nombre.perdidas;
    for (std::size_t i = 0; i < muestra_lineas_.size(); ++i) {
        const TextoPrevisto linea = prever_impresion(vistos.lineas[i], false);
        // Adds only the letters not yet gathered: if the name lost "ł" and a line loses "łą", the
        // result is "łą". Searching the UTF-8 text is exact, because one letter's bytes cannot
        // match from the middle of another's.
        for (const char32_t letra : QString::fromStdString(linea.perdidas).toStdU32String())
            if (const std::string propia = QString::fromUcs4(&letra, 1).toStdString();
                perdidas.find(propia) == std::string::npos)
                perdidas += propia;
        muestra_lineas_[i]->setText(a_qstring(linea.texto));
        // Only the lines that print take room, as on the page.
        muestra_lineas_[i]->setVisible(!vistos.lineas[i].empty());
    }
    letras_->setText(
        perdidas.empty()
            ? QString()
            : QStringLiteral("No se pueden imprimir y saldrán como «?»: %1").arg(separar(perdidas)));
    letras_->setVisible(!perdidas.empty());
}

void DialogoTaller::mostrar_aviso(const QString& texto)
{
    aviso_->setText(texto);
    aviso_->show();
}

// The sample, the save, the closing message and the copy for the server all read the fields here,
// so trimming and the fallback name are the same in each.
DatosTaller DialogoTaller::datos() const
{
    DatosTaller datos;
    datos.nombre = nombre_->text().trimmed().toStdString();
    if (datos.nombre.empty())
        datos.nombre = datos_de_ejemplo().nombre;
    // An empty line keeps its place, so the third stays third even when the second is blank.
    for (std::size_t i = 0; i < lineas_.size(); ++i)
        datos.lineas[i] = lineas_[i]->text().trimmed().toStdString();
    // Blank lines are dropped: "A", an empty line and " B " give two conditions, "A" and "B".
    for (const QString& renglon : condiciones_->toPlainText().split(QLatin1Char('\n')))
        if (!renglon.trimmed().isEmpty())
            datos.condiciones.push_back(renglon.trimmed().toStdString());
    return datos;
}

bool DialogoTaller::guardar()
{
    const QString nombre = nombre_archivo(archivo_);
    // Tells the reason both in the dialog and, when there is a callback, on the message line; it
    // returns false so that each failure can leave guardar in one statement.
    const auto no_guardado = [&](const QString& razon) {
        mostrar_aviso(QStringLiteral("No se guardaron los datos: %1.").arg(razon));
        if (avisar_)
            avisar_(QStringLiteral("No se guardaron los datos del taller: %1.").arg(razon),
                    LineaMensaje::Aviso::error);
        return false;
    };
    bool aun_cambiado = false;
    // Two turns at most: the second comes only after the clerk agrees to write over a changed
    // file, and any failure reported then ends the save.
    for (;;) {
        try {
            // leida_ is the file as it was when the dialog opened, the base for telling what was
            // changed here from what another program changed.
            guardar_datos_taller(archivo_, datos(), leida_, aun_cambiado);
            return true;
        } catch (const FalloTaller& fallo) {
            std::cerr << "bruvela: Datos del taller: " << fallo.what() << std::endl;
            // Only a file changed by others is worth a question, and only once; any other failure
            // is told straight away.
            if (fallo.motivo() != FalloTaller::Motivo::cambiado || aun_cambiado)
                return no_guardado(QString::fromStdString(fallo.explicacion()));
            // Only what was changed here is written over the other program's file.
            if (!dialogos::preguntar(
                    QStringLiteral("Datos del taller"),
                    QStringLiteral(
                        "Otro programa cambió %1 desde que se abrió este diálogo.\n\n¿Guardar de "
                        "todos modos? Solo se escribe lo que se cambió aquí; lo demás queda como lo "
                        "dejó el otro programa.")
                        .arg(nombre)))
                return no_guardado(
                    QStringLiteral("otro programa cambió %1 desde que se abrió este diálogo").arg(nombre));
            aun_cambiado = true;
        } catch (const std::exception& error) {
            std::cerr << "bruvela: Datos del taller: " << error.what() << std::endl;
            return no_guardado(QStringLiteral("no se pudo escribir %1").arg(nombre));
        }
    }
}

void DialogoTaller::accept()
{
    // The dialog stays open with everything typed, under the notice guardar has just shown.
    if (!guardar())
        return;
    // The accepted signal goes out inside this call, so on a server the details are sent before
    // the message below. WA_DeleteOnClose deletes at a later turn of the event loop, which is why
    // the fields can still be read here.
    QDialog::accept();
    if (avisar_) {
        const DatosTaller guardados = datos();
        const std::string perdidas = letras_no_imprimibles(guardados);
        QString hecho =
            QStringLiteral("Se guardaron los datos del taller en %1.").arg(nombre_archivo(archivo_));
        if (!perdidas.empty())
            hecho += QLatin1Char(' ') + decir_no_imprimibles(perdidas);
        // The save succeeded either way; letters that will not print raise the message to an error
        // so that it is noticed.
        avisar_(hecho, perdidas.empty() ? LineaMensaje::Aviso::nota : LineaMensaje::Aviso::error);
    }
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
    // The button owns its filter, so the filter goes when the button does and never moves a
    // deleted widget.
    frame_principal_->installEventFilter(new SeguidorEsquina(boton_taller_, boton_taller_));
    // The filter acts only from the next resize on, so the first position is worked out here by
    // the same sum.
    boton_taller_->move(frame_principal_->width() - lado_boton - 4, 4);
    QObject::connect(boton_taller_, &QToolButton::clicked, ventana_.get(), [this] {
        ejecutar("Datos del taller", QStringLiteral("No se abrieron los datos del taller"),
                 [this] { abrir_datos_taller(); });
    });
    auto* atajo = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma), ventana_.get());
    // The shortcut presses the button, so both ways run the same guarded action; disabling the
    // button would stop the shortcut too.
    QObject::connect(atajo, &QShortcut::activated, boton_taller_, &QToolButton::click);

    // A damaged file, or one read as Latin-1, is said at once, not only at the first print.
    const std::filesystem::path archivo = ruta_datos_taller(ajuste_);
    const LecturaTaller lectura = leer_datos_taller(archivo);
    if (const QString dicho = decir_lectura(lectura, nombre_archivo(archivo)); !dicho.isEmpty())
        mostrar_mensaje(dicho, Aviso::error);
}

void Escritorio::abrir_datos_taller()
{
    // One dialog at a time: a second request brings the open one forward, with what was typed in
    // it, and reads nothing again.
    if (auto* abierto = ventana_->findChild<DialogoTaller*>()) {
        abierto->raise();
        abierto->activateWindow();
        return;
    }
    const std::filesystem::path archivo = ruta_datos_taller(ajuste_);
    LecturaTaller lectura = leer_datos_taller(archivo);
    // On a server its details are the workshop's: this desk's file takes them first, so that the dialog
    // edits what every counter prints.
    const std::optional<store::TallerServidor> del_servidor = leer_taller_guardado();
    // The file is written only when the two differ. With nothing kept in the store, the file's own
    // details go to the dialog.
    if (del_servidor && datos_de(*del_servidor) != lectura.datos) {
        seguir_tras(QStringLiteral("No se guardaron aquí los datos del taller que tiene el servidor"),
                    [&] { guardar_datos_taller(archivo, datos_de(*del_servidor)); });
        // Read back from disk, because the dialog needs a reading that matches the file as it is
        // now; with the older one, guardar could take this very write for another program's.
        lectura = leer_datos_taller(archivo);
    }
    // Has to come before lectura is moved into the dialog.
    if (const QString dicho = decir_lectura(lectura, nombre_archivo(archivo)); !dicho.isEmpty())
        mostrar_mensaje(dicho, Aviso::error);
    auto* dialogo = new DialogoTaller(
        archivo, std::move(lectura), fecha_actual_,
        [this](const QString& texto, Aviso aviso) { mostrar_mensaje(texto, aviso); }, ventana_.get());
    // Once closed, the dialog is deleted, so the next opening finds none and reads the details
    // afresh.
    dialogo->setAttribute(Qt::WA_DeleteOnClose);
    // By the time accepted arrives the file is already written, so a failure here leaves the
    // details saved on this machine only. The pointer is captured by value, since the signal comes
    // after this function has returned.
    if (store::es_servidor(almacen_->ajuste()))
        QObject::connect(dialogo, &QDialog::accepted, ventana_.get(), [this, dialogo] {
            const store::TallerServidor guardado = guardado_de(dialogo->datos());
            proteger_accion(
                "Datos del taller",
                QStringLiteral("Los datos se guardaron en este equipo, pero no en el servidor"), [&] {
                    espera::esperar(QStringLiteral("Guardando los datos del taller en el servidor…"),
                                    [&](std::stop_token) { almacen_->guardar_taller(guardado); });
                });
        });
    agregar_base_datos(*dialogo);
    // Blocks the window but returns at once; the outcome arrives through the accepted signal.
    dialogo->open();
}

// An empty result means the store keeps no details and the file counts instead. The wait must end
// before returning, as the reading writes into the local variable.
std::optional<store::TallerServidor> Escritorio::leer_taller_guardado()
{
    std::optional<store::TallerServidor> taller;
    espera::esperar(QStringLiteral("Leyendo los datos del taller…"),
                    [&](std::stop_token) { taller = almacen_->leer_taller(); });
    return taller;
}

DatosTaller Escritorio::datos_taller_para_imprimir()
{
    // Every counter on a server prints the details it keeps; a file's are in taller.ini.
    if (const std::optional<store::TallerServidor> del_servidor = leer_taller_guardado())
        return datos_de(*del_servidor);
    const std::filesystem::path archivo = ruta_datos_taller(ajuste_);
    LecturaTaller lectura = leer_datos_taller(archivo);
    QStringList dicho;
    // Reading as Latin-1 is left out: the file's own details are still used, and that notice is
    // given at startup and when the dialog opens.
    if (lectura.estado == LecturaTaller::Estado::danado || lectura.estado == LecturaTaller::Estado::ilegible)
        dicho << decir_lectura(lectura, nombre_archivo(archivo));
    if (const std::string perdidas = letras_no_imprimibles(lectura.datos); !perdidas.empty())
        dicho << decir_no_imprimibles(perdidas);
    // Both warnings go in one message, since a second would replace the first. imprimir_resumen
    // picks this text up from the message line afterwards.
    if (!dicho.isEmpty())
        mostrar_mensaje(dicho.join(QLatin1Char(' ')), Aviso::error);
    // A member of a local is not moved by a plain return, so without std::move the details would
    // be copied.
    return std::move(lectura.datos);
}
