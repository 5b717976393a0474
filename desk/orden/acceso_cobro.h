#pragma once

#include <cstdint>

class Atiende;
class Mesa;
class SaldoOrden;

// "Cobrar…" (Ctrl+Mayús+P, and the list's context menu): the chosen order's account and the payment to
// take (dialogo_cobro.h), registered in the store under the name of who attends; the message line says
// what was taken, or that the order is gone.
class AccesoCobro {
public:
    AccesoCobro(Mesa& mesa, const Atiende& atiende, SaldoOrden& saldo);

    void cobrar();

private:
    void cobrar_orden(std::int64_t id);

    Mesa& mesa_;
    const Atiende& atiende_;
    SaldoOrden& saldo_;
};
