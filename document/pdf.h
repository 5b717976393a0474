#pragma once

#include "escritor_pdf.h"
#include "taller.h"

#include <string>
#include <vector>

// The workshop's page frame: the logo, the workshop's name, its lines under it and today's date at
// the top of every page, the page's number at the bottom. A sheet of two copies heads each copy
// instead, smaller, and its pages carry only their number.
class PDF : public EscritorPdf {
public:
    // The heading's sizes: the logo's width, then each line's font size in points and height in mm.
    struct MedidasEncabezado {
        double ancho_logo;
        double tamano_nombre, alto_nombre;
        double tamano_lineas, alto_lineas;
        double tamano_fecha, alto_fecha;
        double espacio_final;
    };

    // The footer's line starts this far above the bottom edge; the body must end above it.
    static constexpr double alto_pie = 15.0;
    // Each of the workshop's lines under its name takes this much of the page.
    static constexpr double alto_linea_taller = 5.0;
    static constexpr MedidasEncabezado encabezado_pagina{22, 22, 10, 10, alto_linea_taller, 12, 10, 5};
    static constexpr MedidasEncabezado encabezado_copia{14, 14, 6, 8, 3.5, 9, 4.5, 1};

    explicit PDF(const DatosTaller& taller, bool encabezado_en_cada_pagina = true);

    // The workshop's heading from the current height down, the logo at its top-left.
    void escribir_encabezado(const MedidasEncabezado& medidas);

protected:
    void header() override;
    void footer() override;

private:
    std::string nombre_;
    std::vector<std::string> lineas_; // only the ones that print
    bool encabezado_en_cada_pagina_;
};
