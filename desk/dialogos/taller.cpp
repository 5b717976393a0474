/*
 * Builds the dialog that edits a workshop's printed details and its notice, printer and counter
 * settings, and writes them back to one file. The constructor fills the form and the sample
 * heading from what was already read, and each edit of the name or a heading line redraws the
 * sample. The sample, the save and the closing message take the details through datos(), so they
 * see the same trimmed values. Accepting runs guardar() first, and the dialog closes only when
 * that succeeds. Failures appear inside the dialog and, when a callback was given, also go out
 * through avisar_.
 */
#include "desk/dialogos/taller.h"

#include "desk/apoyo/dialogos.h"
#include "desk/dialogos/avisos_taller.h"
#include "desk/dialogos/pagina_impresoras.h"
#include "desk/dialogos/pagina_mostrador.h"
#include "desk/ventana/linea_mensaje.h"

#include "store/almacen.h"

#include <QDialogButtonBox>
#include <QFont>
#include <QFormLayout>
#include <QFrame>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QStringList>
#include <QTabWidget>
#include <QVBoxLayout>

#include <iostream>

namespace {

QFont fuente_courier(int pixeles, bool negrita)
{
    // The style hint makes Qt fall back on another fixed-width font where Courier is not
    // installed, and a size in pixels keeps the sample's proportions independent of the screen's
    // resolution.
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

// The letters, each once and apart, so that a mark or a right-to-left one reads on its own.
QString separar(const std::string& letras)
{
    // Going through UTF-32 keeps a letter outside the basic plane in one piece, since QString
    // holds it as two units. "ñß" comes out as "ñ ß".
    QStringList sueltas;
    for (const char32_t letra : QString::fromStdString(letras).toStdU32String())
        sueltas << QString::fromUcs4(&letra, 1);
    return sueltas.join(QLatin1Char(' '));
}

} // namespace

// The braces fill DatosTaller by position, so its members have to stay in this order: name, lines,
// conditions.
DatosTaller datos_de(const store::TallerServidor& guardado)
{
    return {guardado.nombre, guardado.lineas, guardado.condiciones};
}

// Only the last part of the path goes into the messages: "/a/b/c.txt" is named as "c.txt".
QString nombre_archivo(const std::filesystem::path& archivo)
{
    return QString::fromStdString(archivo.filename().string());
}

// Meant for a non-empty `letras`: with none, the sentence would still say that there are letters
// lost. accept() checks this before calling.
QString decir_no_imprimibles(const std::string& letras)
{
    return QStringLiteral(
               "Los datos del taller tienen letras que el PDF no puede imprimir y salen como «?»: %1.")
        .arg(separar(letras));
}

// The parameters are moved into the members first, so the body reads `leida_` and `archivo_`; the
// moved-from arguments no longer hold the data. `hoy` is used just for the date in the sample.
DialogoTaller::DialogoTaller(std::filesystem::path archivo, LecturaTaller leida, QDate hoy, Avisar avisar,
                             QWidget* padre)
    : QDialog(padre), archivo_(std::move(archivo)), leida_(std::move(leida)), avisar_(std::move(avisar))
{
    setObjectName(QStringLiteral("dialogo_taller"));
    setWindowTitle(QStringLiteral("Datos del taller"));
    auto* pila = new QVBoxLayout(this);
    auto* paginas = new QTabWidget(this);
    paginas->setObjectName(QStringLiteral("paginas_taller"));
    auto* impresion = new QWidget(paginas);
    impresion->setObjectName(QStringLiteral("pagina_impresion"));
    auto* pila_impresion = new QVBoxLayout(impresion);
    // Both calls leave their widget as a child of the dialog under a fixed object name.
    // findChild() below fetches it by that name, and adding it to the page's layout makes the page
    // its parent, so the names must match in both places.
    crear_campos(leida_.datos);
    crear_muestra(hoy);
    pila_impresion->addWidget(findChild<QWidget*>(QStringLiteral("campos_taller")));
    pila_impresion->addWidget(findChild<QWidget*>(QStringLiteral("muestra_taller")));
    paginas->addTab(impresion, QStringLiteral("&Impresión"));
    pagina_avisos_ = new PaginaAvisos(leida_.avisos, paginas);
    paginas->addTab(pagina_avisos_, QStringLiteral("&Avisos"));
    pagina_impresoras_ = new PaginaImpresoras(leida_.impresion, paginas);
    // The tab shortcuts are I, A, M and O, and the form's are N, 1, 2, 3 and C. A new label needs
    // a letter outside these, or Alt plus that letter becomes ambiguous.
    paginas->addTab(pagina_impresoras_, QStringLiteral("I&mpresoras"));
    pagina_mostrador_ = new PaginaMostrador(leida_.mostrador, paginas);
    paginas->addTab(pagina_mostrador_, QStringLiteral("Mostrad&or"));
    pila->addWidget(paginas);

    // One label serves both the warnings about how the file was read and the later failures to
    // save; it takes no room until mostrar_aviso() shows it.
    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("aviso_taller"));
    aviso_->setWordWrap(true);
    aviso_->setStyleSheet(QStringLiteral("color: #b00020;"));
    aviso_->hide();
    pila->addWidget(aviso_);
    const QString nombre = nombre_archivo(archivo_);
    // At most one warning is shown, the gravest first: the encoding is mentioned only when the
    // file was neither damaged nor unreadable.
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
    connect(botones, &QDialogButtonBox::accepted, this, &DialogoTaller::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &DialogoTaller::reject);
    pila->addWidget(botones);
    // The fields got their text before their signals were connected, so nothing has filled the
    // sample yet. It has to run here, once the fields, the sample's labels and the notices page
    // all exist.
    actualizar_muestra();
    // The name first, as before the pages: the tabs would take the focus otherwise.
    nombre_->setFocus();
}

