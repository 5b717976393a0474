#pragma once

#include "store/caja.h"

#include <QObject>

#include <cstdint>
#include <optional>

class Mesa;
class QLabel;
struct MarcosVentana;

// "Pagado $ 10.000,00 · Saldo $ 35.000,00"; "Saldo: —" when the order's `Monto` gives no price.
QString texto_saldo(const store::Saldo& saldo);
// Shows the balance in `etiqueta`, with why there is none as its tooltip and accessible description.
void mostrar_saldo(QLabel* etiqueta, const store::Saldo& saldo);

// The balance of the order the form shows, beside the form, above its right column on the row of the
// "Orden" and "Cliente y equipo" tabs, out of every layout so that nothing moves for it. Read from the
// store when an order is chosen, saved or paid; nothing for a new order.
class SaldoOrden : public QObject {
public:
    SaldoOrden(Mesa& mesa, const MarcosVentana& marcos);

    // Reads the balance of the form's order again, once the window is free to wait on the store.
    void pedir_lectura();
    // The form changed: another order's balance is read, a new order's is none; typing reads nothing.
    void seguir_formulario();
    // Reads it now.
    void leer();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void colocar();

    Mesa& mesa_;
    QWidget* derecha_;
    QLabel* etiqueta_;
    std::optional<std::int64_t> mostrada_;
    bool pedida_ = false;
};
