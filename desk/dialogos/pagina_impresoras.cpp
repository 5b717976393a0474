/*
 * Builds a form of three group boxes from an AjustesImpresion and reads the widgets back into a
 * new one in ajustes(), so nothing is stored between the two. The crear_ methods fill one group
 * apiece, and the constructor then stacks them in a layout. Choices with a fixed set keep their
 * value as item data, while printer names are free text in editable combo boxes.
 * mostrar_impresoras() can refill those boxes later without losing what they say. probar() hands
 * the page's present, perhaps unsaved, values to the callback given through al_probar() and shows
 * its answer in the label at the bottom.
 */
#include "desk/dialogos/pagina_impresoras.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

QString a_qstring(const std::string& texto)
{
    return QString::fromStdString(texto);
}

// A combo box whose first choice is "none of the system's": its text is what the settings keep.
QComboBox* crear_cola(QWidget* padre, const char* nombre, const QString& ninguna, const std::string& elegida)
{
    auto* cola = new QComboBox(padre);
    cola->setObjectName(QString::fromLatin1(nombre));
    // Editable, so that a queue the system does not list, or a device path, can be typed.
    cola->setEditable(true);
    // Enter must not add the typed text to the list: after the blank first item the list holds the
    // system's queues alone, and mostrar_impresoras() rebuilds it on that footing.
    cola->setInsertPolicy(QComboBox::NoInsert);
    cola->lineEdit()->setPlaceholderText(ninguna);
    // The blank item stays at index 0 for good; choosing it empties the text and lets the
    // placeholder show.
    cola->addItem(QString());
    // Sets the text, not the index, so a saved queue shows even though the list has no queues yet.
    cola->setEditText(a_qstring(elegida));
    return cola;
}

// Selects the item whose data equals the value as an int. findData() gives -1 for a value that is
// not offered, and the box then stays on its first item: a saved width of 40 columns would show as
// 32, and ajustes() would return 32.
template <typename T> void elegir_dato(QComboBox* caja, T valor)
{
    const int indice = caja->findData(static_cast<int>(valor));
    if (indice >= 0)
        caja->setCurrentIndex(indice);
}

// The inverse of elegir_dato(): the item data must be the enum's int value, as the crear_ methods
// store it. T cannot be deduced from the argument, so callers name it.
template <typename T> T dato(const QComboBox* caja)
{
    return static_cast<T>(caja->currentData().toInt());
}

QPushButton* crear_prueba(QWidget* padre, const char* nombre, const QString& ayuda)
{
    auto* boton = new QPushButton(QStringLiteral("Página de prueba"), padre);
    boton->setObjectName(QString::fromLatin1(nombre));
    boton->setToolTip(ayuda);
    // In a dialog a push button is auto-default unless told otherwise, and Enter in a field could
    // then send a test page.
    boton->setAutoDefault(false);
    return boton;
}

} // namespace

PaginaImpresoras::PaginaImpresoras(const AjustesImpresion& ajustes, QWidget* padre) : QWidget(padre)
{
    setObjectName(QStringLiteral("pagina_impresoras"));
    auto* pila = new QVBoxLayout(this);
    // These three give their group box this page as parent but do not put it in the layout; the
    // loop below does.
    crear_hoja(ajustes);
    crear_ticket(ajustes);
    crear_etiquetas(ajustes);
    // The order here is the order on screen. The names must match the object names set in the
    // crear_ methods, since findChild() returns null for a name it does not find.
    for (const char* parte : {"hoja_impresoras", "ticket_impresoras", "etiquetas_impresoras"})
        pila->addWidget(findChild<QWidget*>(QString::fromLatin1(parte)));
    resultado_ = new QLabel(this);
    resultado_->setObjectName(QStringLiteral("resultado_impresoras"));
    resultado_->setWordWrap(true);
    pila->addWidget(resultado_);
    pila->addStretch(1);
}

