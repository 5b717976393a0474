/*
 * Keeps a label with the balance of the form's order. Requests are gathered into one deferred
 * read, which takes the order and its payments from the store, computes the balance and shows the
 * label, or hides it when there is no order. The label is positioned by hand, so an event filter
 * on the two frames places it again whenever either moves or is resized.
 */
#include "desk/orden/saldo_orden.h"

#include "desk/apoyo/espera.h"
#include "desk/orden/miles.h"
#include "desk/ventana/marcos_ventana.h"
#include "desk/ventana/mesa.h"

#include <QEvent>
#include <QFrame>
#include <QLabel>
#include <QLayout>
#include <QTimer>

QString texto_saldo(const store::Saldo& saldo)
{
    if (!saldo.saldo)
        return QStringLiteral("Saldo: —");
    return QStringLiteral("Pagado %1 · Saldo %2").arg(texto_pesos(saldo.pagado()), texto_pesos(*saldo.saldo));
}

void mostrar_saldo(QLabel* etiqueta, const store::Saldo& saldo)
{
    etiqueta->setText(texto_saldo(saldo));
    const QString por_que = QString::fromStdString(saldo.sin_saldo);
    // Set on each call, so a reason left by an earlier balance is replaced.
    etiqueta->setToolTip(por_que);
    etiqueta->setAccessibleDescription(por_que);
}

SaldoOrden::SaldoOrden(Mesa& mesa, const MarcosVentana& marcos)
    : QObject(marcos.principal), mesa_(mesa), derecha_(marcos.campos_derecha),
      etiqueta_(new QLabel(marcos.principal))
{
    etiqueta_->setObjectName(QStringLiteral("saldo_orden"));
    etiqueta_->setTextFormat(Qt::PlainText);
    etiqueta_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    etiqueta_->setFixedHeight(20);
    etiqueta_->hide();
    marcos.principal->installEventFilter(this);
    derecha_->installEventFilter(this);
    colocar();
}

void SaldoOrden::pedir_lectura()
{
    // Several requests before the timer fires end in a single read.
    if (pedida_)
        return;
    pedida_ = true;
    // After the action that asked for it, and never inside another wait on the store.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the retry below, which would otherwise return at once and lose the read.
        pedida_ = false;
        if (espera::en_curso()) {
            pedir_lectura();
            return;
        }
        leer();
    });
}

void SaldoOrden::seguir_formulario()
{
    if (mesa_.orden_del_formulario() != mostrada_)
        pedir_lectura();
}

void SaldoOrden::leer()
{
    const std::optional<std::int64_t> id = mesa_.orden_del_formulario();
    // Noted before reading, so an order the store does not find is not asked for again at every
    // change of the form.
    mostrada_ = id;
    if (!id) {
        etiqueta_->clear();
        etiqueta_->hide();
        return;
    }
    std::optional<store::Registro> registro;
    std::vector<store::Pago> pagos;
    espera::esperar(QStringLiteral("Leyendo los pagos de la orden #%1…").arg(*id), [&](std::stop_token) {
        registro = mesa_.almacen().leer(*id);
        if (registro)
            pagos = mesa_.almacen().pagos(*id);
    });
    if (!registro) {
        etiqueta_->clear();
        etiqueta_->hide();
        return;
    }
    mostrar_saldo(etiqueta_, store::calcular_saldo(registro->monto, pagos));
    // The width depends on the new text, so the label is placed after it is set and before it is
    // shown.
    colocar();
    etiqueta_->show();
}

bool SaldoOrden::eventFilter(QObject*, QEvent* evento)
{
    if (evento->type() == QEvent::Resize || evento->type() == QEvent::Move)
        colocar();
    return false;
}

void SaldoOrden::colocar()
{
    // On the tabs' row, its right edge where the right column's fields end.
    const QRect derecha = derecha_->geometry();
    const int margen = derecha_->layout() ? derecha_->layout()->contentsMargins().right() : 0;
    etiqueta_->adjustSize();
    const int ancho = etiqueta_->sizeHint().width();
    // QRect::right() is the last pixel inside, hence the + 1: with right 699, margin 9 and width
    // 150, the label starts at 541 and ends on pixel 690. The top is kept from going negative.
    etiqueta_->setGeometry(derecha.right() - margen - ancho + 1, std::max(0, derecha.top() - 20 + margen - 3),
                           ancho, 20);
}
