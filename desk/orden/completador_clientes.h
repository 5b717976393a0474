#pragma once

#include "store/almacen.h"

#include <QObject>

#include <vector>

class QCompleter;
class QLineEdit;
class QStandardItemModel;
class QTimer;

// Offers, under a field where a client's name or phone is typed, the clients of earlier orders with their
// phone ("Ana Pérez · 11 2233-4455"), asked of the store aside once typing pauses; choosing one puts its
// name in the field and tells who was chosen, so that the phone goes where it belongs.
class CompletadorClientes : public QObject {
    Q_OBJECT
public:
    // `completa` is what the field takes from the client chosen: its name, or its phone.
    enum class Completa { nombre, telefono };
    CompletadorClientes(QLineEdit* campo, store::Almacen& almacen, Completa completa);

    // The clients offered now, in the order shown.
    const std::vector<store::ClienteConocido>& ofrecidos() const { return ofrecidos_; }

signals:
    void elegido(const store::ClienteConocido& cliente);

private:
    void preguntar();
    void ofrecer(std::vector<store::ClienteConocido> clientes);

    QLineEdit* campo_;
    store::Almacen& almacen_;
    Completa completa_;
    QCompleter* completador_ = nullptr;
    QStandardItemModel* modelo_ = nullptr;
    QTimer* pausa_ = nullptr;
    std::vector<store::ClienteConocido> ofrecidos_;
    QString preguntado_;  // the text the last question was for
    unsigned vuelta_ = 0; // tells the last question's answer from an older one still on its way
};
