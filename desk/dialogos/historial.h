#pragma once

#include "store/almacen.h"
#include "store/detalles.h"
#include "store/historial.h"
#include "store/pagos.h"

#include <QDate>
#include <QDialog>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class QLabel;
class QListWidget;
class QPushButton;

// A change of an order in plain Spanish, one line per changed field ("Estado: POR REVISAR →
// REPARADO · 14:32 · caja-1"), the time local, with its date when it is not `hoy`.
QStringList describir_cambio(const store::Cambio& cambio, QDate hoy);
// A change of the order's details in the same words ("Correo: (vacío) → ana@ejemplo.com · 14:32 ·
// caja-1"); the unlock code's says only "cambiado", "borrado" or "borrado al entregar", a notice
// "Aviso por WhatsApp · REPARADO".
QString describir_nota(const store::NotaDetalle& nota, QDate hoy);
// The order's changes and its details', each newest first, as one list newest first; of a change and
// a note made at the same time, the note goes first, as the details are written after the order.
QStringList describir_historial(const std::vector<store::Cambio>& cambios,
                                const std::vector<store::NotaDetalle>& notas, QDate hoy);
// A payment as the history shows it ("Seña · $ 10.000,00 · Efectivo · Laura · 14:32 · caja-1"); a refund
// names the payment it undoes, and a note follows in quotes.
QString describir_pago(const store::Pago& pago, QDate hoy);
// The same, with the order's payments (as the store gives them, oldest first) among them by time; of a
// payment and a change made at the same time, the payment goes first.
QStringList describir_historial(const std::vector<store::Cambio>& cambios,
                                const std::vector<store::NotaDetalle>& notas,
                                const std::vector<store::Pago>& pagos, QDate hoy);

// The chosen order's changes, newest first, and the deleted orders, each of which "Recuperar" brings
// back through `recuperar` (the window's guarded action, which says how it went).
class DialogoHistorial : public QDialog {
    // So that the window finds it by its own type: without it, any dialog would pass for it.
    Q_OBJECT

public:
    DialogoHistorial(QWidget* padre, store::Almacen& almacen, std::function<bool(std::int64_t)> recuperar,
                     QDate hoy);

    // Shows the history of this order, or asks for one; and the deleted orders as they are now.
    void mostrar_orden(std::optional<std::int64_t> id);

private:
    void leer_eliminadas();
    void recuperar_elegida();

    store::Almacen& almacen_;
    std::function<bool(std::int64_t)> recuperar_;
    QDate hoy_;
    std::optional<std::int64_t> id_;
    QLabel* titulo_;
    QListWidget* cambios_;
    QListWidget* eliminadas_;
    QPushButton* boton_recuperar_;
};
