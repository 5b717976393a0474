#pragma once

#include "pagos.h"
#include "presupuestos.h"

#include "comun/fallo.h"

#include <chrono>
#include <optional>
#include <string>

// A payment and a quote read back from a row, alike on both backends: each backend's row gives its
// columns by position as `texto`, `entero` and `es_nulo`. The columns are the ones `pagos` and
// `presupuestos` keep, in their order:
//   numero, orden, hora, tipo, centavos, metodo, atendio, puesto, nota, devuelve
//   id, centavos, valido_hasta, estado, via, hecho, decidido, puesto
namespace store {

inline Hora hora_de_milisegundos(std::int64_t milisegundos)
{
    return Hora(std::chrono::milliseconds(milisegundos));
}

template <typename Fila> Pago leer_pago(const Fila& fila)
{
    const std::optional<TipoPago> tipo = tipo_pago_de(fila.texto(3));
    if (!tipo)
        throw Fallo(Causa::tabla_distinta, "el pago n.º " + std::to_string(fila.entero(0)) +
                                               " es de un tipo desconocido: " + std::string(fila.texto(3)));
    return {fila.entero(0),
            fila.entero(1),
            hora_de_milisegundos(fila.entero(2)),
            *tipo,
            fila.entero(4),
            std::string(fila.texto(5)),
            std::string(fila.texto(6)),
            std::string(fila.texto(7)),
            std::string(fila.texto(8)),
            fila.es_nulo(9) ? 0 : fila.entero(9)};
}

template <typename Fila> PresupuestoGuardado leer_presupuesto_guardado(const Fila& fila)
{
    const std::optional<EstadoPresupuesto> estado = estado_presupuesto_de(fila.texto(3));
    if (!estado)
        throw Fallo(Causa::tabla_distinta, "el presupuesto de la orden " + std::to_string(fila.entero(0)) +
                                               " tiene un estado desconocido: " + std::string(fila.texto(3)));
    PresupuestoGuardado guardado;
    guardado.presupuesto = {fila.entero(1), std::chrono::sys_days(std::chrono::days(fila.entero(2))), *estado,
                            std::string(fila.texto(4))};
    guardado.hecho = hora_de_milisegundos(fila.entero(5));
    if (!fila.es_nulo(6))
        guardado.decidido = hora_de_milisegundos(fila.entero(6));
    guardado.puesto = fila.texto(7);
    return guardado;
}

} // namespace store
