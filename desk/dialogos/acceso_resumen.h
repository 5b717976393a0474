#pragma once

#include "store/ajuste.h"

#include <QDate>

#include <string>

class Mesa;
class QWidget;
struct HojaResumen;

// "Resumen…" (Ctrl+R, and in the list's own menu): the owner's figures of a period, in a window of its
// own, printed as a one-page PDF.
class AccesoResumen {
public:
    AccesoResumen(QWidget* ventana, Mesa& mesa, const store::Ajuste& ajuste, QDate fecha_actual);

    void abrir_resumen();

private:
    void imprimir_resumen(const HojaResumen& hoja, const std::string& archivo);

    QWidget* ventana_;
    Mesa& mesa_;
    const store::Ajuste& ajuste_;
    QDate fecha_actual_;
};
