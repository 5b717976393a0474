/*
 * Reads the payments of a period, adds them up and shows the totals, which can then be printed.
 * Changing the period or a date runs calcular, which reads through proteger_ into a local
 * store::Caja and, once the reading is complete, shows it and keeps it in caja_, with its days in
 * leidos_. cierre and nombre_archivo work from those two and not from the date fields, so the
 * closing matches the last reading shown. The constructor reads nothing: elegir or a change in the
 * fields starts the first reading.
 */
#include "desk/dialogos/caja.h"

#include "desk/apoyo/espera.h"
#include "desk/orden/miles.h"
#include "store/resumen.h"

#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>

namespace {

constexpr const char* formato_fecha = "dd/MM/yyyy";

// Takes a valid date; the casts are there because chrono builds months and days from unsigned
// numbers.
store::Dia dia_de(QDate fecha)
{
    return store::Dia(std::chrono::year(fecha.year()),
                      std::chrono::month(static_cast<unsigned>(fecha.month())),
                      std::chrono::day(static_cast<unsigned>(fecha.day())));
}

QString escribir_fecha(QDate fecha)
{
    return fecha.toString(QString::fromLatin1(formato_fecha));
}

// "Del 05/03/2026" for a day, "Del 01/03/2026 al 05/03/2026" for a range.
QString decir_periodo(QDate desde, QDate hasta)
{
    if (desde == hasta)
        return QStringLiteral("Del %1").arg(escribir_fecha(desde));
    return QStringLiteral("Del %1 al %2").arg(escribir_fecha(desde), escribir_fecha(hasta));
}

void llenar(QListWidget* lista, const std::map<std::string, std::int64_t>& montos, const QString& sin_nombre)
{
    lista->clear();
    // The map gives the names in sorted order. Payments without a name share the empty key, shown
    // as sin_nombre. Name and amount go into one arg call, so a "%2" inside a name stays as it is.
    for (const auto& [nombre, centavos] : montos)
        lista->addItem(QStringLiteral("%1: %2").arg(
            nombre.empty() ? sin_nombre : QString::fromStdString(nombre), texto_pesos(centavos)));
}

} // namespace

