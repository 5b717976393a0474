#include "desk/orden/miles.h"

#include <string>

QString agrupar_miles(std::int64_t cantidad)
{
    const std::string cifras = std::to_string(cantidad);
    const std::size_t primera = cifras.front() == '-' ? 1 : 0;
    std::string agrupadas = cifras.substr(0, primera);
    for (std::size_t i = primera; i < cifras.size(); ++i) {
        if (i > primera && (cifras.size() - i) % 3 == 0)
            agrupadas += '.';
        agrupadas += cifras[i];
    }
    return QString::fromStdString(agrupadas);
}

QString texto_pesos(std::int64_t centavos)
{
    // Through unsigned, so that the most negative count keeps its digits.
    const std::uint64_t absoluto =
        centavos < 0 ? 0 - static_cast<std::uint64_t>(centavos) : static_cast<std::uint64_t>(centavos);
    const std::uint64_t enteros = absoluto / 100;
    const std::uint64_t resto = absoluto % 100;
    const std::string cifras = std::to_string(enteros);
    std::string agrupadas;
    for (std::size_t i = 0; i < cifras.size(); ++i) {
        if (i > 0 && (cifras.size() - i) % 3 == 0)
            agrupadas += '.';
        agrupadas += cifras[i];
    }
    return QStringLiteral("%1$ %2,%3")
        .arg(centavos < 0 ? QStringLiteral("-") : QString(), QString::fromStdString(agrupadas))
        .arg(static_cast<unsigned>(resto), 2, 10, QLatin1Char('0'));
}
