#include "orden.h"

#include "pdf.h"
#include "visor.h"

#include <fmt/format.h>

#include <iostream>

const std::vector<std::string> condiciones = {"linea uno de condición", "esta es la linea 2", "linea tres"};

namespace {

constexpr double alto_fila = 5;
constexpr bool con_relleno = true;

// Only the list of conditions can grow. A row that would end inside the footer goes to a new page
// (its header runs, its number counts on), so the body always ends above the footer's line.
void reservar_fila(PDF& pdf)
{
    if (pdf.y() + alto_fila > EscritorPdf::alto_pagina - PDF::alto_pie)
        pdf.agregar_pagina();
}

} // namespace

void crear_pdf_orden(std::int64_t orden_id, const std::string& fecha_recibido,
                     const std::string& nombre_cliente, const std::string& producto,
                     const std::string& marca_modelo, const std::string& falla, const std::string& reparacion,
                     const Monto& monto, const std::vector<std::string>& lista_condiciones)
{
    PDF pdf;
    pdf.agregar_pagina();
    pdf.establecer_fuente("Courier", "", 12);
    pdf.establecer_color_relleno(230, 230, 230);

    pdf.celda(40, alto_fila, "Numero de Orden:");
    pdf.celda(50, alto_fila, "#" + std::to_string(orden_id), 0, 0, "", con_relleno);
    pdf.celda(10, alto_fila);
    pdf.celda(40, alto_fila, "Fecha recibido:");
    pdf.celda(50, alto_fila, fecha_recibido, 0, 1, "", con_relleno);
    pdf.salto_linea(5);

    struct Bloque {
        const char* etiqueta;
        const std::string& valor;
        double espacio_despues;
    };
    const Bloque bloques[] = {
        {"Nombre Cliente:", nombre_cliente, 5},   {"Tipo de Producto:", producto, 5},
        {"Marca y Modelo:", marca_modelo, 5},     {"Falla del Producto:", falla, 5},
        {"Reparación Aplicada:", reparacion, 10},
    };
    for (const Bloque& bloque : bloques) {
        pdf.celda(40, alto_fila, bloque.etiqueta, 0, 1);
        pdf.celda(0, alto_fila, bloque.valor, 0, 1, "", con_relleno);
        pdf.salto_linea(bloque.espacio_despues);
    }

    pdf.celda(40, alto_fila, "Monto a Pagar:", 0, 1);
    pdf.celda(40, alto_fila, "$" + texto_monto(monto), 0, 1, "", con_relleno);
    pdf.salto_linea(5);

    pdf.celda(0, alto_fila, "Condiciones:", 0, 1);
    for (std::size_t i = 0; i < lista_condiciones.size(); ++i) {
        reservar_fila(pdf);
        pdf.celda(0, alto_fila, fmt::format("{}.- {}", i + 1, lista_condiciones[i]), 0, 1);
    }
    pdf.salto_linea(10);
    reservar_fila(pdf);
    pdf.celda(0, alto_fila, "Firma: ______________________", 0, 1, "L");

    const std::string archivo = fmt::format("orden_{}.pdf", orden_id);
    pdf.guardar(archivo);
    std::cout << "PDF generado: " << archivo << std::endl;
    abrir_con_visor(archivo);
}
