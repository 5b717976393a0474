/*
 * Computes the figures of a period from the store and shows them as labels, lists and a bar chart,
 * ready to be printed as well. A change of period or date leads to calcular(), which reads orders
 * and payments, has mostrar() fill the widgets and only then keeps the result in resumen_.
 * Printing depends on resumen_, and hoja() takes part of its text from the labels, so screen and
 * paper agree. The free functions at the top turn amounts, dates and counts into text and choose
 * the chart's scale and labels; they keep no state.
 */
#include "desk/dialogos/resumen.h"

#include "desk/apoyo/espera.h"
#include "desk/orden/miles.h"
#include "store/caja.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFontMetricsF>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <variant>

namespace {

constexpr const char* formato_fecha = "dd/MM/yyyy";

// The counts of what waits for someone, as the list's buttons name them.
struct Pendiente {
    const char* nombre_objeto;
    const char* nombre;
};
// The order is a contract: position i here names label i of pendientes_ and count i of the array
// given to mostrar_pendientes().
constexpr std::array<Pendiente, 3> pendientes = {{
    {"por_avisar_resumen", "Por avisar"},
    {"sin_retirar_resumen", "Sin retirar"},
    {"vencidas_resumen", "Vencidas"},
}};

store::Dia dia_de(QDate fecha)
{
    return store::Dia(std::chrono::year(fecha.year()),
                      std::chrono::month(static_cast<unsigned>(fecha.month())),
                      std::chrono::day(static_cast<unsigned>(fecha.day())));
}

QDate fecha_de(store::Dia dia)
{
    // std::chrono's month and day convert explicitly to unsigned alone, hence the double casts.
    return QDate(static_cast<int>(dia.year()), static_cast<int>(static_cast<unsigned>(dia.month())),
                 static_cast<int>(static_cast<unsigned>(dia.day())));
}

// An amount that is neither a real nor an integer, such as one stored as text, counts as 0, so it
// gives a bar of no height.
double como_real(const store::Valor& monto)
{
    if (const auto* real = std::get_if<double>(&monto))
        return *real;
    if (const auto* entero = std::get_if<std::int64_t>(&monto))
        return static_cast<double>(*entero);
    return 0;
}

// "1 orden" / "3 órdenes": the count grouped, the word agreeing with it.
QString contar(std::int64_t cantidad, const QString& una, const QString& varias)
{
    // Only exactly 1 takes the singular; 0 takes the plural.
    return agrupar_miles(cantidad) + QLatin1Char(' ') + (cantidad == 1 ? una : varias);
}

QString decir_periodo(const store::Periodo& periodo)
{
    const QString desde = fecha_de(periodo.desde).toString(QString::fromLatin1(formato_fecha));
    // A period of one day is said with a single date.
    if (periodo.desde == periodo.hasta)
        return QStringLiteral("Resumen del %1").arg(desde);
    return QStringLiteral("Resumen del %1 al %2")
        .arg(desde, fecha_de(periodo.hasta).toString(QString::fromLatin1(formato_fecha)));
}

QString etiqueta_barra(const store::Barra& barra, bool por_mes)
{
    const QDate inicio = fecha_de(barra.inicio);
    return inicio.toString(por_mes ? QStringLiteral("MM/yyyy") : QStringLiteral("dd/MM"));
}

// Under a bar of the chart the day goes alone, so that a month's 31 fit: the period is said above.
QString etiqueta_eje(const store::Barra& barra, bool por_mes)
{
    if (por_mes)
        return etiqueta_barra(barra, por_mes);
    // As a number, the day has no leading zero, which keeps the label narrow.
    return QString::number(static_cast<unsigned>(barra.inicio.day()));
}

// "$ 50.000": a whole amount, its thousands set apart, however many digits it has.
QString escribir_monto_redondo(double monto)
{
    // The sign is dropped: the callers are the steps of an axis that starts at 0.
    QString cifras = QString::number(std::fabs(monto), 'f', 0);
    // Dots go in from the right, so earlier positions stay valid: "1234567" gets one at 4 and then
    // at 1, giving "1.234.567". The test i > 0 keeps "100" from becoming ".100".
    for (qsizetype i = cifras.size() - 3; i > 0; i -= 3)
        cifras.insert(i, QLatin1Char('.'));
    return QStringLiteral("$ ") + cifras;
}

QString decir_monto_texto(const store::MontoEnTexto& monto)
{
    // The stored text and the state go in through one arg() call, so that a "%3" inside the text
    // is not taken for a place to fill.
    return QStringLiteral("#%1: «%2» (%3)")
        .arg(monto.id)
        .arg(QString::fromStdString(monto.texto),
             monto.entregada ? QStringLiteral("entregada") : QStringLiteral("en espera"));
}

QString decir_estado(const std::string& estado)
{
    return estado.empty() ? QStringLiteral("(sin estado)") : QString::fromStdString(estado);
}

} // namespace

