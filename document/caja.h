#pragma once

#include "taller.h"

#include "store/caja.h"

#include <cstdint>
#include <string>
#include <vector>

// The day's cash (or a range's) as the closing sheet prints it.
struct CierreCaja {
    std::string periodo; // as the desk words it: "Del 05/03/2026", "Del 01/03/2026 al 05/03/2026"
    store::Caja caja;
};

// The name the closing is published under: "cierre_caja_<dia>.pdf" for a day, else
// "cierre_caja_<desde>_<hasta>.pdf".
std::string nombre_archivo_caja(const std::string& desde, const std::string& hasta);

// The closing on one page under the workshop's heading: the period, the kinds, the methods and the
// people, the cash the drawer should hold, and lines for the count and a signature. Lists too long for
// the page are cut short, saying how many lines were left out. Writes no file; throws when the sheet
// cannot be made.
std::vector<unsigned char> componer_pdf_caja(const CierreCaja& cierre, const DatosTaller& taller);
