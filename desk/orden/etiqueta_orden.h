#pragma once

#include "store/ajuste.h"

#include <cstdint>

class Impresoras;
class Mesa;

// "Etiqueta" (Ctrl+L, and the list's context menu): the chosen order's label for the device, as many as
// asked (the device, its charger, its case), with the order's number as a barcode a scanner reads back.
// On the label printer the desk's settings name, or else as a PDF file opened in the viewer.
class EtiquetaOrden {
public:
    EtiquetaOrden(Mesa& mesa, Impresoras& impresoras, const store::Ajuste& ajuste);

    void imprimir_etiqueta();

private:
    void imprimir(std::int64_t id, int copias);

    Mesa& mesa_;
    Impresoras& impresoras_;
    const store::Ajuste& ajuste_;
};
