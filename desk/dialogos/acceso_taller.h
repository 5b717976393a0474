#pragma once

#include "document/taller.h"
#include "store/ajuste.h"

#include <QDate>

#include <functional>
#include <optional>
#include <string>
#include <vector>

class Impresoras;
class DialogoTaller;
class Mesa;
class QDialog;
class QFrame;
class QWidget;

namespace store {
class Almacen;
struct TallerServidor;
} // namespace store

// "Datos del taller" (⚙, Ctrl+,): the workshop's name, lines and conditions, and below them the
// database this desk works on. A damaged file is said the moment the window opens.
class AccesoTaller {
public:
    // The button goes in the top right corner of `marco`, outside its layout.
    AccesoTaller(QWidget* ventana, QFrame* marco, Mesa& mesa, Impresoras& impresoras,
                 const store::Ajuste& ajuste, QDate fecha_actual);

    void abrir_datos_taller();

private:
    // The printers' page: the system's queues listed aside, the test pages sent by `impresoras_`.
    void preparar_impresoras(DialogoTaller& dialogo);
    // The "Base de datos" part, below the workshop's details, saved with them.
    void agregar_base_datos(QDialog& dialogo);

    QWidget* ventana_;
    Mesa& mesa_;
    Impresoras& impresoras_;
    const store::Ajuste& ajuste_;
    QDate fecha_actual_;
};

// The workshop's details a server keeps for every counter; none from a file.
std::optional<store::TallerServidor> leer_taller_guardado(store::Almacen& almacen);
// The details to print: from a damaged or unreadable file the sample ones, said on the message line.
DatosTaller datos_taller_para_imprimir(Mesa& mesa, const store::Ajuste& ajuste);
// A sheet headed with the workshop's details (the summary, the cash closing): the logo judged as printing
// an order judges it, the sheet composed by `componer`, published under `archivo` and said on the message
// line, with what the workshop's file said before it.
void imprimir_hoja_taller(Mesa& mesa, const store::Ajuste& ajuste, const std::string& archivo,
                          const std::function<std::vector<unsigned char>(const DatosTaller&)>& componer);
