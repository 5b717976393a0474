#pragma once

#include "detalles.h"
#include "historial.h"
#include "pagos.h"

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// A written quote for an order, which the client approves or refuses, kept in a table of its own beside
// `registros`. One quote an order: a new amount replaces the last, and every change is a note of the
// details' history (field "presupuesto"), so that what was quoted and approved, when and how, stays told.
namespace store {

enum class EstadoPresupuesto : int { pendiente = 0, aprobado = 1, rechazado = 2 };

struct NombreEstadoPresupuesto {
    EstadoPresupuesto estado;
    const char* clave;
    const char* nombre;
};
inline constexpr std::array<NombreEstadoPresupuesto, 3> estados_presupuesto = {{
    {EstadoPresupuesto::pendiente, "pendiente", "Pendiente"},
    {EstadoPresupuesto::aprobado, "aprobado", "Aprobado"},
    {EstadoPresupuesto::rechazado, "rechazado", "Rechazado"},
}};
const char* clave_estado_presupuesto(EstadoPresupuesto estado);
const char* nombre_estado_presupuesto(EstadoPresupuesto estado);
std::optional<EstadoPresupuesto> estado_presupuesto_de(std::string_view clave);

// How the client's answer came; any text is kept as given.
inline constexpr std::array<const char*, 3> vias_decision = {"en persona", "teléfono", "WhatsApp"};

// What the desk edits.
struct Presupuesto {
    std::int64_t centavos = 0;
    std::chrono::sys_days valido_hasta{};
    EstadoPresupuesto estado = EstadoPresupuesto::pendiente;
    std::string via; // how it was decided; empty while pending

    bool operator==(const Presupuesto&) const = default;
};

// The quote as the store keeps it, with what only the store writes.
struct PresupuestoGuardado {
    Presupuesto presupuesto;
    Hora hecho;                   // when this amount and validity were first saved
    std::optional<Hora> decidido; // when it was approved or refused
    std::string puesto;           // the desk that saved its last change

    bool operator==(const PresupuestoGuardado&) const = default;
};

// Why a quote cannot be kept; none when it can. The amount is positive; a decision says how it came, and a
// pending quote names none.
std::optional<std::string> motivo_rechazo(const Presupuesto& presupuesto);

// What a save writes, now being `ahora`: the quote with its times, and the history's note when it changed.
struct GuardadoPresupuesto {
    PresupuestoGuardado nuevo;
    std::optional<NotaDetalle> nota;
};
GuardadoPresupuesto preparar_presupuesto(std::int64_t id, const Presupuesto& presupuesto,
                                         const std::optional<PresupuestoGuardado>& antes, Hora ahora);

// How a quote reads in the history: "Pendiente · $ 45000.00 · válido hasta 31/12/2026",
// "Aprobado · teléfono · $ 45000.00".
std::string texto_presupuesto(const Presupuesto& presupuesto);

} // namespace store
