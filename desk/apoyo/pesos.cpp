#include "desk/apoyo/pesos.h"

#include "desk/orden/miles.h"

QString escribir_pesos(std::int64_t centavos)
{
    // Split before taking the sign away: the most negative amount has no positive twin.
    const std::int64_t pesos = centavos / 100;
    const std::int64_t resto = centavos % 100;
    const QString signo = centavos < 0 && pesos == 0 ? QStringLiteral("-") : QString();
    return QStringLiteral("$ ") + signo + agrupar_miles(pesos) + QLatin1Char(',') +
           QStringLiteral("%1").arg(resto < 0 ? -resto : resto, 2, 10, QLatin1Char('0'));
}