QString escribir_monto(const store::Valor& monto)
{
    // Integers never pass through a double, so large ones keep their last digits; the cents can
    // only be 00.
    if (const auto* entero = std::get_if<std::int64_t>(&monto))
        return QStringLiteral("$ ") + agrupar_miles(*entero) + QStringLiteral(",00");
    const double valor = como_real(monto);
    if (!std::isfinite(valor))
        return valor > 0 ? QStringLiteral("$ infinito") : QStringLiteral("$ -infinito");
    // Past what cents in 64 bits hold the cents are beyond any double's reach anyway.
    if (std::fabs(valor) >= 9e16)
        return QStringLiteral("$ ") + QString::number(valor, 'g', 17);
    // Works in whole cents from here on: 1234.5 becomes 123450, that is 1234 and 50.
    const long long centavos = std::llround(valor * 100);
    // The sign comes from the rounded cents and is written apart. So -0.001 shows no minus, while
    // -0.5 keeps it although its whole part is 0.
    const QString signo = centavos < 0 ? QStringLiteral("-") : QString();
    const long long absolutos = std::llabs(centavos);
    // The remainder is padded to two digits, so 5 cents read "05" and not "5".
    return QStringLiteral("$ ") + signo + agrupar_miles(absolutos / 100) + QLatin1Char(',') +
           QStringLiteral("%1").arg(absolutos % 100, 2, 10, QLatin1Char('0'));
}

// Finds a round step for the amounts' axis and the labels that go with it. For 12000 the rough
// step is 3000 and the power of ten 1000; 1000, 2000 and 2500 are too small, so the step is 5000,
// and three steps give a maximum of 15000 with labels at 0, 5.000, 10.000 and 15.000.
EscalaMontos elegir_escala_montos(double mayor)
{
    // Written as a negated comparison so that NaN is caught along with zero and negatives. An axis
    // with nothing to measure then runs to 1000 in steps of 250.
    if (!(mayor > 0) || !std::isfinite(mayor))
        mayor = 1000;
    // About four steps up to the tallest bar: enough lines to read a bar by, few enough to read.
    const double bruto = mayor / 4;
    const double potencia = std::pow(10.0, std::floor(std::log10(bruto)));
    // Remains for tiny amounts, where no candidate reaches a whole peso: with 0.1 as the tallest
    // bar the axis is a single step of 1.
    double paso = 1;
    // The last factor, 10, always reaches the rough step. A fractional candidate is passed over:
    // for 10 the rough step is 2.5, which is skipped for 5, giving two steps.
    for (const double factor : {1.0, 2.0, 2.5, 5.0, 10.0}) {
        const double candidato = factor * potencia;
        // The labels carry no cents: a step of a fraction of a peso would repeat them.
        if (candidato >= bruto && candidato >= 1 && candidato == std::floor(candidato)) {
            paso = candidato;
            break;
        }
    }
    // Rounded up so that the tallest bar fits under the top line, and at least one step so the
    // axis has a length.
    const int pasos = std::max(1, static_cast<int>(std::ceil(mayor / paso)));
    EscalaMontos escala{pasos * paso, paso, {}};
    for (int i = 0; i <= pasos; ++i)
        escala.etiquetas << escribir_monto_redondo(i * paso);
    return escala;
}

