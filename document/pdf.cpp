/*
 * Draws the workshop's heading and the page number around a sheet's body. The heading is written
 * from the current height down, so header() can place it on a page and a sheet of copies can call
 * it for each copy.
 */
#include "pdf.h"

#include "comun/recursos.h"

#include <QDate>
#include <QString>

#include <string>

PDF::PDF(const DatosTaller& taller, bool encabezado_en_cada_pagina)
    : nombre_(taller.nombre), encabezado_en_cada_pagina_(encabezado_en_cada_pagina)
{
    establecer_limite_inferior(alto_pie);
    // A blank line would still take its height in the heading, so it is dropped here.
    for (const std::string& linea : taller.lineas)
        if (linea.find_first_not_of(" \t") != std::string::npos)
            lineas_.push_back(linea);
}

void PDF::header()
{
    if (encabezado_en_cada_pagina_)
        escribir_encabezado(encabezado_pagina);
}

void PDF::escribir_encabezado(const MedidasEncabezado& medidas)
{
    // The logo goes first because the lines below move y() down, and its top must match the
    // name's.
    imagen(recursos::ruta_recurso(recursos::ruta_logo), formato().margen, y(), medidas.ancho_logo);
    establecer_fuente("Courier", "B", medidas.tamano_nombre);
    celda(0, medidas.alto_nombre, nombre_, 0, 1, "C");
    establecer_fuente("Courier", "", medidas.tamano_lineas);
    for (const std::string& linea : lineas_)
        celda(0, medidas.alto_lineas, linea, 0, 1, "C");
    establecer_fuente("Courier", "B", medidas.tamano_fecha);
    const std::string hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    celda(0, medidas.alto_fecha, "Fecha: " + hoy, 0, 1, "C");
    salto_linea(medidas.espacio_final);
}

void PDF::footer()
{
    establecer_y(-alto_pie);
    establecer_fuente("Courier", "I", 8);
    celda(0, 10, "Página " + std::to_string(numero_pagina()), 0, 0, "C");
}
