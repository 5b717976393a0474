#pragma once

#include "store/ajuste.h"

#include <QDate>
#include <QObject>

#include <thread>

class Mesa;
class QFrame;
class QWidget;

// "Copias de seguridad" (⛁, Ctrl+Mayús+C), and the day's copy of the database file, made on a thread
// of its own a few seconds after the window is up. That thread first clears what a kill left at an
// earlier run: partial copies, and hidden temporaries of printed orders and exports.
class AccesoCopias : public QObject {
    Q_OBJECT
public:
    // The button goes under the workshop's, in `marco`'s right edge, outside its layout.
    AccesoCopias(QWidget* ventana, QFrame* marco, Mesa& mesa, const store::Ajuste& ajuste,
                 QDate fecha_actual);

    void abrir_copias();
    // Begins the day's copy; a copy being written when this goes stops between two chunks, its part file
    // removed.
    void comenzar_copia_diaria();

signals:
    // A copy took the orders' place: the window shows them afresh.
    void restaurada();

private:
    QWidget* ventana_;
    Mesa& mesa_;
    const store::Ajuste& ajuste_;
    QDate fecha_actual_;
    std::jthread copia_diaria_;
};