// Returns n so that labelling every n-th bar, from the first, fits the width. With 31 daily bars,
// 500 px and labels of 25 px, a step of 1 needs 32 × 25 = 800, and a step of 2 shows 16 labels and
// needs 17 × 25 = 425, so the answer is 2.
int elegir_salto_etiquetas(int barras, double ancho_disponible, double ancho_etiqueta, bool por_mes)
{
    // A chart not yet laid out has no width to divide; labelling is tried again when the plot area
    // changes.
    if (barras <= 1 || !(ancho_disponible > 0))
        return 1;
    // For months the steps that pass are 1, 2, 3, 4, 6, 12 and then multiples of 12.
    for (int salto = 1; salto < barras; ++salto) {
        // By a share of a year or by whole years, the labelled months stay the same ones every year.
        if (por_mes && (salto < 12 ? 12 % salto != 0 : salto % 12 != 0))
            continue;
        // Division rounded up, because the first bar is always labelled: 31 bars by 2 give 16.
        const int mostradas = (barras + salto - 1) / salto;
        // The chart shares the axis equally among its labels and one more, and elides what overflows.
        if ((mostradas + 1) * ancho_etiqueta <= ancho_disponible)
            return salto;
    }
    // Nothing fitted, so the first bar alone gets a label.
    return barras;
}

