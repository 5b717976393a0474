#pragma once

#include "store/ajuste.h"

#include <QString>

class Mesa;
class QMenu;
class QToolButton;

// "Atiende: Laura", at the end of the message line: who is at this desk's counter, chosen among the names
// of ⚙ "Datos del taller" › "Mostrador" with a click or Ctrl+Mayús+T, and kept in this desk's taller.ini.
// A record of who took each payment, not an access control.
class Atiende {
public:
    Atiende(Mesa& mesa, const store::Ajuste& ajuste);

    // Who attends now; empty when nobody was chosen.
    QString nombre() const { return nombre_; }
    // Chooses who attends and keeps it for this desk; said on the message line when it cannot be kept.
    void elegir(const QString& nombre);

private:
    // The names offered, read afresh from the file: ⚙ may have changed them.
    void preparar_menu();
    void mostrar();

    Mesa& mesa_;
    const store::Ajuste& ajuste_;
    QString nombre_;
    QToolButton* boton_;
    QMenu* menu_;
};
