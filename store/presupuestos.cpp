/*
 * Checks a quote, words it, and works out what saving it writes. `preparar_presupuesto` compares
 * the new quote with the one stored before, carries over the times and the desk that still hold,
 * and words both for the history's note. It neither stores anything nor calls `motivo_rechazo`, so
 * an unfit quote has to be refused before it.
 */
#include "presupuestos.h"

#include "importes.h"

#include <algorithm>
#include <cstdio>

namespace store {

namespace {

const NombreEstadoPresupuesto& fila_de(EstadoPresupuesto estado)
{
    // The result is dereferenced unchecked, so every state needs its row in `estados_presupuesto`.
    return *std::find_if(estados_presupuesto.begin(), estados_presupuesto.end(),
                         [&](const NombreEstadoPresupuesto& fila) { return fila.estado == estado; });
}

std::string texto_fecha(std::chrono::sys_days dia)
{
    const std::chrono::year_month_day fecha(dia);
    char texto[16];
    std::snprintf(texto, sizeof texto, "%02u/%02u/%04d", static_cast<unsigned>(fecha.day()),
                  static_cast<unsigned>(fecha.month()), static_cast<int>(fecha.year()));
    return texto;
}

} // namespace

const char* clave_estado_presupuesto(EstadoPresupuesto estado)
{
    return fila_de(estado).clave;
}

const char* nombre_estado_presupuesto(EstadoPresupuesto estado)
{
    return fila_de(estado).nombre;
}

std::optional<EstadoPresupuesto> estado_presupuesto_de(std::string_view clave)
{
    // Keys match exactly: "aprobado" is found, "Aprobado" gives none.
    for (const NombreEstadoPresupuesto& fila : estados_presupuesto)
        if (clave == fila.clave)
            return fila.estado;
    return std::nullopt;
}

std::optional<std::string> motivo_rechazo(const Presupuesto& presupuesto)
{
    if (presupuesto.centavos <= 0)
        return "el presupuesto debe ser mayor que cero";
    if (presupuesto.estado != EstadoPresupuesto::pendiente && presupuesto.via.empty())
        return "falta cómo respondió el cliente";
    if (presupuesto.estado == EstadoPresupuesto::pendiente && !presupuesto.via.empty())
        return "un presupuesto pendiente no tiene respuesta";
    return std::nullopt;
}

std::string texto_presupuesto(const Presupuesto& presupuesto)
{
    const std::string importe = "$ " + texto_centavos(presupuesto.centavos);
    if (presupuesto.estado == EstadoPresupuesto::pendiente)
        return std::string(nombre_estado_presupuesto(presupuesto.estado)) + " · " + importe +
               " · válido hasta " + texto_fecha(presupuesto.valido_hasta);
    return std::string(nombre_estado_presupuesto(presupuesto.estado)) + " · " + presupuesto.via + " · " +
           importe;
}

GuardadoPresupuesto preparar_presupuesto(std::int64_t id, const Presupuesto& presupuesto,
                                         const std::optional<PresupuestoGuardado>& antes, Hora ahora)
{
    // Begins as a first save, made now by this desk and undecided; what follows puts back what has
    // not changed.
    GuardadoPresupuesto guardado{{presupuesto, ahora, std::nullopt, nombre_puesto()}, std::nullopt};
    const bool mismo_importe = antes && antes->presupuesto.centavos == presupuesto.centavos &&
                               antes->presupuesto.valido_hasta == presupuesto.valido_hasta;
    if (mismo_importe)
        guardado.nuevo.hecho = antes->hecho;
    // A decision keeps its time until it changes; a pending quote has none.
    const bool misma_decision =
        antes && antes->presupuesto.estado == presupuesto.estado && antes->presupuesto.via == presupuesto.via;
    // A new amount or validity renews the decision's time even when state and way stay: approved
    // by phone at 10:00, then saved at 11:00 for another amount, it counts as decided at 11:00.
    // `antes` is there whenever both comparisons hold.
    if (presupuesto.estado != EstadoPresupuesto::pendiente)
        guardado.nuevo.decidido = misma_decision && mismo_importe ? antes->decidido : std::optional(ahora);
    const std::string nuevo = texto_presupuesto(presupuesto);
    const std::string previo = antes ? texto_presupuesto(antes->presupuesto) : std::string();
    // The whole quote is compared, so the same one saved again adds no note and keeps the desk of
    // its last change.
    if (!antes || antes->presupuesto != presupuesto)
        guardado.nota = NotaDetalle{0, id, ahora, nombre_puesto(), "presupuesto", previo, nuevo};
    else
        guardado.nuevo.puesto = antes->puesto;
    return guardado;
}

} // namespace store
