// Money as the counter types and adds it: typed amounts the local way, the price a `Monto` gives, the rules a
// payment must keep, one order's balance and the day's cash. Pure functions: the store's part is in the
// contract table.
#include "store/caja.h"
#include "store/importes.h"
#include "store/numeros.h"
#include "store/pagos.h"
#include "store/presupuestos.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

using namespace store;

TEST(Importe, ReadsTypedAmountsTheLocalWayOrRefusesThem)
{
    // No value means the text is refused, which is different from 0, a valid amount.
    struct Caso {
        const char* escrito;
        std::optional<std::int64_t> centavos;
    };
    // A dot before exactly three digits groups thousands, so "15.000" is 1500000 cents, while one
    // or two final digits are decimals: "12.50" is 1250. With both signs present the last one is
    // the decimal mark. A lone comma before three digits is refused, as are a leading zero group
    // and uneven groups. The no-break space is split over two literals because a hex escape would
    // swallow the zeros after it. Twenty nines exceed 64 bits and are refused too.
    const Caso casos[] = {
        {"15.000", 1500000},
        {"15.000,50", 1500050},
        {"1.234.567", 123456700},
        {"12,5", 1250},
        {"12.50", 1250},
        {"$ 1.000", 100000},
        {"1.5", 150},
        {"1,000.50", 100050},
        {"1,234,567", 123456700},
        {"15 000", 1500000},
        {"15\xC2\xA0"
         "000,50",
         1500050},
        {"  $45000  ", 4500000},
        {",50", 50},
        {"0", 0},
        {"0.05", 5},
        {"-", std::nullopt},
        {"1e3", std::nullopt},
        {"", std::nullopt},
        {"$", std::nullopt},
        {"-5", std::nullopt},
        {"-1.000", std::nullopt},
        {"5-", std::nullopt},
        {"12,345", std::nullopt},
        {"12.345,678", std::nullopt},
        {"0.500", std::nullopt},
        {"1234.567", std::nullopt},
        {"1.5.3", std::nullopt},
        {"1.00.000", std::nullopt},
        {"1,000,5", std::nullopt},
        {"1.000.50", std::nullopt},
        {"12,50.000", std::nullopt},
        {"12.", std::nullopt},
        {"12,", std::nullopt},
        {"doce", std::nullopt},
        {"99999999999999999999", std::nullopt},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(leer_importe(caso.escrito), caso.centavos) << "«" << caso.escrito << "»";
}

// Amounts between -99 and -1 need their sign written apart, since -50 / 100 is 0 and carries none.
// The smallest 64-bit value has no positive counterpart, so making it positive before formatting
// would overflow.
TEST(Importe, WritesCentsAsTheTicketPrintsAmounts)
{
    struct Caso {
        std::int64_t centavos;
        const char* texto;
    };
    const Caso casos[] = {
        {0, "0.00"},           {5, "0.05"},
        {-50, "-0.50"},        {-150, "-1.50"},
        {4500000, "45000.00"}, {std::numeric_limits<std::int64_t>::min(), "-92233720368547758.08"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(texto_centavos(caso.centavos), caso.texto) << caso.centavos;
}

TEST(Importe, WritesMoneyAsTheClerkReadsIt)
{
    struct Caso {
        std::int64_t centavos;
        const char* texto;
    };
    // 99950 and 100000 lie on either side of the first thousands dot, which appears at four digits
    // of pesos. The minus sign goes after the "$ ", and the smallest 64-bit value must come out
    // whole here as well.
    const Caso casos[] = {
        {0, "$ 0,00"},
        {5, "$ 0,05"},
        {-50, "$ -0,50"},
        {99950, "$ 999,50"},
        {100000, "$ 1.000,00"},
        {1500050, "$ 15.000,50"},
        {-123456789, "$ -1.234.567,89"},
        {std::numeric_limits<std::int64_t>::min(), "$ -92.233.720.368.547.758,08"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(texto_pesos(caso.centavos), caso.texto) << caso.centavos;
}

// The balance must agree with the ticket to the cent, however the ticket rounds a stored double.
TEST(Importe, APriceIsTheMontoRoundedAsTheTicketPrintsIt)
{
    // 0.125 is exactly halfway between two cents, whereas 2.675 is stored slightly below its
    // decimal form, so they may round differently. The expected text is therefore taken from
    // `texto_monto` instead of being spelled out. Integers are whole pesos, not cents.
    const Valor numeros[] = {Valor(45000.0), Valor(std::int64_t{150}),
                             Valor(0.125),   Valor(2.675),
                             Valor(12.345),  Valor(-3.5),
                             Valor(0.1),     Valor(1e15),
                             Valor(-0.0),    Valor(std::int64_t{-7})};
    for (const Valor& monto : numeros) {
        const std::optional<std::int64_t> precio = centavos_de_monto(monto);
        // Fatal because the next line dereferences the optional.
        ASSERT_TRUE(precio) << texto_monto(monto);
        // Negative zero is the one exception to equal texts: integer cents have no signed zero, so
        // "-0.00" on the ticket matches 0 cents.
        EXPECT_EQ(texto_centavos(*precio), texto_monto(monto) == "-0.00" ? "0.00" : texto_monto(monto));
    }
    // Texts give no price even when they look like numbers, as "150" does. The largest 64-bit
    // integer is itself valid but overflows once multiplied by 100, and 1e300, infinity and NaN
    // have no cents at all.
    const Valor sin_precio[] = {Valor(),
                                Valor(std::string("a convenir")),
                                Valor(std::string("150")),
                                Valor(1e300),
                                Valor(std::numeric_limits<double>::infinity()),
                                Valor(std::nan("")),
                                Valor(std::numeric_limits<std::int64_t>::max())};
    for (const Valor& monto : sin_precio)
        EXPECT_EQ(centavos_de_monto(monto), std::nullopt) << texto_monto(monto);
}

namespace {

// Builds a stored payment, always of order 7. Amounts stay positive for refunds too, since the
// kind decides the sign; `devuelve` is the number of the payment being refunded, 0 for none.
Pago pago(std::int64_t numero, TipoPago tipo, std::int64_t centavos, const char* metodo = "Efectivo",
          const char* atendio = "Laura", std::int64_t devuelve = 0)
{
    Pago hecho;
    hecho.numero = numero;
    hecho.orden = 7;
    hecho.tipo = tipo;
    hecho.centavos = centavos;
    hecho.metodo = metodo;
    hecho.atendio = atendio;
    hecho.devuelve = devuelve;
    return hecho;
}

PagoNuevo nuevo(TipoPago tipo, std::int64_t centavos, std::int64_t devuelve = 0,
                const char* metodo = "Efectivo")
{
    // Positional, so the values must follow the field order of `PagoNuevo`. The function's own
    // parameters are ordered differently, to let the cases leave out the last two.
    return {tipo, centavos, metodo, "Laura", "", devuelve};
}

} // namespace

TEST(Pagos, APaymentKeepsTheRulesOfATill)
{
    // Order 7 took a deposit (1) of 100.00, was given 30.00 of it back (2), then paid 50.00 (3).
    const std::vector<Pago> de_la_orden = {pago(1, TipoPago::sena, 10000),
                                           pago(2, TipoPago::devolucion, 3000, "Efectivo", "Laura", 1),
                                           pago(3, TipoPago::pago, 5000)};
    struct Caso {
        const char* descripcion;
        PagoNuevo pago;
        const char* motivo; // part of the refusal; null when kept
    };
    // Payment 1 has 10000 - 3000 = 7000 cents left, so 7000 is the largest refund accepted and
    // 7001 the first refused. Number 4 is absent from the list, which is how a payment of another
    // order shows up. The method may differ from the original payment's, but may not be empty.
    const Caso casos[] = {
        {"a payment", nuevo(TipoPago::pago, 1), nullptr},
        {"a deposit", nuevo(TipoPago::sena, 500000), nullptr},
        {"a refund of what is left of a payment", nuevo(TipoPago::devolucion, 7000, 1), nullptr},
        {"a refund of all of a payment", nuevo(TipoPago::devolucion, 5000, 3), nullptr},
        {"a refund by another method than the payment's", nuevo(TipoPago::devolucion, 100, 3, "Tarjeta"),
         nullptr},
        {"a zero amount", nuevo(TipoPago::pago, 0), "mayor que cero"},
        {"a negative amount", nuevo(TipoPago::sena, -100), "mayor que cero"},
        {"no method", nuevo(TipoPago::pago, 100, 0, ""), "medio de pago"},
        {"a refund naming no payment", nuevo(TipoPago::devolucion, 100), "debe indicar el pago"},
        {"a payment naming one", nuevo(TipoPago::pago, 100, 1), "solo una devolución"},
        {"a refund of more than is left of a payment", nuevo(TipoPago::devolucion, 7001, 1),
         "del pago n.º 1 quedan $ 70.00 por devolver: no se devuelven $ 70.01"},
        {"a refund of a refund", nuevo(TipoPago::devolucion, 100, 2), "es una devolución"},
        {"a refund of another order's payment", nuevo(TipoPago::devolucion, 100, 4), "no es de la orden 7"},
    };
    for (const Caso& caso : casos) {
        // The order number is passed separately from its payments and appears in the refusal text.
        // No value means the payment is accepted.
        const std::optional<std::string> motivo = motivo_rechazo(7, caso.pago, de_la_orden);
        // An accepted case must give no reason at all, while a refusal needs only to contain the
        // expected words. `value_or("")` turns a missing refusal into a failed search instead of
        // an access to an empty optional.
        if (!caso.motivo)
            EXPECT_EQ(motivo, std::nullopt) << caso.descripcion;
        else
            EXPECT_NE(motivo.value_or("").find(caso.motivo), std::string::npos)
                << caso.descripcion << ": " << motivo.value_or("kept");
    }
}

TEST(Pagos, TheBalanceIsThePriceLessWhatWasPaidAndNoneWithoutANumber)
{
    // Paid comes to 1000000 + 2500050 - 50 = 3500000 cents. The refund of payment 2 lowers the
    // total but leaves the deposits at 1000000.
    const std::vector<Pago> pagos = {pago(1, TipoPago::sena, 1000000), pago(2, TipoPago::pago, 2500050),
                                     pago(3, TipoPago::devolucion, 50, "Efectivo", "Laura", 2)};
    // `saldo` and `sin_saldo` exclude each other: either there is a balance and the reason is
    // empty, or there is none and the reason says why.
    struct Caso {
        const char* descripcion;
        Valor monto;
        std::optional<std::int64_t> saldo;
        const char* sin_saldo;
    };
    // 45000.0 is 4500000 cents, less 3500000 paid leaves 1000000. A price of 30000.0 leaves
    // -500000: an overpaid order keeps its negative balance and is not cut to zero. 45000.005 must
    // be rounded to cents before the subtraction, giving the same balance as 45000.0.
    const Caso casos[] = {
        {"a number", Valor(45000.0), 1000000, ""},
        {"an integer", Valor(std::int64_t{35000}), 0, ""},
        {"a price below what was paid", Valor(30000.0), -500000, ""},
        {"a price the ticket rounds", Valor(45000.005), 1000000, ""},
        {"a text", Valor(std::string("a convenir")), std::nullopt, "el monto «a convenir» no es un número"},
        {"an empty text", Valor(std::string()), std::nullopt, "la orden no tiene monto"},
        {"a null", Valor(), std::nullopt, "la orden no tiene monto"},
        {"an infinite number", Valor(std::numeric_limits<double>::infinity()), std::nullopt,
         "el monto no se puede expresar en centavos"},
    };
    for (const Caso& caso : casos) {
        const Saldo saldo = calcular_saldo(caso.monto, pagos);
        // Checked for every case, as the amounts paid do not depend on the order having a usable
        // price.
        EXPECT_EQ(saldo.pagado(), 3500000) << caso.descripcion;
        EXPECT_EQ(saldo.senas, 1000000) << caso.descripcion;
        EXPECT_EQ(saldo.saldo, caso.saldo) << caso.descripcion;
        EXPECT_EQ(saldo.sin_saldo, caso.sin_saldo) << caso.descripcion;
    }
}

TEST(Pagos, TheDaysCashCountsByMethodPersonAndKindAndWhatTheDrawerHolds)
{
    // Payments are added one at a time. Number 4 refunds what Laura took in number 1, but Pedro
    // hands it back, so it comes off his total and not hers.
    Caja caja;
    for (const Pago& hecho : {pago(1, TipoPago::sena, 10000, "Efectivo", "Laura"),
                              pago(2, TipoPago::pago, 25000, "Tarjeta", "Laura"),
                              pago(3, TipoPago::pago, 40000, "Efectivo", "Pedro"),
                              pago(4, TipoPago::devolucion, 3000, "Efectivo", "Pedro", 1),
                              pago(5, TipoPago::devolucion, 5000, "Tarjeta", "Laura", 2),
                              pago(6, TipoPago::sena, 1, "Transferencia", "Pedro")})
        caja.agregar(hecho);
    // Refunds count as movements, so six additions give six.
    EXPECT_EQ(caja.cantidad, 6);
    EXPECT_EQ(caja.efectivo, 10000 + 40000 - 3000) << "cash in less cash given back";
    // A refund comes off its own method: Tarjeta is 25000 - 5000 = 20000. These totals and those
    // by person both add up to `neto()`: 47000 + 20000 + 1 and 30000 + 37001 are each 67001.
    EXPECT_EQ(caja.por_metodo, (std::map<std::string, std::int64_t>{
                                   {"Efectivo", 47000}, {"Tarjeta", 20000}, {"Transferencia", 1}}));
    EXPECT_EQ(caja.por_persona, (std::map<std::string, std::int64_t>{{"Laura", 30000}, {"Pedro", 37001}}));
    EXPECT_EQ(caja.de_tipo(TipoPago::sena), 10001);
    EXPECT_EQ(caja.de_tipo(TipoPago::pago), 65000);
    // By kind, refunds are a positive sum; the sign is applied only in the net, 10001 + 65000 -
    // 8000 = 67001.
    EXPECT_EQ(caja.de_tipo(TipoPago::devolucion), 8000);
    EXPECT_EQ(caja.neto(), 67001);
}
