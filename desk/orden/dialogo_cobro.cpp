/*
 * Takes one payment for an order and hands it to a callback that registers it. The constructor
 * builds the account so far, then the fields, and offers the outstanding balance as the amount.
 * Each edit of the amount refreshes a hint through decir_importe, which reads the text with the
 * same store::leer_importe that pago uses, so hint and payment agree. On accepting, pago gathers
 * the fields, the callback answers, and the dialog either closes or shows the reason and stays
 * open with the typing intact.
 */
#include "desk/orden/dialogo_cobro.h"

#include "desk/orden/miles.h"
#include "desk/orden/saldo_orden.h"

#include "store/caja.h"
#include "store/importes.h"

#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The raw count goes to Qt as milliseconds since the epoch, so store::Hora must count in
// milliseconds. The result is in the time zone of this computer.
QString fecha_pago(store::Hora hora)
{
    return QDateTime::fromMSecsSinceEpoch(hora.time_since_epoch().count())
        .toLocalTime()
        .toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// One line per payment, used both in the list of payments and in the choice of the one to refund.
// The four texts share one arg call, so a percent sign in a method's name is not taken for a
// placeholder.
QString describir(const store::Pago& pago)
{
    QString texto = QStringLiteral("N.º %1 · %2 · %3 · %4 · %5")
                        .arg(pago.numero)
                        .arg(fecha_pago(pago.hora), QString::fromUtf8(store::nombre_tipo_pago(pago.tipo)),
                             QString::fromStdString(pago.metodo), texto_pesos(pago.centavos));
    if (!pago.atendio.empty())
        texto += QStringLiteral(" · ") + QString::fromStdString(pago.atendio);
    // A refund whose devuelve is 0 names no payment, so that part is left out.
    if (pago.tipo == store::TipoPago::devolucion && pago.devuelve > 0)
        texto += QStringLiteral(" · devuelve el N.º %1").arg(pago.devuelve);
    if (!pago.nota.empty())
        texto += QStringLiteral(" · «%1»").arg(QString::fromStdString(pago.nota));
    return texto;
}

// The amount as the field offers it, the local way without the sign: "35.000,00".
QString importe_en_campo(std::int64_t centavos)
{
    // Cuts the leading "$ ", two characters: "$ 35.000,00" gives "35.000,00". The constructor
    // calls it only with a balance above zero, so no minus sign has to be reckoned with.
    return texto_pesos(centavos).mid(2);
}

} // namespace

QString decir_importe(const QString& escrito)
{
    const QString limpio = escrito.trimmed();
    if (limpio.isEmpty())
        return QStringLiteral("Escriba el monto, por ejemplo 15.000,50.");
    // Reading comes before the hints further down, so those explain only text that leer_importe
    // refused. Zero can be read as a number and still be no payment, hence its own answer.
    if (const std::optional<std::int64_t> centavos = store::leer_importe(limpio.toStdString())) {
        if (*centavos <= 0)
            return QStringLiteral("No se entiende: el monto debe ser mayor que cero.");
        return QStringLiteral("Se entiende: ") + texto_pesos(*centavos);
    }
    // Tested before the letter e, so "1e-3", if refused, gets the answer about signs.
    if (limpio.contains(QLatin1Char('-')) || limpio.contains(QLatin1Char('+')))
        return QStringLiteral("No se entiende: sin signo; lo que se devuelve se elige en «Tipo».");
    // Any refused text with an e in either case lands here, a word like "pesos" as much as an
    // exponent.
    if (limpio.contains(QLatin1Char('e'), Qt::CaseInsensitive))
        return QStringLiteral("No se entiende: escriba el número entero, por ejemplo 1.000.");
    return QStringLiteral("No se entiende como monto: escriba por ejemplo 15.000,50 o 15000.50 "
                          "(hasta dos decimales).");
}

DialogoCobro::DialogoCobro(const store::Registro& orden, const std::vector<store::Pago>& pagos,
                           const QString& atiende, Registrar registrar, QWidget* padre)
    : QDialog(padre), atiende_(atiende), registrar_(std::move(registrar))
{
    setObjectName(QStringLiteral("dialogo_cobro"));
    setWindowTitle(QStringLiteral("Cobrar · orden #%1").arg(orden.id));
    // Must come before the two builders: both fetch this layout and cast it without a check. Their
    // order is the order on screen, account above and fields below.
    new QVBoxLayout(this);
    crear_cuenta(orden, pagos);
    crear_campos(pagos);

    // Without a known balance, or with nothing left to pay, the amount starts empty. A balance of
    // 3500000 centavos is offered as "35.000,00".
    const store::Saldo saldo = store::calcular_saldo(orden.monto, pagos);
    if (saldo.saldo && *saldo.saldo > 0)
        monto_->setText(importe_en_campo(*saldo.saldo));
    // An empty field emits no textChanged, so without this call the hint would start blank instead
    // of asking for an amount.
    entender_monto();
    // The offered balance is selected whole, so typing another amount replaces it.
    monto_->selectAll();
    monto_->setFocus();
}

