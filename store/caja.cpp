/*
 * Works out what an order still owes and adds up the cash of a run of payments, all in whole
 * cents. Payments carry positive amounts and their type says which way the money went, so the sign
 * is applied here.
 */
#include "caja.h"

#include "importes.h"

namespace store {

Saldo calcular_saldo(const Valor& monto, const std::vector<Pago>& pagos)
{
    Saldo saldo;
    for (const Pago& pago : pagos) {
        switch (pago.tipo) {
        case TipoPago::sena:
            saldo.senas += pago.centavos;
            break;
        case TipoPago::pago:
            saldo.pagos += pago.centavos;
            break;
        case TipoPago::devolucion:
            saldo.devoluciones += pago.centavos;
            break;
        }
    }
    saldo.precio = centavos_de_monto(monto);
    if (saldo.precio)
        saldo.saldo = *saldo.precio - saldo.pagado();
    else if (const auto* texto = std::get_if<std::string>(&monto); texto && !texto->empty())
        saldo.sin_saldo = "el monto «" + *texto + "» no es un número";
    else if (std::holds_alternative<std::string>(monto) || std::holds_alternative<std::monostate>(monto))
        saldo.sin_saldo = "la orden no tiene monto";
    else
        saldo.sin_saldo = "el monto no se puede expresar en centavos";
    return saldo;
}

void Caja::agregar(const Pago& pago)
{
    const std::int64_t con_signo = pago.tipo == TipoPago::devolucion ? -pago.centavos : pago.centavos;
    por_metodo[pago.metodo] += con_signo;
    por_persona[pago.atendio] += con_signo;
    // Kept without sign, unlike the sums above: a refund of 1000 adds 1000 here, and neto() is
    // what subtracts it.
    por_tipo[static_cast<std::size_t>(pago.tipo)] += pago.centavos;
    if (pago.metodo == metodo_efectivo)
        efectivo += con_signo;
    ++cantidad;
}

std::int64_t Caja::neto() const
{
    return de_tipo(TipoPago::sena) + de_tipo(TipoPago::pago) - de_tipo(TipoPago::devolucion);
}

} // namespace store
