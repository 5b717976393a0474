#pragma once

#include "taller.h"

#include <string>
#include <utility>
#include <vector>

// The owner's figures of a period on one page, as the desk words them.
struct HojaResumen {
    struct Barra {
        std::string etiqueta; // the day or the month
        double valor = 0;     // the bar's length, against the longest
        std::string texto;    // the amount as printed
    };
    std::string titulo;
    std::vector<std::pair<std::string, std::string>> cifras; // label, value
    std::vector<std::string> notas;                          // what the figures leave out or count otherwise
    std::vector<std::pair<std::string, std::string>> en_espera;
    std::vector<std::string> pendientes; // what waits for someone now, "Por avisar: 3"; none, nothing printed
    std::vector<std::string> montos_texto;
    std::vector<Barra> barras;
};

// The name the sheet of a period is published under, "resumen_<desde>_<hasta>.pdf".
std::string nombre_archivo_resumen(const std::string& desde, const std::string& hasta);

// The sheet, whole, as the bytes of a PDF file of one page, under the workshop's heading: lists too
// long for the page are cut short, saying how many lines were left out, and the bars share what room
// is left. Writes no file; throws when the sheet cannot be made.
std::vector<unsigned char> componer_pdf_resumen(const HojaResumen& hoja, const DatosTaller& taller);