void DialogoCobro::crear_cuenta(const store::Registro& orden, const std::vector<store::Pago>& pagos)
{
    auto* pila = static_cast<QVBoxLayout*>(layout());
    auto* titulo =
        new QLabel(QStringLiteral("Orden #%1 · %2 · %3 %4")
                       .arg(orden.id)
                       .arg(QString::fromStdString(orden.nombre), QString::fromStdString(orden.producto),
                            QString::fromStdString(orden.marca)),
                   this);
    titulo->setObjectName(QStringLiteral("orden_cobro"));
    // By default a label guesses whether its text is markup; a name or product with angle brackets
    // has to show as it is stored.
    titulo->setTextFormat(Qt::PlainText);
    const store::Saldo saldo = store::calcular_saldo(orden.monto, pagos);
    auto* precio = new QLabel(saldo.precio ? QStringLiteral("Precio: ") + texto_pesos(*saldo.precio)
                                           : QStringLiteral("Precio: —"),
                              this);
    precio->setObjectName(QStringLiteral("precio_cobro"));
    auto* lista = new QListWidget(this);
    lista->setObjectName(QStringLiteral("pagos_cobro"));
    lista->setAccessibleName(QStringLiteral("Pagos de la orden"));
    for (const store::Pago& pago : pagos)
        lista->addItem(describir(pago));
    if (pagos.empty())
        lista->addItem(QStringLiteral("Sin pagos todavía."));
    lista->setMaximumHeight(120);
    auto* cuenta = new QLabel(this);
    cuenta->setObjectName(QStringLiteral("saldo_cobro"));
    mostrar_saldo(cuenta, saldo);
    pila->addWidget(titulo);
    pila->addWidget(precio);
    pila->addWidget(lista);
    pila->addWidget(cuenta);
}

