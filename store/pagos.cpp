/*
 * Turns payment kinds into the keys and names of `tipos_pago` and back, and decides whether a new
 * payment may be kept. `motivo_rechazo` reads no store: it judges the payment against the list it
 * is given, so its answer is as current as that list. A refusal comes back as a text for the desk,
 * none meaning that no rule is broken.
 */
#include "pagos.h"

#include "importes.h"

#include <algorithm>

namespace store {

namespace {

const NombreTipoPago& fila_de(TipoPago tipo)
{
    // The row found is used without comparing it to the end, so a kind added to `TipoPago` needs
    // its row in `tipos_pago` too.
    return *std::find_if(tipos_pago.begin(), tipos_pago.end(),
                         [&](const NombreTipoPago& fila) { return fila.tipo == tipo; });
}

std::string numero_de(std::int64_t numero)
{
    return "n.º " + std::to_string(numero);
}

} // namespace

const char* clave_tipo_pago(TipoPago tipo)
{
    return fila_de(tipo).clave;
}

const char* nombre_tipo_pago(TipoPago tipo)
{
    return fila_de(tipo).nombre;
}

std::optional<TipoPago> tipo_pago_de(std::string_view clave)
{
    for (const NombreTipoPago& fila : tipos_pago)
        if (clave == fila.clave)
            return fila.tipo;
    return std::nullopt;
}

Aceptacion sin_orden(std::int64_t id, const char* que)
{
    return {Aceptacion::Desenlace::sin_orden,
            "la orden " + std::to_string(id) + " ya no existe: " + que + " no se guardó", 0};
}

std::optional<std::string> motivo_rechazo(std::int64_t id, const PagoNuevo& pago,
                                          const std::vector<Pago>& de_la_orden)
{
    if (pago.centavos <= 0)
        return "el importe debe ser mayor que cero";
    if (pago.metodo.empty())
        return "falta el medio de pago";
    if (pago.tipo != TipoPago::devolucion) {
        if (pago.devuelve != 0)
            return "solo una devolución indica el pago que devuelve";
        return std::nullopt;
    }
    if (pago.devuelve == 0)
        return "una devolución debe indicar el pago que devuelve";
    const auto devuelto = std::find_if(de_la_orden.begin(), de_la_orden.end(),
                                       [&](const Pago& otro) { return otro.numero == pago.devuelve; });
    if (devuelto == de_la_orden.end())
        return "el pago " + numero_de(pago.devuelve) + " no es de la orden " + std::to_string(id);
    if (devuelto->tipo == TipoPago::devolucion)
        return "el pago " + numero_de(pago.devuelve) + " es una devolución: no se devuelve";
    // What is left is the payment less the refunds that already name it: of 10000 cents with
    // refunds of 3000 and 2000, 5000 remain, so a refund of 5000 passes and one of 5001 is
    // refused.
    std::int64_t queda = devuelto->centavos;
    for (const Pago& otro : de_la_orden)
        if (otro.tipo == TipoPago::devolucion && otro.devuelve == devuelto->numero)
            queda -= otro.centavos;
    if (pago.centavos > queda)
        return "del pago " + numero_de(devuelto->numero) + " quedan $ " + texto_centavos(queda) +
               " por devolver: no se devuelven $ " + texto_centavos(pago.centavos);
    return std::nullopt;
}

} // namespace store