// Builds the widgets and connects them, but reads nothing from the store: the figures stay blank
// until calcular() runs. The store is held by reference and must outlive the dialog.
DialogoResumen::DialogoResumen(QWidget* padre, store::Almacen& almacen, QDate hoy,
                               std::function<void(const std::function<void()>&)> proteger,
                               std::function<void(const HojaResumen&, const std::string&)> imprimir)
    : QDialog(padre), almacen_(almacen), hoy_(hoy), proteger_(std::move(proteger)),
      imprimir_(std::move(imprimir))
{
    setObjectName(QStringLiteral("dialogo_resumen"));
    setWindowTitle(QStringLiteral("Resumen"));
    resize(760, 640);

    periodo_ = new QComboBox(this);
    periodo_->setObjectName(QStringLiteral("periodo_combobox"));
    // The item data is the Eleccion value that periodo_elegido() and the change handler cast back,
    // so texts and order can change freely.
    periodo_->addItem(QStringLiteral("Hoy"), static_cast<int>(Eleccion::hoy));
    periodo_->addItem(QStringLiteral("Esta semana"), static_cast<int>(Eleccion::semana));
    periodo_->addItem(QStringLiteral("Este mes"), static_cast<int>(Eleccion::mes_actual));
    periodo_->addItem(QStringLiteral("Un mes"), static_cast<int>(Eleccion::mes));
    periodo_->addItem(QStringLiteral("Entre dos fechas"), static_cast<int>(Eleccion::rango));
    const auto crear_fecha = [this](const char* nombre, const QString& formato, QDate fecha) {
        auto* campo = new QDateEdit(fecha, this);
        campo->setObjectName(QString::fromLatin1(nombre));
        campo->setDisplayFormat(formato);
        campo->setCalendarPopup(true);
        return campo;
    };
    // The format hides the day; periodo_elegido() uses the month and year alone.
    mes_ = crear_fecha("mes_resumen", QStringLiteral("MM/yyyy"), QDate(hoy.year(), hoy.month(), 1));
    desde_ =
        crear_fecha("desde_resumen", QString::fromLatin1(formato_fecha), QDate(hoy.year(), hoy.month(), 1));
    hasta_ = crear_fecha("hasta_resumen", QString::fromLatin1(formato_fecha), hoy);

    const auto crear_etiqueta = [this](const char* nombre) {
        auto* etiqueta = new QLabel(this);
        etiqueta->setObjectName(QString::fromLatin1(nombre));
        etiqueta->setTextInteractionFlags(Qt::TextSelectableByMouse);
        return etiqueta;
    };
    titulo_ = crear_etiqueta("titulo_resumen");
    recibidas_ = crear_etiqueta("recibidas_resumen");
    entregadas_ = crear_etiqueta("entregadas_resumen");
    monto_ = crear_etiqueta("monto_resumen");
    cobrado_etiqueta_ = crear_etiqueta("cobrado_resumen");
    for (std::size_t i = 0; i < pendientes.size(); ++i)
        pendientes_[i] = crear_etiqueta(pendientes[i].nombre_objeto);
    // No counts are known yet, so the labels start with a dash.
    mostrar_pendientes(std::nullopt);
    notas_ = crear_etiqueta("notas_resumen");
    notas_->setWordWrap(true);
    en_espera_ = new QListWidget(this);
    en_espera_->setObjectName(QStringLiteral("en_espera_resumen"));
    montos_texto_ = new QListWidget(this);
    montos_texto_->setObjectName(QStringLiteral("montos_texto_resumen"));

    grafico_ = new QChart();
    grafico_->legend()->hide();
    grafico_->setTitle(QStringLiteral("Montos entregados"));
    // The view takes ownership of the chart, which was created without a parent.
    auto* vista = new QChartView(grafico_, this);
    vista->setObjectName(QStringLiteral("grafico_resumen"));
    vista->setMinimumHeight(220);
    // How many labels fit under the bars is known only once the chart is laid out, and changes with it.
    connect(grafico_, &QChart::plotAreaChanged, this, [this] { etiquetar_barras(); });

    boton_imprimir_ = new QPushButton(QStringLiteral("Imprimir"), this);
    boton_imprimir_->setObjectName(QStringLiteral("boton_imprimir_resumen"));
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Close, this);
    // The action role leaves the dialog open when it is pressed, unlike Close.
    botones->addButton(boton_imprimir_, QDialogButtonBox::ActionRole);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);

    auto* eleccion = new QHBoxLayout;
    eleccion->addWidget(new QLabel(QStringLiteral("Período:"), this));
    eleccion->addWidget(periodo_);
    eleccion->addWidget(mes_);
    eleccion->addWidget(desde_);
    eleccion->addWidget(hasta_);
    eleccion->addStretch();
    // After the stretch, so that what was there stays where it was.
    boton_caja_ = new QPushButton(QStringLiteral("Caja…"), this);
    boton_caja_->setObjectName(QStringLiteral("boton_caja_resumen"));
    boton_caja_->setAutoDefault(false);
    // Stays hidden until ofrecer_caja() supplies something to open.
    boton_caja_->setVisible(false);
    eleccion->addWidget(boton_caja_);
    auto* cifras = new QFormLayout;
    cifras->addRow(QStringLiteral("Recibidas:"), recibidas_);
    cifras->addRow(QStringLiteral("Entregadas:"), entregadas_);
    auto* monto_y_cobrado = new QHBoxLayout;
    monto_y_cobrado->addWidget(monto_);
    monto_y_cobrado->addWidget(cobrado_etiqueta_);
    monto_y_cobrado->addStretch();
    cifras->addRow(QStringLiteral("Monto entregado:"), monto_y_cobrado);
    // Now, not of the period: the same counts as the buttons over the list.
    auto* esperan = new QHBoxLayout;
    auto* titulo_esperan = new QLabel(QStringLiteral("Esperan a alguien, en la lista:"), this);
    titulo_esperan->setObjectName(QStringLiteral("esperan_resumen"));
    titulo_esperan->setToolTip(
        QStringLiteral("Las mismas cuentas que los botones sobre la lista; no dependen del período"));
    esperan->addWidget(titulo_esperan);
    for (QLabel* etiqueta : pendientes_)
        esperan->addWidget(etiqueta);
    esperan->addStretch();
    auto* listas = new QHBoxLayout;
    auto* columna_espera = new QVBoxLayout;
    columna_espera->addWidget(new QLabel(QStringLiteral("En espera, por estado:"), this));
    columna_espera->addWidget(en_espera_);
    auto* columna_textos = new QVBoxLayout;
    columna_textos->addWidget(new QLabel(QStringLiteral("Montos guardados como texto (a corregir):"), this));
    columna_textos->addWidget(montos_texto_);
    listas->addLayout(columna_espera);
    listas->addLayout(columna_textos);
    auto* disposicion = new QVBoxLayout(this);
    disposicion->addLayout(eleccion);
    disposicion->addWidget(titulo_);
    disposicion->addLayout(cifras);
    disposicion->addLayout(esperan);
    disposicion->addWidget(notas_);
    disposicion->addLayout(listas, 1);
    disposicion->addWidget(vista, 2);
    disposicion->addWidget(botones);

    // Shows the date fields that belong to the choice before recomputing; the hidden ones keep
    // their dates for when they are chosen again.
    const auto al_cambiar = [this] {
        const auto elegida = static_cast<Eleccion>(periodo_->currentData().toInt());
        mes_->setVisible(elegida == Eleccion::mes);
        desde_->setVisible(elegida == Eleccion::rango);
        hasta_->setVisible(elegida == Eleccion::rango);
        calcular();
    };
    // Matches the first choice, "Hoy". Done by hand because the handler above would also read the
    // store.
    mes_->setVisible(false);
    desde_->setVisible(false);
    hasta_->setVisible(false);
    // Connected after the items and dates are set, so that building the dialog triggers no
    // calculation.
    connect(periodo_, &QComboBox::currentIndexChanged, this, al_cambiar);
    for (QDateEdit* campo : {mes_, desde_, hasta_})
        connect(campo, &QDateEdit::dateChanged, this, [this] { calcular(); });
    connect(boton_imprimir_, &QPushButton::clicked, this, [this] {
        // Without a completed summary there is nothing to print, and the click does nothing.
        if (resumen_)
            imprimir_(hoja(), nombre_archivo());
    });
    connect(boton_caja_, &QPushButton::clicked, this, [this] {
        // Prefers the period of the figures on screen; after a failed reading it falls back to
        // what the widgets say.
        const store::Periodo periodo = resumen_ ? resumen_->periodo : periodo_elegido();
        if (abrir_caja_)
            abrir_caja_(fecha_de(periodo.desde), fecha_de(periodo.hasta));
    });
}

