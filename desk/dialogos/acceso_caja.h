#pragma once

#include "store/ajuste.h"

#include <QDate>

#include <string>

class Mesa;
class QWidget;
struct CierreCaja;

// "Caja…" (Ctrl+J, in the list's own menu, and from the Resumen): the day's cash in a window of its own,
// its closing printed as a one-page PDF.
class AccesoCaja {
public:
    AccesoCaja(QWidget* ventana, Mesa& mesa, const store::Ajuste& ajuste, QDate fecha_actual);

    // Shows the days from `desde` to `hasta`, inside the window's guard.
    void abrir_caja(QDate desde, QDate hasta);

private:
    void mostrar_caja(QDate desde, QDate hasta);
    void imprimir_cierre(const CierreCaja& cierre, const std::string& archivo);

    QWidget* ventana_;
    Mesa& mesa_;
    const store::Ajuste& ajuste_;
    QDate fecha_actual_;
};
