#include "pdf.h"

#include "comun/recursos.h"

#include <QDate>
#include <QString>

#include <string>

PDF::PDF(const DatosTaller& taller) : nombre_(taller.nombre)
{
    establecer_limite_inferior(alto_pie);
    for (const std::string& linea : taller.lineas)
        if (linea.find_first_not_of(" \t") != std::string::npos)
            lineas_.push_back(linea);
}

void PDF::header()
{
    imagen(recursos::ruta_recurso(recursos::ruta_logo), 10, 10, 22);
    establecer_fuente("Courier", "B", 22);
    celda(0, 10, nombre_, 0, 1, "C");
    establecer_fuente("Courier", "", 10);
    for (const std::string& linea : lineas_)
        celda(0, alto_linea_taller, linea, 0, 1, "C");
    establecer_fuente("Courier", "B", 12);
    const std::string hoy = QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    celda(0, 10, "Fecha: " + hoy, 0, 1, "C");
    salto_linea(5);
}

void PDF::footer()
{
    establecer_y(-alto_pie);
    establecer_fuente("Courier", "I", 8);
    celda(0, 10, "Página " + std::to_string(numero_pagina()), 0, 0, "C");
}