void DialogoResumen::ofrecer_caja(std::function<void(QDate, QDate)> abrir)
{
    abrir_caja_ = std::move(abrir);
    // The button follows the callback, so passing an empty function hides it again.
    boton_caja_->setVisible(static_cast<bool>(abrir_caja_));
}

store::Periodo DialogoResumen::periodo_elegido() const
{
    switch (static_cast<Eleccion>(periodo_->currentData().toInt())) {
    case Eleccion::hoy:
        return store::periodo_dia(dia_de(hoy_));
    case Eleccion::semana:
        return store::periodo_semana(dia_de(hoy_));
    case Eleccion::mes_actual:
        return store::periodo_mes(dia_de(hoy_).year() / dia_de(hoy_).month());
    case Eleccion::mes: {
        const store::Dia mes = dia_de(mes_->date());
        return store::periodo_mes(mes.year() / mes.month());
    }
    // Leaves the switch for the code below, which reads the two date fields.
    case Eleccion::rango:
        break;
    }
    // Dates chosen the wrong way round still mean the days between them.
    const QDate desde = std::min(desde_->date(), hasta_->date());
    const QDate hasta = std::max(desde_->date(), hasta_->date());
    // Both days belong to the period; calcular() relies on this when it moves the end by a day.
    return {dia_de(desde), dia_de(hasta)};
}

