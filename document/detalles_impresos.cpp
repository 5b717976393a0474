/*
 * Turns an order's saved details into the labelled lines of its sheet, in printing order. Plain
 * values pass through `agregar`, which drops the blank ones. The re-entry or warranty line is
 * settled last, because it depends on whether anything printed before it.
 */
#include "detalles_impresos.h"

#include <QDate>
#include <QDateTime>
#include <QString>

#include <fmt/format.h>

namespace {

// An empty text finds nothing either, so it counts as blank.
bool en_blanco(const std::string& texto)
{
    return texto.find_first_not_of(" \t\r\n") == std::string::npos;
}

void agregar(std::vector<DetalleImpreso>& impresos, const char* etiqueta, const std::string& valor)
{
    if (!en_blanco(valor))
        impresos.push_back({etiqueta, valor});
}

std::string texto_telefonos(const store::Detalles& detalles)
{
    // With both phones blank this returns a blank text, which `agregar` then drops.
    if (en_blanco(detalles.telefono))
        return detalles.telefono2;
    if (en_blanco(detalles.telefono2))
        return detalles.telefono;
    return detalles.telefono + " / " + detalles.telefono2;
}

// The warranty runs from the local day the order was first delivered.
std::string texto_garantia(int dias, const std::optional<store::Hora>& entregada)
{
    // An order's own 0 counts as set, so it prints "ninguna" even where the workshop grants days.
    if (dias <= 0)
        return "ninguna";
    std::string texto = fmt::format("{} {}", dias, dias == 1 ? "día" : "días");
    if (entregada) {
        // Converted to local time before the date is taken, as a late delivery may already be the
        // next day in UTC.
        const QDate desde =
            QDateTime::fromMSecsSinceEpoch(entregada->time_since_epoch().count()).toLocalTime().date();
        // Counts calendar days: 90 from 05/03/2026 gives 03/06/2026.
        texto += ", hasta el " + desde.addDays(dias).toString(QStringLiteral("dd/MM/yyyy")).toStdString();
    }
    return texto;
}

} // namespace

std::vector<DetalleImpreso> detalles_impresos(const store::DetallesGuardados& guardados,
                                              std::optional<int> dias_garantia_taller)
{
    const store::Detalles& detalles = guardados.detalles;
    std::vector<DetalleImpreso> impresos;
    // The plural label needs both numbers, matching when texto_telefonos joins them.
    const bool dos_telefonos = !en_blanco(detalles.telefono) && !en_blanco(detalles.telefono2);
    agregar(impresos, dos_telefonos ? "Teléfonos:" : "Teléfono:", texto_telefonos(detalles));
    agregar(impresos, "Correo:", detalles.correo);
    agregar(impresos, "IMEI o serie:", detalles.imei);
    agregar(impresos, "Accesorios:", store::texto_accesorios(detalles.accesorios, detalles.otros_accesorios));
    agregar(impresos, "Estado visible:", detalles.condicion);
    agregar(impresos, "Fecha prometida:", detalles.prometida);
    // Details that print nothing else print no warranty either, so that such a sheet stays as it was.
    if (impresos.empty() && detalles.garantia_de == 0 && !detalles.dias_garantia)
        return impresos;
    // A re-entry comes under the earlier order's warranty, which it does not start again.
    if (detalles.garantia_de != 0)
        impresos.push_back({"Reingreso:", fmt::format("Garantía de #{}", detalles.garantia_de)});
    else if (const std::optional<int> dias =
                 detalles.dias_garantia ? detalles.dias_garantia : dias_garantia_taller)
        impresos.push_back({"Garantía:", texto_garantia(*dias, guardados.entregada)});
    return impresos;
}
