#pragma once

#include "store/pagos.h"
#include "store/registro.h"

#include <QDialog>

#include <functional>
#include <optional>
#include <vector>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;

// "Cobrar": the order, its price, each payment so far (date, kind, method, amount, who) and the balance;
// below, the payment to take: its amount typed the local way, with what was understood said as it is
// typed; its kind (a refund chooses the payment it undoes); its method; a note. "Cobrar" hands it to
// `registrar`: a refusal is said here, the typing kept; anything else closes the dialog.
class DialogoCobro : public QDialog {
public:
    using Registrar = std::function<store::Aceptacion(const store::PagoNuevo&)>;

    DialogoCobro(const store::Registro& orden, const std::vector<store::Pago>& pagos, const QString& atiende,
                 Registrar registrar, QWidget* padre);

    // The payment the fields give; none, with why, while the amount is no amount.
    std::optional<store::PagoNuevo> pago(QString* motivo = nullptr) const;
    void accept() override;

private:
    void crear_cuenta(const store::Registro& orden, const std::vector<store::Pago>& pagos);
    void crear_campos(const std::vector<store::Pago>& pagos);
    void entender_monto();
    void mostrar_aviso(const QString& texto);

    QString atiende_;
    Registrar registrar_;
    QLineEdit* monto_ = nullptr;
    QLabel* entendido_ = nullptr;
    QComboBox* tipo_ = nullptr;
    QComboBox* devuelve_ = nullptr;
    QComboBox* metodo_ = nullptr;
    QLineEdit* nota_ = nullptr;
    QLabel* aviso_ = nullptr;
};

// What the counter reads of an amount typed: "Se entiende: $ 15.000,50", or why it is none.
QString decir_importe(const QString& escrito);