// Reads the chosen period and refreshes the dialog. The order of steps makes resumen_ hold a value
// only when the reading and the display both went through.
void DialogoResumen::calcular()
{
    const store::Periodo periodo = periodo_elegido();
    // Dropped before reading, so that if the work below throws there is no stale summary to print
    // and the print button stays disabled.
    resumen_.reset();
    boton_imprimir_->setEnabled(false);
    proteger_([&] {
        store::Resumen resumen;
        store::Caja caja;
        // The lambda fills the two locals by reference, and the lines after it use them, so this
        // call must not return before the lambda has finished.
        espera::esperar(QStringLiteral("Leyendo las órdenes del período…"), [&](std::stop_token parar) {
            resumen = store::resumir(almacen_, periodo);
            // The payments run from the start of the first day up to the start of the day after
            // the last. Adding the day through sys_days carries over month ends, so a period
            // ending on the 31st closes at the start of the 1st.
            almacen_.recorrer_pagos_entre(
                store::inicio_dia(periodo.desde),
                store::inicio_dia(store::Dia(std::chrono::sys_days(periodo.hasta) + std::chrono::days(1))),
                [&](const store::Pago& pago) { caja.agregar(pago); }, parar);
        });
        // Set before mostrar(), which writes it into its label.
        cobrado_ = caja.neto();
        mostrar(resumen);
        // Kept last, once the labels are filled, because hoja() combines this value with the text
        // of the labels.
        resumen_ = resumen;
        boton_imprimir_->setEnabled(true);
    });
}

void DialogoResumen::mostrar_pendientes(const std::optional<std::array<int, 3>>& cuentas)
{
    // Fills the labels by position; without counts a dash stands in place of the number.
    for (std::size_t i = 0; i < pendientes.size(); ++i)
        pendientes_[i]->setText(
            QStringLiteral("%1: %2").arg(QString::fromUtf8(pendientes[i].nombre),
                                         cuentas ? agrupar_miles((*cuentas)[i]) : QStringLiteral("—")));
}

void DialogoResumen::mostrar(const store::Resumen& resumen)
{
    titulo_->setText(QStringLiteral("<b>%1</b>").arg(decir_periodo(resumen.periodo)));
    recibidas_->setText(agrupar_miles(resumen.recibidas));
    entregadas_->setText(agrupar_miles(resumen.entregadas));
    monto_->setText(escribir_monto(resumen.monto_entregadas));
    cobrado_etiqueta_->setText(QStringLiteral("cobrado: ") + texto_pesos(cobrado_));
    // One note to a line; hoja() splits the label's text at the same line break to get them back.
    QStringList notas;
    if (resumen.entregadas_sin_historial > 0)
        notas << contar(resumen.entregadas_sin_historial,
                        QStringLiteral("entregada antes del historial, contada"),
                        QStringLiteral("entregadas antes del historial, contadas")) +
                     QStringLiteral(" por su fecha de recepción");
    if (resumen.fechas_ilegibles > 0)
        notas << contar(resumen.fechas_ilegibles, QStringLiteral("orden con una fecha de recepción ilegible"),
                        QStringLiteral("órdenes con una fecha de recepción ilegible")) +
                     (resumen.fechas_ilegibles == 1 ? QStringLiteral(" no se cuenta")
                                                    : QStringLiteral(" no se cuentan"));
    notas_->setText(notas.join(QLatin1Char('\n')));
    notas_->setVisible(!notas.isEmpty());

    // Cleared first, since this method runs again on the same widgets at each change of period.
    en_espera_->clear();
    for (const store::EnEspera& espera : resumen.en_espera)
        en_espera_->addItem(
            QStringLiteral("%1: %2 · %3")
                .arg(decir_estado(espera.estado),
                     contar(espera.cantidad, QStringLiteral("orden"), QStringLiteral("órdenes")),
                     escribir_monto(espera.monto)));
    // This row is for the screen alone: hoja() goes through resumen.en_espera and so does not
    // print it.
    if (resumen.en_espera.empty())
        en_espera_->addItem(QStringLiteral("Nada en espera"));
    montos_texto_->clear();
    for (const store::MontoEnTexto& monto : resumen.montos_texto)
        montos_texto_->addItem(decir_monto_texto(monto));
    mostrar_barras(resumen);
}

