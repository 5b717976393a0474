#pragma once

#include "pagos.h"
#include "registro.h"

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

// What the money kept for orders adds up to: one order's balance, and the day's cash. Pure functions over
// what the store hands over, so that the window, the tickets and the closing all count alike.
namespace store {

// One order's account, in cents.
struct Saldo {
    std::optional<std::int64_t> precio; // its `Monto` as the ticket prints it; none when it is no number
    std::int64_t senas = 0;
    std::int64_t pagos = 0;
    std::int64_t devoluciones = 0;
    std::optional<std::int64_t>
        saldo;             // what is still owed (negative: owed to the client); none without a price
    std::string sin_saldo; // why there is none, in Spanish; empty when there is one

    std::int64_t pagado() const { return senas + pagos - devoluciones; }
};
// The price minus deposits and payments plus refunds.
Saldo calcular_saldo(const Valor& monto, const std::vector<Pago>& pagos);

// The day's cash (or a range's), added one payment at a time as the store walks them. By method and by
// person the refunds subtract; by kind each adds its own.
struct Caja {
    std::map<std::string, std::int64_t> por_metodo;
    std::map<std::string, std::int64_t> por_persona;
    std::array<std::int64_t, 3> por_tipo{}; // by `TipoPago`
    std::int64_t efectivo = 0;              // what the drawer should hold: cash in minus cash given back
    std::int64_t cantidad = 0;

    void agregar(const Pago& pago);
    std::int64_t de_tipo(TipoPago tipo) const { return por_tipo[static_cast<std::size_t>(tipo)]; }
    std::int64_t neto() const;
};

} // namespace store