void DialogoTaller::crear_campos(const DatosTaller& datos)
{
    auto* campos = new QWidget(this);
    campos->setObjectName(QStringLiteral("campos_taller"));
    auto* formulario = new QFormLayout(campos);
    formulario->setContentsMargins(0, 0, 0, 0);

    // The sample name shows as the field's hint, so that typing the workshop's own starts afresh.
    const std::string de_ejemplo = datos_de_ejemplo().nombre;
    // A name equal to the sample one leaves the field empty, and datos() turns an empty field back
    // into the sample name, so opening and saving without edits keeps it.
    nombre_ = new QLineEdit(datos.nombre == de_ejemplo ? QString() : a_qstring(datos.nombre), campos);
    nombre_->setObjectName(QStringLiteral("nombre_taller"));
    nombre_->setPlaceholderText(a_qstring(de_ejemplo));
    formulario->addRow(QStringLiteral("&Nombre:"), nombre_);
    connect(nombre_, &QLineEdit::textChanged, this, &DialogoTaller::actualizar_muestra);

    // Both arrays are indexed by the position in `lineas_`, so they need an entry for each of its
    // elements.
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
    // One condition per row, the same separator datos() splits on; a condition with a line break
    // inside would come back as two. Wrapping is off so that a visible row is a whole condition,
    // and Tab moves to the next field instead of being typed. Edits here don't redraw the sample,
    // which shows no conditions.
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
    // Fixed colours make the sample look like paper whatever the desktop theme. The first rule
    // finds the frame by its object name.
    hoja->setStyleSheet(QStringLiteral("#muestra_taller { background: white; } QLabel { color: black; }"));
    hoja->setAccessibleName(QStringLiteral("Así se verá el encabezado"));
    auto* pila = new QVBoxLayout(hoja);
    pila->setSpacing(2);

    const auto agregar = [&](QLabel* etiqueta, const QFont& fuente) {
        etiqueta->setFont(fuente);
        etiqueta->setAlignment(Qt::AlignCenter);
        // Plain text, so that a name such as "<b>Sur</b>" shows as typed instead of being read as
        // markup.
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
    // This label skips `agregar` because it must wrap and keep its full width request; its own
    // style sheet overrides the black set on the sheet.
    letras_ = new QLabel(hoja);
    letras_->setObjectName(QStringLiteral("letras_taller"));
    letras_->setWordWrap(true);
    letras_->setStyleSheet(QStringLiteral("color: #b00020;"));
    letras_->setTextFormat(Qt::PlainText);
    pila->addWidget(letras_);
    agregar(new QLabel(QStringLiteral("Fecha: ") + hoy.toString(QStringLiteral("dd/MM/yyyy")), hoja),
            fuente_courier(12, true));
    // The labels added by `agregar` ask for no width of their own, so the sheet sets a minimum.
    hoja->setMinimumWidth(420);
}

void DialogoTaller::actualizar_muestra()
{
    // Uses the values a save would write, so an emptied name shows the sample name. The notices
    // page receives the name as typed, without the "?" replacements.
    const DatosTaller vistos = datos();
    if (pagina_avisos_)
        pagina_avisos_->mostrar_taller(a_qstring(vistos.nombre));
    // As the page prints it: a letter no font there has shows as its "?".
    const TextoPrevisto nombre = prever_impresion(vistos.nombre, true);
    muestra_nombre_->setText(a_qstring(nombre.texto));
    // Gathers the lost letters of the name and then of each line, without repeats. If the name
    // loses "Ж" and a line loses "Жл", just "л" is added and the label reads "Ж л". Searching the
    // UTF-8 bytes works because one encoded letter never matches inside another.
    std::string perdidas = nombre.perdidas;
    for (std::size_t i = 0; i < muestra_lineas_.size(); ++i) {
        const TextoPrevisto linea = prever_impresion(vistos.lineas[i], false);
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

// Collects the form's values with outer spaces trimmed. An empty heading line keeps its place, so
// the third stays third, while blank conditions are dropped: "A", "" and " B " give "A" and "B".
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

contacto::AjustesAviso DialogoTaller::avisos() const
{
    return pagina_avisos_->avisos();
}

AjustesImpresion DialogoTaller::impresion() const
{
    return pagina_impresoras_->ajustes();
}

AjustesMostrador DialogoTaller::mostrador() const
{
    return pagina_mostrador_->mostrador();
}

// Returns true once the file is written and false after reporting why not. If the file changed
// since it was opened, it asks the user and, on a yes, tries again with `aun_cambiado` set. Any
// failure in that second try ends the loop, so the question comes up once at most.
bool DialogoTaller::guardar()
{
    const QString nombre = nombre_archivo(archivo_);
    // Reports in the dialog and through `avisar_`, if set, then returns false so that each failing
    // branch can report and leave in one statement.
    const auto no_guardado = [&](const QString& razon) {
        mostrar_aviso(QStringLiteral("No se guardaron los datos: %1.").arg(razon));
        if (avisar_)
            avisar_(QStringLiteral("No se guardaron los datos del taller: %1.").arg(razon),
                    LineaMensaje::Aviso::error);
        return false;
    };
    bool aun_cambiado = false;
    for (;;) {
        try {
            guardar_datos_taller(archivo_, datos(), avisos(), impresion(), mostrador(), leida_, aun_cambiado);
            return true;
        } catch (const FalloTaller& fallo) {
            // The technical text goes to the error stream, while the user reads explicacion().
            std::cerr << "bruvela: Datos del taller: " << fallo.what() << std::endl;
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

// A failed or declined save leaves the dialog open with everything typed still in place.
void DialogoTaller::accept()
{
    if (!guardar())
        return;
    QDialog::accept();
    if (avisar_) {
        // QDialog::accept() hides the dialog but leaves its widgets alive, so the form can still
        // be read here. Unprintable letters don't stop the save; they are added to the message,
        // which is then raised as an error instead of a note.
        const DatosTaller guardados = datos();
        const std::string perdidas = letras_no_imprimibles(guardados);
        QString hecho =
            QStringLiteral("Se guardaron los datos del taller en %1.").arg(nombre_archivo(archivo_));
        if (!perdidas.empty())
            hecho += QLatin1Char(' ') + decir_no_imprimibles(perdidas);
        avisar_(hecho, perdidas.empty() ? LineaMensaje::Aviso::nota : LineaMensaje::Aviso::error);
    }
}
