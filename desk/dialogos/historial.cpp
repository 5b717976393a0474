/*
 * Turns what the store recorded about an order into lines of Spanish text, and shows them in a
 * dialog beside the list of deleted orders. The describing functions touch no widgets: each takes
 * a record and today's date, and the lines of its changes, notes and payments all end in the same
 * time and workplace. The dialog reads three lists for the chosen order, has them merged newest
 * first, and then reads the deleted orders again. Recovering one goes through the callback given
 * at construction, and its answer decides how much is refreshed.
 */
#include "desk/dialogos/historial.h"

#include "desk/apoyo/espera.h"
#include "desk/orden/miles.h"

#include "store/columnas.h"
#include "store/numeros.h"

#include <QDateTime>
#include <QDialogButtonBox>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// The field's name as the clerk says it.
QString nombre_campo(int posicion)
{
    // This one is named here and does not take its heading from the table. Any other position
    // indexes store::columnas unchecked, so it must be a valid column.
    if (posicion == store::Reparacion)
        return QStringLiteral("Reparación");
    return QString::fromUtf8(store::columnas[static_cast<std::size_t>(posicion)].encabezado);
}

QString valor_campo(const store::Registro& registro, int posicion)
{
    // The amount is turned into text from its stored value, the rest through the column. An empty
    // text gets a visible mark, so that neither side of the arrow is blank.
    const QString texto =
        QString::fromStdString(posicion == store::Monto ? store::texto_valor(registro.monto)
                                                        : store::texto_columna(registro, posicion));
    return texto.isEmpty() ? QStringLiteral("(vacío)") : texto;
}

QString cuando(store::Hora hora, QDate hoy)
{
    // The count is taken as milliseconds since the epoch. It becomes local time before the dates
    // are compared, as near midnight the UTC day can differ from the clerk's. With today at 5
    // March 2024, 14:32 that day gives "14:32" and the same hour a day earlier "04/03/2024 14:32".
    const QDateTime local = QDateTime::fromMSecsSinceEpoch(hora.time_since_epoch().count()).toLocalTime();
    return local.date() == hoy ? local.toString(QStringLiteral("HH:mm"))
                               : local.toString(QStringLiteral("dd/MM/yyyy HH:mm"));
}

// Who and when, as every line of the history ends.
QString pie_de(store::Hora hora, const std::string& puesto, QDate hoy)
{
    return QStringLiteral(" · ") + cuando(hora, hoy) + QStringLiteral(" · ") + QString::fromStdString(puesto);
}

QString etiqueta_detalle(const std::string& campo)
{
    // A key missing from the table is shown as it was stored.
    for (const store::CampoDetalle& detalle : store::campos_detalle)
        if (campo == detalle.clave)
            return QString::fromUtf8(detalle.etiqueta);
    return QString::fromStdString(campo);
}

QString valor_detalle(const std::string& valor)
{
    return valor.empty() ? QStringLiteral("(vacío)") : QString::fromStdString(valor);
}

QString cliente_y_producto(const store::Registro& registro)
{
    return QString::fromStdString(registro.nombre) + QStringLiteral(" · ") +
           QString::fromStdString(registro.producto);
}

} // namespace

QStringList describir_cambio(const store::Cambio& cambio, QDate hoy)
{
    const QString pie = pie_de(cambio.hora, cambio.puesto, hoy);
    switch (cambio.accion) {
    case store::Accion::insertar:
        return {QStringLiteral("Orden creada") + pie};
    case store::Accion::eliminar:
        return {QStringLiteral("Orden eliminada") + pie};
    case store::Accion::restaurar:
        return {QStringLiteral("Orden recuperada") + pie};
    // Only an update goes on to the comparison below, which dereferences both antes and despues,
    // so an update must carry both. The other actions return one line without touching them.
    case store::Accion::actualizar:
        break;
    }
    QStringList lineas;
    for (const int posicion : store::orden_valores) {
        const QString antes = valor_campo(*cambio.antes, posicion);
        const QString despues = valor_campo(*cambio.despues, posicion);
        // The amount compares as stored: 150 and "150" are not the same.
        const bool igual =
            posicion == store::Monto ? cambio.antes->monto == cambio.despues->monto : antes == despues;
        if (!igual)
            lineas << nombre_campo(posicion) + QStringLiteral(": ") + antes + QStringLiteral(" → ") +
                          despues + pie;
    }
    // An update that altered none of the compared columns still gives one line, so the result is
    // never empty.
    if (lineas.isEmpty())
        lineas << QStringLiteral("Guardada sin cambios") + pie;
    return lineas;
}