DialogoCaja::DialogoCaja(QWidget* padre, store::Almacen& almacen, QDate hoy,
                         std::function<void(const std::function<void()>&)> proteger,
                         std::function<void(const CierreCaja&, const std::string&)> imprimir)
    : QDialog(padre), almacen_(almacen), proteger_(std::move(proteger)), imprimir_(std::move(imprimir))
{
    setObjectName(QStringLiteral("dialogo_caja"));
    setWindowTitle(QStringLiteral("Caja"));
    resize(520, 560);

    periodo_ = new QComboBox(this);
    periodo_->setObjectName(QStringLiteral("periodo_caja"));
    periodo_->addItem(QStringLiteral("Un día"));
    periodo_->addItem(QStringLiteral("Entre dos fechas"));
    const auto crear_fecha = [this, hoy](const char* nombre) {
        auto* campo = new QDateEdit(hoy, this);
        campo->setObjectName(QString::fromLatin1(nombre));
        campo->setDisplayFormat(QString::fromLatin1(formato_fecha));
        campo->setCalendarPopup(true);
        return campo;
    };
    desde_ = crear_fecha("desde_caja");
    hasta_ = crear_fecha("hasta_caja");
    // The combo starts at "Un día", which needs only the first date.
    hasta_->setVisible(false);

    const auto crear_etiqueta = [this](const char* nombre) {
        auto* etiqueta = new QLabel(this);
        etiqueta->setObjectName(QString::fromLatin1(nombre));
        etiqueta->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return etiqueta;
    };
    titulo_ = crear_etiqueta("titulo_caja");
    sin_cobros_ = crear_etiqueta("sin_cobros_caja");
    sin_cobros_->setText(QStringLiteral("Sin cobros en el período"));
    sin_cobros_->setVisible(false);
    cantidad_ = crear_etiqueta("cantidad_caja");
    senas_ = crear_etiqueta("senas_caja");
    pagos_ = crear_etiqueta("pagos_caja");
    devoluciones_ = crear_etiqueta("devoluciones_caja");
    neto_ = crear_etiqueta("neto_caja");
    efectivo_ = crear_etiqueta("efectivo_caja");
    for (QLabel* destacada : {titulo_, efectivo_}) {
        QFont fuente = destacada->font();
        fuente.setBold(true);
        destacada->setFont(fuente);
    }
    metodos_ = new QListWidget(this);
    metodos_->setObjectName(QStringLiteral("metodos_caja"));
    personas_ = new QListWidget(this);
    personas_->setObjectName(QStringLiteral("personas_caja"));

    boton_imprimir_ = new QPushButton(QStringLiteral("Imprimir cierre"), this);
    boton_imprimir_->setObjectName(QStringLiteral("boton_imprimir_caja"));
    // Enter in a date field must not print.
    boton_imprimir_->setAutoDefault(false);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Close, this);
    botones->setObjectName(QStringLiteral("botones_caja"));
    botones->addButton(boton_imprimir_, QDialogButtonBox::ActionRole);
    // Covers the Close button as well, which could otherwise take Enter in a date field and shut
    // the dialog.
    for (QAbstractButton* boton : botones->buttons())
        if (auto* pulsador = qobject_cast<QPushButton*>(boton))
            pulsador->setAutoDefault(false);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* eleccion = new QHBoxLayout;
    eleccion->addWidget(new QLabel(QStringLiteral("Período:"), this));
    eleccion->addWidget(periodo_);
    eleccion->addWidget(desde_);
    eleccion->addWidget(hasta_);
    eleccion->addStretch();
    auto* cifras = new QFormLayout;
    cifras->addRow(QStringLiteral("Movimientos:"), cantidad_);
    cifras->addRow(QStringLiteral("Señas:"), senas_);
    cifras->addRow(QStringLiteral("Pagos:"), pagos_);
    cifras->addRow(QStringLiteral("Devoluciones:"), devoluciones_);
    cifras->addRow(QStringLiteral("Neto cobrado:"), neto_);
    auto* listas = new QHBoxLayout;
    for (const auto& [titulo, lista] : {std::pair{QStringLiteral("Por medio de pago:"), metodos_},
                                        {QStringLiteral("Por persona:"), personas_}}) {
        auto* columna = new QVBoxLayout;
        columna->addWidget(new QLabel(titulo, this));
        columna->addWidget(lista);
        listas->addLayout(columna);
    }
    auto* disposicion = new QVBoxLayout(this);
    disposicion->addLayout(eleccion);
    disposicion->addWidget(titulo_);
    disposicion->addWidget(sin_cobros_);
    disposicion->addLayout(cifras);
    disposicion->addLayout(listas, 1);
    disposicion->addWidget(efectivo_);
    disposicion->addWidget(botones);
    setTabOrder(periodo_, desde_);
    setTabOrder(desde_, hasta_);

    // The second date is shown or hidden even while elegir is setting the fields, since elegir
    // relies on this to match the mode; only the reading is held back.
    connect(periodo_, &QComboBox::currentIndexChanged, this, [this](int indice) {
        hasta_->setVisible(indice == 1);
        if (!eligiendo_)
            calcular();
    });
    for (QDateEdit* campo : {desde_, hasta_})
        connect(campo, &QDateEdit::dateChanged, this, [this] {
            if (!eligiendo_)
                calcular();
        });
    // caja_ is empty until a reading is complete, so a closing without figures is never sent to
    // print.
    connect(boton_imprimir_, &QPushButton::clicked, this, [this] {
        if (caja_)
            imprimir_(cierre(), nombre_archivo());
    });
}