void DialogoResumen::mostrar_barras(const store::Resumen& resumen)
{
    // Also deletes the old series, and with it the bar set, so nothing may hold on to them.
    grafico_->removeAllSeries();
    // Cleared before the axes are deleted: a change in the plot area meanwhile calls
    // etiquetar_barras(), which returns at once when this is null.
    eje_barras_ = nullptr;
    // A removed axis is the caller's again, not the chart's.
    for (QAbstractAxis* eje : grafico_->axes()) {
        grafico_->removeAxis(eje);
        delete eje;
    }
    auto* serie = new QBarSeries(grafico_);
    auto* barras = new QBarSet(QStringLiteral("Entregado"), serie);
    QStringList etiquetas;
    double mayor = 0;
    for (const store::Barra& barra : resumen.barras) {
        const double valor = como_real(barra.monto);
        *barras << valor;
        // An infinite amount must not set the scale, or no finite bar could be seen.
        if (std::isfinite(valor))
            mayor = std::max(mayor, valor);
        etiquetas << etiqueta_eje(barra, resumen.por_mes);
    }
    serie->append(barras);
    // The series has to be in the chart before an axis can be attached to it.
    grafico_->addSeries(serie);

    // A category axis of its own, not QBarCategoryAxis, so that labels may be left out when they crowd.
    auto* eje_x = new QCategoryAxis(grafico_);
    // Puts a label at its own value, under the bar, instead of in the middle of an interval.
    eje_x->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    eje_x->setGridLineVisible(false);
    grafico_->addAxis(eje_x, Qt::AlignBottom);
    serie->attachAxis(eje_x);
    // Bar i stands at i.
    eje_x->setStartValue(-0.5);
    // Half a bar of room on either side: 7 bars span -0.5 to 6.5. With no bars the range is still
    // -0.5 to 0.5, never empty.
    eje_x->setRange(-0.5, std::max<qsizetype>(etiquetas.size(), 1) - 0.5);
    eje_barras_ = eje_x;
    etiquetas_barras_ = etiquetas;
    barras_por_mes_ = resumen.por_mes;
    // A step is at least 1, so 0 matches none and the call below is sure to write the new labels.
    salto_etiquetas_ = 0;
    etiquetar_barras();

    // QValueAxis writes its labels by a printf format or by Qt's locale, and neither writes "$ 1.000": each
    // round amount is a label of its own.
    const EscalaMontos escala = elegir_escala_montos(mayor);
    auto* eje_y = new QCategoryAxis(grafico_);
    eje_y->setLabelsPosition(QCategoryAxis::AxisLabelsPositionOnValue);
    eje_y->setStartValue(0);
    // Label i stands at i times the step, the same product its text was made from.
    for (qsizetype i = 0; i < escala.etiquetas.size(); ++i)
        eje_y->append(escala.etiquetas[i], static_cast<double>(i) * escala.paso);
    grafico_->addAxis(eje_y, Qt::AlignLeft);
    serie->attachAxis(eje_y);
    // The top comes from the rounded scale, not from the tallest bar, so the last label sits on
    // the upper edge.
    eje_y->setRange(0, escala.maximo);
    grafico_->setTitle(resumen.por_mes ? QStringLiteral("Montos entregados por mes")
                                       : QStringLiteral("Montos entregados por día"));
}

