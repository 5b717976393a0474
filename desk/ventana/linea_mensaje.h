#pragma once

#include <QString>

class QFrame;
class QLabel;
class QWidget;

// The line under the list: at its start, what "Guardar" will do with the form as it is (the state);
// beside it, what the last action did, or what it could not do and why (the message).
class LineaMensaje {
public:
    enum class Aviso { error, nota };

    // Made in `padre`; the window places `marco()`.
    explicit LineaMensaje(QWidget* padre);

    QFrame* marco() const { return marco_; }
    void mostrar(const QString& texto, Aviso aviso);
    void limpiar();
    QString texto() const;
    void poner_estado(const QString& texto);

private:
    QFrame* marco_;
    QLabel* estado_;
    QLabel* mensaje_;
};
