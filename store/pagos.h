#pragma once

#include "historial.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The money an order's client paid or got back, kept in a table of its own beside `registros` (which stays
// as it is). A payment is never edited or deleted: a mistake is undone by a refund that names it, as a till
// does, so that the day's cash read tomorrow is the one counted today.
namespace store {

enum class TipoPago : int { sena = 0, pago = 1, devolucion = 2 };

struct NombreTipoPago {
    TipoPago tipo;
    const char* clave;  // as the store keeps it
    const char* nombre; // as the counter reads it
};
inline constexpr std::array<NombreTipoPago, 3> tipos_pago = {{
    {TipoPago::sena, "sena", "Seña"},
    {TipoPago::pago, "pago", "Pago"},
    {TipoPago::devolucion, "devolucion", "Devolución"},
}};
const char* clave_tipo_pago(TipoPago tipo);
const char* nombre_tipo_pago(TipoPago tipo);
// None for a key no kind is kept as.
std::optional<TipoPago> tipo_pago_de(std::string_view clave);

// The methods the desk offers unless its settings list others; any text is kept as given.
inline constexpr std::array<const char*, 4> metodos_pago = {"Efectivo", "Tarjeta", "Transferencia", "Otro"};
// The one method whose money goes into the drawer.
inline constexpr const char* metodo_efectivo = "Efectivo";

// What the counter hands over to register.
struct PagoNuevo {
    TipoPago tipo = TipoPago::pago;
    std::int64_t centavos = 0; // always positive: a refund says it gives back by its kind
    std::string metodo;
    std::string atendio; // the person at the counter
    std::string nota;
    std::int64_t devuelve = 0; // for a refund, the number of the payment it undoes
};

// A payment as the store keeps it, with what only the store writes: its number, when and from which desk.
struct Pago {
    std::int64_t numero = 0;
    std::int64_t orden = 0;
    Hora hora;
    TipoPago tipo = TipoPago::pago;
    std::int64_t centavos = 0;
    std::string metodo;
    std::string atendio;
    std::string puesto;
    std::string nota;
    std::int64_t devuelve = 0;

    bool operator==(const Pago&) const = default;
};

// How a write of money ended: kept, refused because its order is gone, or refused by a rule. Never thrown:
// the desk says why beside the form.
struct Aceptacion {
    enum class Desenlace { aceptada, sin_orden, rechazada };
    Desenlace desenlace = Desenlace::aceptada;
    std::string motivo;      // in Spanish, for the desk's message line; empty when accepted
    std::int64_t numero = 0; // the payment's number, once kept

    bool aceptada() const { return desenlace == Desenlace::aceptada; }
};

// The refusal of a write on order `id`, which is no longer stored.
Aceptacion sin_orden(std::int64_t id, const char* que);

// Why a payment on order `id` breaks a rule, given the order's payments so far; none when it may be kept.
// The amount is positive and a method given; only a refund names a payment, and it must name one of the
// same order that is no refund itself, returning no more than is left of it.
std::optional<std::string> motivo_rechazo(std::int64_t id, const PagoNuevo& pago,
                                          const std::vector<Pago>& de_la_orden);

} // namespace store