// Writes as many labels under the bars as the present width allows. Called when the bars are
// replaced and whenever the plot area changes.
void DialogoResumen::etiquetar_barras()
{
    if (!eje_barras_)
        return;
    const QFontMetricsF medidas(eje_barras_->labelsFont());
    double mas_ancha = 0;
    // The widest label decides for them all, since the chart gives them equal shares.
    for (const QString& etiqueta : etiquetas_barras_)
        mas_ancha = std::max(mas_ancha, medidas.horizontalAdvance(etiqueta));
    // The chart pads each label by 4 px a side; 2 px more for rounding.
    const int salto = elegir_salto_etiquetas(static_cast<int>(etiquetas_barras_.size()),
                                             grafico_->plotArea().width(), mas_ancha + 10, barras_por_mes_);
    // Resizing often leaves the step as it was, and the labels then need no rewriting.
    if (salto == salto_etiquetas_)
        return;
    // Stored before the axis is touched: new labels can change the plot area and call this method
    // again, and that call then stops at the check above if the step is the same.
    salto_etiquetas_ = salto;
    for (const QString& etiqueta : eje_barras_->categoriesLabels())
        eje_barras_->remove(etiqueta);
    // Bars keep their own position when labels are left out: with 31 bars and a step of 2 the
    // labels stand at 0, 2 and so on to 30.
    for (qsizetype i = 0; i < etiquetas_barras_.size(); i += salto)
        eje_barras_->append(etiquetas_barras_[i], static_cast<double>(i));
}

// Gathers what goes on paper. Figures, notes and pending counts are copied from the labels, while
// the lists and bars are written again from resumen_ with the same helper functions the screen
// uses.
HojaResumen DialogoResumen::hoja() const
{
    HojaResumen hoja;
    if (!resumen_)
        return hoja;
    const store::Resumen& resumen = *resumen_;
    hoja.titulo = decir_periodo(resumen.periodo).toStdString();
    // monto_ and cobrado_etiqueta_ are two labels on screen and become one line here.
    hoja.cifras = {{"Recibidas:", recibidas_->text().toStdString()},
                   {"Entregadas:", entregadas_->text().toStdString()},
                   {"Monto entregado:",
                    (monto_->text() + QStringLiteral(" · ") + cobrado_etiqueta_->text()).toStdString()}};
    // Checked first because splitting empty text gives one empty piece, which would print as a
    // blank note.
    if (!notas_->text().isEmpty())
        for (const QString& nota : notas_->text().split(QLatin1Char('\n')))
            hoja.notas.push_back(nota.toStdString());
    for (const store::EnEspera& espera : resumen.en_espera)
        hoja.en_espera.emplace_back(
            decir_estado(espera.estado).toStdString(),
            (contar(espera.cantidad, QStringLiteral("orden"), QStringLiteral("órdenes")) +
             QStringLiteral(" · ") + escribir_monto(espera.monto))
                .toStdString());
    for (const store::MontoEnTexto& monto : resumen.montos_texto)
        hoja.montos_texto.push_back(decir_monto_texto(monto).toStdString());
    for (const QLabel* etiqueta : pendientes_)
        hoja.pendientes.push_back(etiqueta->text().toStdString());
    // Uses the longer label, with day and month or month and year, instead of the axis's short
    // one. The number gives the bar its length and the text its written amount.
    for (const store::Barra& barra : resumen.barras)
        hoja.barras.push_back({etiqueta_barra(barra, resumen.por_mes).toStdString(), como_real(barra.monto),
                               escribir_monto(barra.monto).toStdString()});
    return hoja;
}

std::string DialogoResumen::nombre_archivo() const
{
    // The same choice of period as the button for the till: the summary's own if there is one,
    // otherwise the widgets'.
    const store::Periodo periodo = resumen_ ? resumen_->periodo : periodo_elegido();
    return nombre_archivo_resumen(fecha_de(periodo.desde).toString(Qt::ISODate).toStdString(),
                                  fecha_de(periodo.hasta).toString(Qt::ISODate).toStdString());
}
