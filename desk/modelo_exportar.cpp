/*
 * Turns one cell of the list, given by its shown row and column, into a typed value for export:
 * the id as an integer, an amount as a number when it is one, other cells as text.
 */
#include "modelo_registros.h"

#include "document/exportar_tabla.h"

#include <cmath>

exportar::Valor ModeloRegistros::valor_exportado(int fila, int columna) const
{
    const std::uint32_t f = guardada(fila);
    if (columna == store::Id)
        return exportar::Valor::de_entero(id_guardado(f));
    if (columna == store::Monto) {
        const double monto = datos_.montos[f];
        if (!std::isnan(monto))
            return exportar::Valor::de_numero(monto);
        if (const auto numero = numero_monto_texto(f))
            return exportar::Valor::de_texto(datos_.montos_texto.texto(*numero));
        // The amount is null: neither a number nor a stored text.
        return {};
    }
    const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(columna)]);
    return exportar::Valor::de_texto(datos_.textos[c].texto(static_cast<std::uint32_t>(datos_.celdas[c][f])));
}
