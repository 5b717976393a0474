#pragma once

#include "store/ajuste.h"

#include <QDate>

#include <functional>
#include <string>

class Mesa;
class QWidget;
struct HojaResumen;

// "Resumen…" (Ctrl+R, and in the list's own menu): the owner's figures of a period, in a window of its
// own, printed as a one-page PDF.
class AccesoResumen {
public:
    // `abrir_caja` opens the day's cash on the days the summary shows.
    AccesoResumen(QWidget* ventana, Mesa& mesa, const store::Ajuste& ajuste, QDate fecha_actual,
                  std::function<void(QDate desde, QDate hasta)> abrir_caja);

    void abrir_resumen();

private:
    void imprimir_resumen(const HojaResumen& hoja, const std::string& archivo);

    QWidget* ventana_;
    Mesa& mesa_;
    const store::Ajuste& ajuste_;
    QDate fecha_actual_;
    std::function<void(QDate, QDate)> abrir_caja_;
};