void DialogoCaja::elegir(QDate desde, QDate hasta)
{
    // Each of the three changes below may fire a signal that reads the payments. The flag silences
    // them, so the period is read once, with all the fields in place.
    eligiendo_ = true;
    periodo_->setCurrentIndex(desde == hasta ? 0 : 1);
    desde_->setDate(desde);
    // Set for a single day too, so that switching to two dates starts from that same day.
    hasta_->setDate(hasta);
    eligiendo_ = false;
    // Called outright because the signals were silenced, and because none would fire if the fields
    // already had these values.
    calcular();
    desde_->setFocus();
}

std::pair<QDate, QDate> DialogoCaja::dias_elegidos() const
{
    // The second field may hold an older date while hidden, so it is left out.
    if (periodo_->currentIndex() == 0)
        return {desde_->date(), desde_->date()};
    // Dates chosen the wrong way round still mean the days between them.
    return {std::min(desde_->date(), hasta_->date()), std::max(desde_->date(), hasta_->date())};
}

void DialogoCaja::calcular()
{
    const auto [desde, hasta] = dias_elegidos();
    // The earlier result is dropped before reading. If the reading is cancelled or fails, caja_
    // stays empty and printing stays off, so old figures are not printed for the new dates.
    caja_.reset();
    boton_imprimir_->setEnabled(false);
    // The lambda holds the locals of this method by reference, so proteger_ has to run it before
    // returning, not keep it for later.
    proteger_([&] {
        store::Caja caja;
        const store::Hora inicio = store::inicio_dia(dia_de(desde));
        // The end is the start of the day after the last one: for 01/03 to 05/03 it is the start
        // of 06/03, so the whole of the fifth is covered. addDays also crosses the end of a month,
        // from 31/03 to 01/04.
        const store::Hora fin = store::inicio_dia(dia_de(hasta.addDays(1)));
        espera::esperar(
            QStringLiteral("Leyendo los cobros del período…"),
            [&](std::stop_token parar) {
                almacen_.recorrer_pagos_entre(
                    inicio, fin, [&](const store::Pago& pago) { caja.agregar(pago); }, parar);
            },
            true);
        // Set before mostrar, which takes the title's dates from here.
        leidos_ = {desde, hasta};
        mostrar(caja);
        // Kept only after everything is shown; from here on the closing can be printed.
        caja_ = caja;
        boton_imprimir_->setEnabled(true);
    });
}

void DialogoCaja::mostrar(const store::Caja& caja)
{
    using store::TipoPago;
    // Lowercase because the period follows a word: "Caja del 05/03/2026".
    titulo_->setText(QStringLiteral("Caja ") + decir_periodo(leidos_.first, leidos_.second).toLower());
    // An empty period is a normal result: the note appears above the figures, and the closing can
    // still be printed.
    sin_cobros_->setVisible(caja.cantidad == 0);
    cantidad_->setText(agrupar_miles(caja.cantidad));
    senas_->setText(texto_pesos(caja.de_tipo(TipoPago::sena)));
    pagos_->setText(texto_pesos(caja.de_tipo(TipoPago::pago)));
    devoluciones_->setText(texto_pesos(caja.de_tipo(TipoPago::devolucion)));
    neto_->setText(texto_pesos(caja.neto()));
    llenar(metodos_, caja.por_metodo, QStringLiteral("(sin medio)"));
    llenar(personas_, caja.por_persona, QStringLiteral("(sin nombre)"));
    efectivo_->setText(QStringLiteral("En efectivo, la caja debe tener: ") + texto_pesos(caja.efectivo));
}

CierreCaja DialogoCaja::cierre() const
{
    CierreCaja cierre;
    // These are the days last read, not the ones in the fields, which may have changed since in a
    // reading that was cancelled.
    cierre.periodo = decir_periodo(leidos_.first, leidos_.second).toStdString();
    if (caja_)
        cierre.caja = *caja_;
    return cierre;
}

std::string DialogoCaja::nombre_archivo() const
{
    // ISO dates, such as 2026-03-05, contain no slashes, which a file name could not hold. A
    // single day passes the same date twice.
    return nombre_archivo_caja(leidos_.first.toString(Qt::ISODate).toStdString(),
                               leidos_.second.toString(Qt::ISODate).toStdString());
}
