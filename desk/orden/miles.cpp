/*
 * Formats whole counts with dots between the thousands, and amounts in cents through the store's
 * own formatter.
 */
#include "desk/orden/miles.h"

#include "store/importes.h"

#include <string>

QString agrupar_miles(std::int64_t cantidad)
{
    const std::string cifras = std::to_string(cantidad);
    const std::size_t primera = cifras.front() == '-' ? 1 : 0;
    std::string agrupadas = cifras.substr(0, primera);
    for (std::size_t i = primera; i < cifras.size(); ++i) {
        // Counts the digits still left: "1000" gets its dot at i = 1, where three remain.
        if (i > primera && (cifras.size() - i) % 3 == 0)
            agrupadas += '.';
        agrupadas += cifras[i];
    }
    return QString::fromStdString(agrupadas);
}

QString texto_pesos(std::int64_t centavos)
{
    return QString::fromStdString(store::texto_pesos(centavos));
}
