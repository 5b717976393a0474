/*
 * Turns a record into texts by way of the `columnas` table; the Id and the amount have no member
 * pointer there and are taken apart, and the bind parameters reuse those same texts.
 */
#include "columnas.h"

#include "numeros.h"

namespace store {

std::string texto_columna(const Registro& registro, int posicion)
{
    if (posicion == Id)
        return std::to_string(registro.id);
    if (posicion == Monto)
        return texto_valor(registro.monto);
    return registro.*columnas[static_cast<std::size_t>(posicion)].texto;
}

Parametros parametros_valores(const Registro& registro)
{
    Parametros parametros;
    parametros.reserve(orden_valores.size());
    for (const int posicion : orden_valores)
        parametros.emplace_back(texto_columna(registro, posicion));
    return parametros;
}

} // namespace store