QString describir_nota(const store::NotaDetalle& nota, QDate hoy)
{
    const QString pie = pie_de(nota.hora, nota.puesto, hoy);
    if (nota.campo == "aviso")
        return (nota.despues.empty() ? QStringLiteral("Aviso")
                                     : QStringLiteral("Aviso por ") + QString::fromStdString(nota.despues)) +
               pie;
    // Only the store's own words are shown: whatever else came, the code's value is never.
    if (nota.campo == "codigo") {
        // The match is exact: any other text, an empty one included, reads "cambiado", and
        // nota.antes is not used at all.
        const bool borrado = nota.despues == "borrado" || nota.despues == "borrado al entregar";
        return etiqueta_detalle(nota.campo) + QStringLiteral(": ") +
               (borrado ? QString::fromStdString(nota.despues) : QStringLiteral("cambiado")) + pie;
    }
    return etiqueta_detalle(nota.campo) + QStringLiteral(": ") + valor_detalle(nota.antes) +
           QStringLiteral(" → ") + valor_detalle(nota.despues) + pie;
}

QString describir_pago(const store::Pago& pago, QDate hoy)
{
    QString texto = QString::fromUtf8(store::nombre_tipo_pago(pago.tipo));
    // A refund whose devuelve is 0 names no payment; with 7 it reads "del pago 7".
    if (pago.tipo == store::TipoPago::devolucion && pago.devuelve > 0)
        texto += QStringLiteral(" del pago %1").arg(pago.devuelve);
    texto += QStringLiteral(" · ") + texto_pesos(pago.centavos) + QStringLiteral(" · ") +
             QString::fromStdString(pago.metodo);
    // The person and the note are left out together with their separator when empty.
    if (!pago.atendio.empty())
        texto += QStringLiteral(" · ") + QString::fromStdString(pago.atendio);
    if (!pago.nota.empty())
        texto += QStringLiteral(" · «%1»").arg(QString::fromStdString(pago.nota));
    return texto + pie_de(pago.hora, pago.puesto, hoy);
}

QStringList describir_historial(const std::vector<store::Cambio>& cambios,
                                const std::vector<store::NotaDetalle>& notas, QDate hoy)
{
    // With no payments the merge below only chooses between changes and notes.
    return describir_historial(cambios, notas, {}, hoy);
}

QStringList describir_historial(const std::vector<store::Cambio>& cambios,
                                const std::vector<store::NotaDetalle>& notas,
                                const std::vector<store::Pago>& pagos, QDate hoy)
{
    QStringList lineas;
    // Payments come oldest first, so they are walked backwards to match the other two lists.
    auto pago = pagos.rbegin();
    const auto antes_el_pago = [&](store::Hora hora) { return pago != pagos.rend() && pago->hora >= hora; };
    auto cambio = cambios.begin();
    auto nota = notas.begin();
    // Each turn takes one record from the list whose head is newest. If a payment, a note and a
    // change all have the time 10:00, they come out in that order, because both comparisons use
    // >=. An update may add several lines, which stay together.
    while (cambio != cambios.end() || nota != notas.end() || pago != pagos.rend()) {
        const bool sin_otros = cambio == cambios.end() && nota == notas.end();
        // A finished list counts as the earliest possible time, so it never holds a payment back.
        // Once this branch is passed, a note or a change is left, which lets the last else
        // dereference cambio.
        if (sin_otros || (antes_el_pago(cambio != cambios.end() ? cambio->hora : store::Hora::min()) &&
                          antes_el_pago(nota != notas.end() ? nota->hora : store::Hora::min())))
            lineas << describir_pago(*pago++, hoy);
        else if (nota != notas.end() && (cambio == cambios.end() || nota->hora >= cambio->hora))
            lineas << describir_nota(*nota++, hoy);
        else
            lineas << describir_cambio(*cambio++, hoy);
    }
    return lineas;
}