void DialogoCobro::crear_campos(const std::vector<store::Pago>& pagos)
{
    auto* pila = static_cast<QVBoxLayout*>(layout());
    auto* campos = new QWidget(this);
    auto* formulario = new QFormLayout(campos);
    formulario->setContentsMargins(0, 0, 0, 0);

    monto_ = new QLineEdit(campos);
    monto_->setObjectName(QStringLiteral("monto_cobro"));
    formulario->addRow(QStringLiteral("&Monto:"), monto_);
    entendido_ = new QLabel(campos);
    entendido_->setObjectName(QStringLiteral("entendido_cobro"));
    entendido_->setTextFormat(Qt::PlainText);
    formulario->addRow(QString(), entendido_);
    connect(monto_, &QLineEdit::textChanged, this, [this] { entender_monto(); });

    tipo_ = new QComboBox(campos);
    tipo_->setObjectName(QStringLiteral("tipo_cobro"));
    // The kind is kept as an int in each item's data, which por_tipo and pago read back. The
    // default further down goes by position, 0 without payments and 1 otherwise, so it depends on
    // the order of store::tipos_pago.
    for (const store::NombreTipoPago& tipo : store::tipos_pago)
        tipo_->addItem(QString::fromUtf8(tipo.nombre), static_cast<int>(tipo.tipo));
    // The first payment of an order is usually the deposit; later ones pay.
    tipo_->setCurrentIndex(pagos.empty() ? 0 : 1);
    formulario->addRow(QStringLiteral("&Tipo:"), tipo_);

    devuelve_ = new QComboBox(campos);
    devuelve_->setObjectName(QStringLiteral("devuelve_cobro"));
    // Refunds are not offered, since only other payments can be undone. The payment's number rides
    // along as a qlonglong, the type pago reads back.
    for (const store::Pago& pago : pagos)
        if (pago.tipo != store::TipoPago::devolucion)
            devuelve_->addItem(describir(pago), QVariant::fromValue<qlonglong>(pago.numero));
    formulario->addRow(QStringLiteral("&Devuelve:"), devuelve_);
    // The list of payments is only disabled for other kinds, not emptied; pago ignores its
    // selection unless the kind is a refund.
    const auto por_tipo = [this] {
        devuelve_->setEnabled(tipo_->currentData().toInt() == static_cast<int>(store::TipoPago::devolucion));
    };
    connect(tipo_, &QComboBox::currentIndexChanged, this, por_tipo);
    // The kind was set before the signal was connected, so the first state has to be applied by
    // hand.
    por_tipo();

    metodo_ = new QComboBox(campos);
    metodo_->setObjectName(QStringLiteral("metodo_cobro"));
    for (const char* metodo : store::metodos_pago)
        metodo_->addItem(QString::fromUtf8(metodo));
    formulario->addRow(QStringLiteral("M&étodo:"), metodo_);

    nota_ = new QLineEdit(campos);
    nota_->setObjectName(QStringLiteral("nota_cobro"));
    formulario->addRow(QStringLiteral("&Nota:"), nota_);
    // The dash and its advice are for display only: pago sends atiende_ itself, empty when nobody
    // was chosen.
    auto* quien = new QLabel(
        atiende_.isEmpty() ? QStringLiteral("— (elíjalo en «Atiende», Ctrl+Mayús+T)") : atiende_, campos);
    quien->setObjectName(QStringLiteral("atiende_cobro"));
    formulario->addRow(QStringLiteral("Atiende:"), quien);
    pila->addWidget(campos);

    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("aviso_cobro"));
    aviso_->setWordWrap(true);
    aviso_->setStyleSheet(QStringLiteral("color: #b00020;"));
    aviso_->hide();
    pila->addWidget(aviso_);

    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Cobrar"));
    botones->button(QDialogButtonBox::Ok)->setObjectName(QStringLiteral("boton_cobrar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // accept is overridden, so this button goes through the checks and the callback before
    // anything closes.
    connect(botones, &QDialogButtonBox::accepted, this, &DialogoCobro::accept);
    connect(botones, &QDialogButtonBox::rejected, this, &DialogoCobro::reject);
    pila->addWidget(botones);
}

void DialogoCobro::entender_monto()
{
    entendido_->setText(decir_importe(monto_->text()));
}

// An empty text hides the label, so it takes no room in the dialog.
void DialogoCobro::mostrar_aviso(const QString& texto)
{
    aviso_->setText(texto);
    aviso_->setVisible(!texto.isEmpty());
}

std::optional<store::PagoNuevo> DialogoCobro::pago(QString* motivo) const
{
    // Trimmed as in decir_importe, so a stray blank cannot make the hint and the payment differ.
    // `motivo` is written only on failure and may be null.
    const std::optional<std::int64_t> centavos = store::leer_importe(monto_->text().trimmed().toStdString());
    if (!centavos || *centavos <= 0) {
        if (motivo)
            *motivo = decir_importe(monto_->text());
        return std::nullopt;
    }
    store::PagoNuevo nuevo;
    nuevo.tipo = static_cast<store::TipoPago>(tipo_->currentData().toInt());
    nuevo.centavos = *centavos;
    nuevo.metodo = metodo_->currentText().toStdString();
    nuevo.atendio = atiende_.toStdString();
    nuevo.nota = nota_->text().trimmed().toStdString();
    // With no payment to undo, the list is empty, its data is invalid and devuelve becomes 0. The
    // other kinds leave the field at its default.
    if (nuevo.tipo == store::TipoPago::devolucion)
        nuevo.devuelve = devuelve_->currentData().toLongLong();
    return nuevo;
}

void DialogoCobro::accept()
{
    QString motivo;
    const std::optional<store::PagoNuevo> nuevo = pago(&motivo);
    if (!nuevo) {
        mostrar_aviso(QStringLiteral("No se cobró: ") + motivo);
        monto_->setFocus();
        return;
    }
    // Runs while the dialog is still open, so a refusal can be shown over the same fields.
    // registrar_ must hold a function, as calling an empty one throws.
    const store::Aceptacion aceptacion = registrar_(*nuevo);
    if (aceptacion.desenlace == store::Aceptacion::Desenlace::rechazada) {
        mostrar_aviso(QStringLiteral("No se cobró: %1").arg(QString::fromStdString(aceptacion.motivo)));
        return;
    }
    // The base class is named on purpose: a plain accept() would call this override again and
    // register the payment twice.
    QDialog::accept();
}