void PaginaImpresoras::crear_hoja(const AjustesImpresion& ajustes)
{
    auto* grupo = new QGroupBox(QStringLiteral("Orden"), this);
    grupo->setObjectName(QStringLiteral("hoja_impresoras"));
    auto* formulario = new QFormLayout(grupo);

    destino_ = new QComboBox(grupo);
    destino_->setObjectName(QStringLiteral("destino_impresion"));
    destino_->addItem(QStringLiteral("Generar el PDF y abrirlo"), static_cast<int>(DestinoImpresion::pdf));
    destino_->addItem(QStringLiteral("Enviarla a la impresora"),
                      static_cast<int>(DestinoImpresion::impresora));
    destino_->addItem(QStringLiteral("Imprimir el ticket en la ticketera"),
                      static_cast<int>(DestinoImpresion::ticket));
    // Must follow the addItem() calls, because it searches the items already there.
    elegir_dato(destino_, ajustes.destino);
    formulario->addRow(QStringLiteral("Imprimir &hacia:"), destino_);

    impresora_ = crear_cola(grupo, "impresora_impresion", QStringLiteral("La predeterminada del sistema"),
                            ajustes.impresora);
    formulario->addRow(QStringLiteral("Impresora &de hojas:"), impresora_);

    // Created without a parent: the form layout takes it over in addRow().
    auto* fila = new QHBoxLayout;
    copias_ = new QSpinBox(grupo);
    copias_->setObjectName(QStringLiteral("copias_impresion"));
    // The spin box clamps what it is given, so a saved 0 shows, and is read back, as 1.
    copias_->setRange(1, 9);
    copias_->setValue(ajustes.copias);
    // The row's label stands for a whole layout, not for this widget, so the spin box carries a
    // name of its own for screen readers.
    copias_->setAccessibleName(QStringLiteral("Copias"));
    fila->addWidget(copias_);
    dos_copias_ = new QCheckBox(QStringLiteral("Dos copias en una hoja A4 (cliente y &taller)"), grupo);
    dos_copias_->setObjectName(QStringLiteral("dos_copias_impresion"));
    dos_copias_->setChecked(ajustes.dos_copias);
    fila->addWidget(dos_copias_, 1);
    auto* prueba =
        crear_prueba(grupo, "prueba_impresora", QStringLiteral("Envía una hoja de prueba a la impresora"));
    fila->addWidget(prueba);
    formulario->addRow(QStringLiteral("&Copias:"), fila);
    connect(prueba, &QPushButton::clicked, this, [this] { probar(Prueba::hoja); });
}

void PaginaImpresoras::crear_ticket(const AjustesImpresion& ajustes)
{
    auto* grupo = new QGroupBox(QStringLiteral("Ticketera (58 u 80 mm)"), this);
    grupo->setObjectName(QStringLiteral("ticket_impresoras"));
    auto* formulario = new QFormLayout(grupo);

    ticketera_ = crear_cola(grupo, "ticketera_impresion",
                            QStringLiteral("Una cola del sistema, o /dev/usb/lp0"), ajustes.ticketera);
    formulario->addRow(QStringLiteral("Tic&ketera:"), ticketera_);

    auto* fila = new QHBoxLayout;
    columnas_ = new QComboBox(grupo);
    columnas_->setObjectName(QStringLiteral("columnas_ticket"));
    columnas_->setAccessibleName(QStringLiteral("Ancho"));
    // The item data is the column count itself, which ajustes() reads back with toInt(); the text
    // is only for the eye.
    for (const auto& [columnas, texto] :
         {std::pair{32, "32 columnas (58 mm)"}, std::pair{42, "42 columnas (58 mm, letra chica)"},
          std::pair{48, "48 columnas (80 mm)"}, std::pair{56, "56 columnas (80 mm, letra chica)"}})
        columnas_->addItem(QString::fromUtf8(texto), columnas);
    elegir_dato(columnas_, ajustes.columnas);
    fila->addWidget(columnas_);
    como_imagen_ = new QCheckBox(QStringLiteral("Imprimir como ima&gen"), grupo);
    como_imagen_->setObjectName(QStringLiteral("imagen_ticket"));
    como_imagen_->setToolTip(QStringLiteral("Para impresoras cuyas tablas no tienen alguna letra, o para "
                                            "griego, cirílico o un logo"));
    como_imagen_->setChecked(ajustes.como_imagen);
    fila->addWidget(como_imagen_, 1);
    formulario->addRow(QStringLiteral("A&ncho:"), fila);

    auto* letras = new QHBoxLayout;
    codigos_ = new QComboBox(grupo);
    codigos_->setObjectName(QStringLiteral("codigos_ticket"));
    codigos_->setAccessibleName(QStringLiteral("Juego de caracteres"));
    // The name shown comes from nombre_codigos(), the value kept is the enum's int, so the order
    // of this list can change without touching saved settings.
    for (const PaginaCodigos pagina : {PaginaCodigos::pc850, PaginaCodigos::pc858, PaginaCodigos::wpc1252})
        codigos_->addItem(QString::fromLatin1(nombre_codigos(pagina)), static_cast<int>(pagina));
    elegir_dato(codigos_, ajustes.codigos);
    letras->addWidget(codigos_);
    numero_codigos_ = new QSpinBox(grupo);
    numero_codigos_->setObjectName(QStringLiteral("numero_codigos_ticket"));
    // The minimum, -1, stands for "no number set": at its minimum a spin box shows the special
    // value text in place of prefix and number.
    numero_codigos_->setRange(-1, 255);
    numero_codigos_->setSpecialValueText(QStringLiteral("su número habitual"));
    numero_codigos_->setPrefix(QStringLiteral("número "));
    numero_codigos_->setAccessibleName(QStringLiteral("Número del juego en la impresora"));
    numero_codigos_->setToolTip(
        QStringLiteral("El número con que la impresora llama a esa tabla (ESC t), si su "
                       "manual da otro"));
    // No saved number becomes -1 here, and ajustes() turns it back: 19 shows as "número 19" and
    // returns as 19, while -1 leaves the field unassigned.
    numero_codigos_->setValue(ajustes.numero_codigos.value_or(-1));
    letras->addWidget(numero_codigos_);
    auto* prueba = crear_prueba(grupo, "prueba_ticket",
                                QStringLiteral("Imprime todas las letras del español con cada tabla, para "
                                               "elegir la que se lee bien"));
    letras->addWidget(prueba, 1, Qt::AlignRight);
    formulario->addRow(QStringLiteral("&Letras:"), letras);
    connect(prueba, &QPushButton::clicked, this, [this] { probar(Prueba::ticket); });
}