// The store is kept by reference and must outlive the dialog. Nothing is read here: both lists
// stay empty until mostrar_orden is called.
DialogoHistorial::DialogoHistorial(QWidget* padre, store::Almacen& almacen,
                                   std::function<bool(std::int64_t)> recuperar, QDate hoy)
    : QDialog(padre), almacen_(almacen), recuperar_(std::move(recuperar)), hoy_(hoy)
{
    setObjectName(QStringLiteral("dialogo_historial"));
    setWindowTitle(QStringLiteral("Historial"));
    // Closing deletes the dialog, so it must be created with new, and a plain pointer kept to it
    // dangles afterwards.
    setAttribute(Qt::WA_DeleteOnClose);
    resize(640, 480);
    auto* pila = new QVBoxLayout(this);
    titulo_ = new QLabel(this);
    titulo_->setObjectName(QStringLiteral("historial_titulo"));
    cambios_ = new QListWidget(this);
    cambios_->setObjectName(QStringLiteral("historial_lista"));
    auto* titulo_eliminadas = new QLabel(QStringLiteral("Órdenes eliminadas:"), this);
    eliminadas_ = new QListWidget(this);
    eliminadas_->setObjectName(QStringLiteral("eliminadas_lista"));
    titulo_eliminadas->setBuddy(eliminadas_);
    auto* botones = new QDialogButtonBox(this);
    // The action role leaves the dialog open after a click, while the reject role of the other
    // button closes it through the rejected signal.
    boton_recuperar_ = botones->addButton(QStringLiteral("Recuperar"), QDialogButtonBox::ActionRole);
    boton_recuperar_->setObjectName(QStringLiteral("boton_recuperar"));
    QPushButton* cerrar = botones->addButton(QStringLiteral("Cerrar"), QDialogButtonBox::RejectRole);
    cerrar->setObjectName(QStringLiteral("boton_cerrar_historial"));
    pila->addWidget(titulo_);
    pila->addWidget(cambios_, 2);
    pila->addWidget(titulo_eliminadas);
    pila->addWidget(eliminadas_, 1);
    pila->addWidget(botones);
    connect(botones, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(boton_recuperar_, &QPushButton::clicked, this, [this] { recuperar_elegida(); });
    connect(eliminadas_, &QListWidget::itemActivated, this, [this] { recuperar_elegida(); });
    // The row is -1 when nothing is selected, as after the list is cleared.
    connect(eliminadas_, &QListWidget::currentRowChanged, this,
            [this](int fila) { boton_recuperar_->setEnabled(fila >= 0); });
}

void DialogoHistorial::mostrar_orden(std::optional<std::int64_t> id)
{
    id_ = id;
    cambios_->clear();
    if (!id) {
        titulo_->setText(QStringLiteral("Elija una orden de la lista para ver sus cambios."));
    } else {
        titulo_->setText(QStringLiteral("Cambios de la orden #%1, los más recientes primero:").arg(*id));
        std::vector<store::Cambio> cambios;
        std::vector<store::NotaDetalle> notas;
        std::vector<store::Pago> pagos;
        // The work only fills these local lists, captured by reference; the widgets are touched
        // once esperar has returned.
        espera::esperar(QStringLiteral("Leyendo el historial de la orden #%1…").arg(*id),
                        [&](std::stop_token) {
                            cambios = almacen_.historial(*id);
                            notas = almacen_.historial_detalles(*id);
                            pagos = almacen_.pagos(*id);
                        });
        cambios_->addItems(describir_historial(cambios, notas, pagos, hoy_));
        if (cambios_->count() == 0)
            cambios_->addItem(QStringLiteral("Sin cambios registrados."));
    }
    // Done with or without a chosen order, so the deleted list is renewed on each call.
    leer_eliminadas();
}

void DialogoHistorial::leer_eliminadas()
{
    eliminadas_->clear();
    std::vector<store::Cambio> eliminadas;
    espera::esperar(QStringLiteral("Leyendo las órdenes eliminadas…"),
                    [&](std::stop_token) { eliminadas = almacen_.eliminadas(); });
    for (const store::Cambio& cambio : eliminadas) {
        // The name and product come from the state before the deletion, so each entry must carry
        // antes.
        auto* fila =
            new QListWidgetItem(QStringLiteral("#%1 · ").arg(cambio.id) + cliente_y_producto(*cambio.antes) +
                                    QStringLiteral(" · eliminada ") + cuando(cambio.hora, hoy_) +
                                    QStringLiteral(" · ") + QString::fromStdString(cambio.puesto),
                                eliminadas_);
        // The id travels with the row, so recovering does not depend on the visible text.
        fila->setData(Qt::UserRole, QVariant::fromValue<qlonglong>(cambio.id));
    }
    if (eliminadas_->count() > 0)
        eliminadas_->setCurrentRow(0);
    // Set by hand because a list that was empty and stays empty signals no row change, and the
    // button would remain enabled as it was created.
    boton_recuperar_->setEnabled(eliminadas_->currentRow() >= 0);
}

void DialogoHistorial::recuperar_elegida()
{
    const QListWidgetItem* fila = eliminadas_->currentItem();
    if (!fila)
        return;
    // The id is copied out first, as either refresh below clears the list and deletes the item.
    const std::int64_t id = fila->data(Qt::UserRole).toLongLong();
    // On success the upper list moves to the recovered order and the deleted ones are read again
    // with it. On failure the history shown stays and only the deleted orders are reread.
    if (recuperar_(id))
        mostrar_orden(id);
    else
        leer_eliminadas();
}
