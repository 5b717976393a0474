#pragma once

#include "document/caja.h"
#include "store/almacen.h"
#include "store/caja.h"

#include <QDate>
#include <QDialog>

#include <functional>
#include <optional>
#include <string>

class QComboBox;
class QDateEdit;
class QLabel;
class QListWidget;
class QPushButton;

// "Caja": the money taken on a day or between two dates, by kind, by method and by person, and what the
// drawer should hold in cash. The payments are read with a wait in sight that the clerk may cancel, and
// every reading goes through `proteger` (the window's guard); "Imprimir cierre" asks `imprimir` for the
// closing of what is shown.
class DialogoCaja : public QDialog {
    // So that the window finds it by its own type: without it, any dialog would pass for it.
    Q_OBJECT

public:
    DialogoCaja(QWidget* padre, store::Almacen& almacen, QDate hoy,
                std::function<void(const std::function<void()>&)> proteger,
                std::function<void(const CierreCaja&, const std::string& archivo)> imprimir);

    // Shows the days from `desde` to `hasta` (one day when they are the same), read afresh.
    void elegir(QDate desde, QDate hasta);
    void calcular();
    // What is shown, as the closing prints it, and the name it is published under.
    CierreCaja cierre() const;
    std::string nombre_archivo() const;

private:
    std::pair<QDate, QDate> dias_elegidos() const;
    void mostrar(const store::Caja& caja);

    store::Almacen& almacen_;
    std::function<void(const std::function<void()>&)> proteger_;
    std::function<void(const CierreCaja&, const std::string&)> imprimir_;
    std::optional<store::Caja> caja_;
    std::pair<QDate, QDate> leidos_;
    bool eligiendo_ = false;

    QComboBox* periodo_;
    QDateEdit* desde_;
    QDateEdit* hasta_;
    QLabel* titulo_;
    QLabel* sin_cobros_;
    QLabel* cantidad_;
    QLabel* senas_;
    QLabel* pagos_;
    QLabel* devoluciones_;
    QLabel* neto_;
    QListWidget* metodos_;
    QListWidget* personas_;
    QLabel* efectivo_;
    QPushButton* boton_imprimir_;
};