void PaginaImpresoras::crear_etiquetas(const AjustesImpresion& ajustes)
{
    auto* grupo = new QGroupBox(QStringLiteral("Etiquetas del equipo (Ctrl+L)"), this);
    grupo->setObjectName(QStringLiteral("etiquetas_impresoras"));
    auto* formulario = new QFormLayout(grupo);
    etiquetadora_ = crear_cola(grupo, "etiquetadora_impresion", QStringLiteral("Ninguna: un PDF que se abre"),
                               ajustes.etiquetadora);
    formulario->addRow(QStringLiteral("Eti&quetadora:"), etiquetadora_);
    etiqueta_ = new QComboBox(grupo);
    etiqueta_->setObjectName(QStringLiteral("formato_etiqueta"));
    // The texts hold "×", which is outside Latin-1 literals' plain ASCII, hence fromUtf8() below
    // rather than fromLatin1().
    for (const auto& [formato, texto] : {std::pair{FormatoEtiqueta::rollo_62x29, "Rollo de 62 × 29 mm"},
                                         std::pair{FormatoEtiqueta::rollo_50x25, "Rollo de 50 × 25 mm"},
                                         std::pair{FormatoEtiqueta::a4_dos_por_fila, "Hoja A4, 2 por fila"},
                                         std::pair{FormatoEtiqueta::a4_tres_por_fila, "Hoja A4, 3 por fila"}})
        etiqueta_->addItem(QString::fromUtf8(texto), static_cast<int>(formato));
    elegir_dato(etiqueta_, ajustes.etiqueta);
    formulario->addRow(QStringLiteral("&Formato:"), etiqueta_);
}

// Reads each widget as it stands. Printer names come from the edit text, not from the selected
// item, so typed names count too.
AjustesImpresion PaginaImpresoras::ajustes() const
{
    AjustesImpresion ajustes;
    ajustes.destino = dato<DestinoImpresion>(destino_);
    // Trimmed, so that a name of spaces alone equals the blank first choice.
    ajustes.impresora = impresora_->currentText().trimmed().toStdString();
    ajustes.copias = copias_->value();
    ajustes.dos_copias = dos_copias_->isChecked();
    ajustes.ticketera = ticketera_->currentText().trimmed().toStdString();
    ajustes.columnas = columnas_->currentData().toInt();
    ajustes.codigos = dato<PaginaCodigos>(codigos_);
    // Any number from 0 to 255 is a real choice; -1 leaves the member as the constructor of
    // AjustesImpresion made it.
    if (numero_codigos_->value() >= 0)
        ajustes.numero_codigos = numero_codigos_->value();
    ajustes.como_imagen = como_imagen_->isChecked();
    ajustes.etiquetadora = etiquetadora_->currentText().trimmed().toStdString();
    ajustes.etiqueta = dato<FormatoEtiqueta>(etiqueta_);
    return ajustes;
}

void PaginaImpresoras::mostrar_impresoras(const std::vector<std::string>& colas, const QString& problema)
{
    for (QComboBox* caja : {impresora_, ticketera_, etiquetadora_}) {
        // Kept before the list is touched, because removing the current item changes the edit
        // text.
        const QString escrito = caja->currentText();
        // Removes from position 1 until only the blank item is left, so a second call replaces the
        // queues instead of adding to them.
        while (caja->count() > 1)
            caja->removeItem(1);
        for (const std::string& cola : colas)
            caja->addItem(a_qstring(cola));
        // Puts back the user's text whether or not the new list contains it.
        caja->setEditText(escrito);
    }
    // Without a problem the label keeps what it said, such as the answer to a test page.
    if (!problema.isEmpty())
        resultado_->setText(problema);
}

void PaginaImpresoras::probar(Prueba prueba)
{
    // An empty std::function throws when called, so without al_probar() the buttons do nothing.
    if (!probar_)
        return;
    // Written before the call, so that an answer given at once is not overwritten by this text.
    resultado_->setText(QStringLiteral("Enviando la página de prueba…"));
    // The answer may come after the page is gone; the QPointer is then null and the answer is
    // dropped. The callback must run on the window's thread, since it touches a widget.
    QPointer<QLabel> resultado = resultado_;
    probar_(prueba, ajustes(), [resultado](const QString& texto, bool) {
        if (resultado)
            resultado->setText(texto);
    });
}
