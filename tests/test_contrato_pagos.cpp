// What every store must do with an order's money: payments, refunds, the balance, the day's cash and the
// quote, on the same table of backends as the orders'.
#include "contrato.h"

#include "store/almacen.h"
#include "store/caja.h"
#include "store/pagos.h"
#include "store/presupuestos.h"
#include "store/servidor.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <latch>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace store;
using namespace std::chrono_literals;

namespace {

// A payment ready to hand to the store, amounts in cents. The defaults are cash taken by Laura and
// a `devuelve` of 0, which is how a payment that gives nothing back is written; a refund puts
// there the number of the payment it undoes.
PagoNuevo cobro(TipoPago tipo, std::int64_t centavos, const char* metodo = "Efectivo",
                const char* atendio = "Laura", std::int64_t devuelve = 0)
{
    return {tipo, centavos, metodo, atendio, "", devuelve};
}

// Works the balance out from what the store holds now, reading both the order's amount and its
// payments again, so a check sees what was kept and not what was sent. The order must exist: the
// result of `leer` is dereferenced at once.
Saldo saldo_de(Almacen& almacen, std::int64_t id)
{
    return calcular_saldo(almacen.leer(id)->monto, almacen.pagos(id));
}

// The payments' numbers in the sequence they came, not sorted, so comparing them checks the order
// of a walk as well as what it found.
std::vector<std::int64_t> numeros(const std::vector<Pago>& pagos)
{
    std::vector<std::int64_t> hechos;
    for (const Pago& pago : pagos)
        hechos.push_back(pago.numero);
    return hechos;
}

// A quote valid until 31 December 2026, pending and unanswered unless told otherwise. The fixed
// date makes two quotes built with the same arguments equal, and shows up in the history's text.
Presupuesto presupuesto(std::int64_t centavos, EstadoPresupuesto estado = EstadoPresupuesto::pendiente,
                        const char* via = "")
{
    return {centavos, std::chrono::sys_days(std::chrono::year(2026) / 12 / 31), estado, via};
}

} // namespace

// A thousand payments of ten cents are a hundred pesos exactly, in the order's balance and in the day's cash.
TEST_P(Contrato, AddsPaymentsExactlyToTheCent)
{
    // 100.10 pesos are 10010 cents: after a thousand payments of 10 cents, which add up to 10000,
    // exactly 10 must be left.
    const std::int64_t id = almacen->insertar(orden("Ana", "100.10"));
    // Taken before the first payment, it is both the earliest time a payment may carry and the
    // start of the span given to the cash below.
    const Hora antes = hora_actual();
    for (int i = 0; i < 1000; ++i)
        ASSERT_TRUE(almacen->registrar_pago(id, cobro(TipoPago::pago, 10)).aceptada());
    const std::vector<Pago> pagos = almacen->pagos(id);
    // Stops the test here on a wrong count, since `front` and `back` need at least one payment.
    ASSERT_EQ(pagos.size(), 1000u);
    EXPECT_EQ(pagos.front().orden, id);
    EXPECT_EQ(pagos.front().metodo, "Efectivo");
    EXPECT_EQ(pagos.front().atendio, "Laura");
    EXPECT_EQ(pagos.front().puesto, nombre_puesto());
    EXPECT_GE(pagos.front().hora, antes);
    EXPECT_LT(pagos.front().numero, pagos.back().numero) << "oldest first";

    const Saldo saldo = saldo_de(*almacen, id);
    EXPECT_EQ(saldo.pagado(), 10000);
    EXPECT_EQ(saldo.saldo, std::optional<std::int64_t>(10));

    Caja caja;
    // A span leaves its end out, so one millisecond is added to take in a payment stamped at this
    // very instant.
    almacen->recorrer_pagos_entre(antes, hora_actual() + 1ms, [&](const Pago& pago) { caja.agregar(pago); });
    EXPECT_EQ(caja.cantidad, 1000);
    EXPECT_EQ(caja.efectivo, 10000);
    EXPECT_EQ(caja.por_persona.at("Laura"), 10000);
}

// A mistake is undone by a refund naming its payment; what no till would take is refused, changing nothing.
TEST_P(Contrato, ARefundNamesItsPaymentAndNoMoreIsGivenBackThanWasPaid)
{
    // 45000 pesos are 4500000 cents. The second order is there only to own a payment that the
    // first one must not be able to refund.
    const std::int64_t id = almacen->insertar(orden("Ana", "45000"));
    const std::int64_t otra = almacen->insertar(orden("Beto", "100"));
    const Aceptacion sena = almacen->registrar_pago(id, cobro(TipoPago::sena, 1000000));
    ASSERT_TRUE(sena.aceptada()) << sena.motivo;
    const Aceptacion ajena = almacen->registrar_pago(otra, cobro(TipoPago::pago, 10000));
    ASSERT_TRUE(ajena.aceptada()) << ajena.motivo;
    // Gives back 4000.00 of the 10000.00 deposit, leaving 6000.00: the first case below asks for
    // one cent more than that.
    const Aceptacion devolucion =
        almacen->registrar_pago(id, cobro(TipoPago::devolucion, 400000, "Efectivo", "Pedro", sena.numero));
    ASSERT_TRUE(devolucion.aceptada()) << devolucion.motivo;
    EXPECT_EQ(almacen->pagos(id).back().devuelve, sena.numero);

    struct Caso {
        const char* descripcion;
        PagoNuevo pago;
        // A piece of the expected reason, searched for inside the whole one; a string of its own
        // because one case builds it with the order's number.
        std::string motivo;
    };
    const Caso casos[] = {
        {"more than is left of the payment",
         cobro(TipoPago::devolucion, 600001, "Efectivo", "Pedro", sena.numero),
         "quedan $ 6000.00 por devolver"},
        {"another order's payment", cobro(TipoPago::devolucion, 100, "Efectivo", "Pedro", ajena.numero),
         "no es de la orden " + std::to_string(id)},
        {"a refund of the refund", cobro(TipoPago::devolucion, 100, "Efectivo", "Pedro", devolucion.numero),
         "es una devolución"},
        {"a payment never made", cobro(TipoPago::devolucion, 100, "Efectivo", "Pedro", ajena.numero + 1000),
         "no es de la orden"},
        {"a zero amount", cobro(TipoPago::pago, 0), "mayor que cero"},
    };
    // All the cases go to the same order one after another, so a refusal that kept something would
    // show in the count and the balance checked after them.
    for (const Caso& caso : casos) {
        const Aceptacion rechazo = almacen->registrar_pago(id, caso.pago);
        EXPECT_EQ(rechazo.desenlace, Aceptacion::Desenlace::rechazada) << caso.descripcion;
        EXPECT_NE(rechazo.motivo.find(caso.motivo), std::string::npos)
            << caso.descripcion << ": " << rechazo.motivo;
    }
    // The two are the deposit and its first refund.
    EXPECT_EQ(almacen->pagos(id).size(), 2u) << "nothing refused was kept";
    // 10000.00 paid less 4000.00 given back is 6000.00, so 4500000 - 600000 = 3900000 cents are
    // still owed.
    EXPECT_EQ(saldo_de(*almacen, id).saldo, std::optional<std::int64_t>(4500000 - 600000));
    // The other side of the limit: 600000 is taken where 600001 was refused, which also shows that
    // the refused refunds used up none of the deposit.
    ASSERT_TRUE(
        almacen->registrar_pago(id, cobro(TipoPago::devolucion, 600000, "Efectivo", "Pedro", sena.numero))
            .aceptada())
        << "all that is left may still be given back";
}

TEST_P(Contrato, AnOrderWhoseAmountIsATextHasNoBalance)
{
    // An amount may be free text, and the order still takes payments; only what depends on a price
    // is missing.
    const std::int64_t id = almacen->insertar(orden("Ana", "a convenir"));
    ASSERT_TRUE(almacen->registrar_pago(id, cobro(TipoPago::sena, 500000)).aceptada());
    const Saldo saldo = saldo_de(*almacen, id);
    // Neither the price nor the balance falls back to zero, which would read as an order with
    // nothing to pay.
    EXPECT_EQ(saldo.precio, std::nullopt);
    EXPECT_EQ(saldo.saldo, std::nullopt);
    EXPECT_EQ(saldo.pagado(), 500000) << "what was paid still counts";
    EXPECT_EQ(saldo.sin_saldo, "el monto «a convenir» no es un número");
}

// Two counters taking money for the same order at once: every payment kept, and a payment refunded by both
// at once given back only as far as it goes.
TEST_P(Contrato, TwoDesksPayingTheSameOrderAtOnceAreBothKept)
{
    // 1000 pesos are 100000 cents, and each desk pays 20 times 1.00.
    const std::int64_t id = almacen->insertar(orden("Ana", "1000"));
    constexpr int cada_una = 20;
    // Holds each thread until both have opened their store, so the payments overlap instead of one
    // desk ending before the other starts.
    std::latch juntas(2);
    // Each thread works on a store of its own from `abrir_para_hilo` and writes to a vector of its
    // own, so the test needs no lock; the answers are checked once both have ended.
    const auto pagar = [&](const char* metodo, const char* atendio, std::vector<Aceptacion>& hechas) {
        const std::unique_ptr<Almacen> puesto = almacen->abrir_para_hilo();
        juntas.arrive_and_wait();
        for (int i = 0; i < cada_una; ++i)
            hechas.push_back(puesto->registrar_pago(id, cobro(TipoPago::pago, 100, metodo, atendio)));
    };
    std::vector<Aceptacion> de_laura, de_pedro;
    {
        // The threads are joined where this block closes, so both vectors are complete before they
        // are read.
        std::jthread una([&] { pagar("Efectivo", "Laura", de_laura); });
        std::jthread otra([&] { pagar("Tarjeta", "Pedro", de_pedro); });
    }
    for (const auto* hechas : {&de_laura, &de_pedro})
        for (const Aceptacion& hecha : *hechas)
            EXPECT_TRUE(hecha.aceptada()) << hecha.motivo;
    const std::vector<Pago> pagos = almacen->pagos(id);
    EXPECT_EQ(pagos.size(), 2u * cada_una);
    // Forty payments of 100 cents come to 4000, leaving 96000; a payment lost between the desks
    // would leave more.
    EXPECT_EQ(saldo_de(*almacen, id).saldo, std::optional<std::int64_t>(100000 - 2 * cada_una * 100));

    // Repeated because one round may happen to run in turn. Each round pays 10.00 and both desks
    // try to give back 6.00 of it: the two together would be 12.00, so one has to be refused.
    for (int vuelta = 0; vuelta < 5; ++vuelta) {
        const Aceptacion pago = almacen->registrar_pago(id, cobro(TipoPago::pago, 1000));
        std::latch a_la_vez(2);
        Aceptacion primera, segunda;
        const auto devolver = [&](Aceptacion& hecha) {
            const std::unique_ptr<Almacen> puesto = almacen->abrir_para_hilo();
            a_la_vez.arrive_and_wait();
            hecha = puesto->registrar_pago(
                id, cobro(TipoPago::devolucion, 600, "Efectivo", "Laura", pago.numero));
        };
        {
            std::jthread una([&] { devolver(primera); });
            std::jthread otra([&] { devolver(segunda); });
        }
        // Different answers mean that exactly one was accepted; both accepted, or both refused,
        // fails.
        EXPECT_NE(primera.aceptada(), segunda.aceptada())
            << "round " << vuelta << ": one refund of 6.00 of 10.00";
    }
    // Every round leaves 1000 - 600 = 400 cents paid, so the balance ends at 100000 - 4000 - 2000
    // = 94000.
    EXPECT_EQ(saldo_de(*almacen, id).saldo, std::optional<std::int64_t>(100000 - 4000 - 5 * (1000 - 600)));
}

// The desk read the order, then another desk or program deleted it: the payment is refused with its number.
TEST_P(Contrato, APaymentOnAnOrderDeletedMeanwhileIsRefusedWithItsNumber)
{
    struct Caso {
        const char* descripcion;
        // Takes the number as an argument because each case deletes an order inserted inside the
        // loop.
        std::function<void(std::int64_t)> borrar;
    };
    // The second way goes straight to the table, past the store's own methods, so the store has to
    // notice an order gone without its help.
    const Caso casos[] = {
        {"deleted at another desk", [&](std::int64_t id) { almacen->abrir_para_hilo()->eliminar(id); }},
        {"deleted by another program",
         [&](std::int64_t id) { por_fuera("DELETE FROM registros WHERE id = #", id); }},
    };
    for (const Caso& caso : casos) {
        const std::int64_t id = almacen->insertar(orden("Ana", "100"));
        // Reads the order first, as the desk would have, so that having seen it before cannot make
        // the payment pass.
        ASSERT_TRUE(almacen->leer(id));
        caso.borrar(id);
        const Aceptacion pago = almacen->registrar_pago(id, cobro(TipoPago::pago, 100));
        EXPECT_EQ(pago.desenlace, Aceptacion::Desenlace::sin_orden) << caso.descripcion;
        EXPECT_NE(pago.motivo.find("la orden " + std::to_string(id) + " ya no existe"), std::string::npos)
            << caso.descripcion << ": " << pago.motivo;
        // A quote for a missing order gets the same answer as a payment.
        const Aceptacion cotizado = almacen->guardar_presupuesto(id, presupuesto(100));
        EXPECT_EQ(cotizado.desenlace, Aceptacion::Desenlace::sin_orden) << caso.descripcion;
        // Refusing is not enough: nothing may stay behind under the number of an order that is
        // gone.
        EXPECT_TRUE(almacen->pagos(id).empty()) << caso.descripcion;
        EXPECT_FALSE(almacen->leer_presupuesto(id)) << caso.descripcion;
    }

    // A deletion that is undone is another matter: of 100.00 with a deposit of 50.00, 5000 cents
    // must still be owed after `restaurar`.
    const std::int64_t id = almacen->insertar(orden("Beto", "100"));
    ASSERT_TRUE(almacen->registrar_pago(id, cobro(TipoPago::sena, 5000)).aceptada());
    almacen->eliminar(id);
    ASSERT_TRUE(almacen->restaurar(id));
    EXPECT_EQ(saldo_de(*almacen, id).saldo, std::optional<std::int64_t>(5000))
        << "an order brought back keeps what was paid for it";
}

// The day's cash walks the payments of a span of time, whatever their order, oldest first.
TEST_P(Contrato, WalksExactlyThePaymentsBetweenTwoTimesInTimeOrder)
{
    // Payments of two orders are made in turn, so a walk that went order by order would give
    // another sequence than one by time.
    const std::int64_t ana = almacen->insertar(orden("Ana", "100"));
    const std::int64_t beto = almacen->insertar(orden("Beto", "100"));
    std::vector<std::int64_t> hechos;
    for (const std::int64_t id : {ana, beto, ana, beto, ana}) {
        hechos.push_back(almacen->registrar_pago(id, cobro(TipoPago::pago, 100)).numero);
        // Keeps the payments' times apart, so that a limit taken from one payment falls on that
        // payment alone.
        std::this_thread::sleep_for(3ms);
    }
    // Reads the times back from the store and matches them by number, so that `horas[i]` belongs
    // to `hechos[i]` although the payments are listed by order here.
    std::vector<Hora> horas(hechos.size());
    for (const std::int64_t id : {ana, beto})
        for (const Pago& pago : almacen->pagos(id))
            for (std::size_t i = 0; i < hechos.size(); ++i)
                if (hechos[i] == pago.numero)
                    horas[i] = pago.hora;

    struct Caso {
        const char* descripcion;
        Hora desde;
        Hora hasta;
        std::vector<std::int64_t> vistos;
    };
    // The start is inside the span and the end is not: from `horas[1]` to `horas[4]` come payments
    // 1, 2 and 3, and the last one needs a millisecond more. Equal limits therefore hold nothing,
    // not even the payment made at that time.
    const Caso casos[] = {
        {"from the second on, before the last", horas[1], horas[4], {hechos[1], hechos[2], hechos[3]}},
        {"all of them", horas[0], horas[4] + 1ms, hechos},
        {"a span ending where it starts", horas[2], horas[2], {}},
        {"a span after them", horas[4] + 1ms, horas[4] + 24h, {}},
    };
    for (const Caso& caso : casos) {
        std::vector<Pago> vistos;
        almacen->recorrer_pagos_entre(caso.desde, caso.hasta,
                                      [&](const Pago& pago) { vistos.push_back(pago); });
        EXPECT_EQ(numeros(vistos), caso.vistos) << caso.descripcion;
    }

    // The stop is asked for before the walk begins, over a span that does hold payments: it must
    // throw, since returning normally would pass for a finished walk.
    std::stop_source parar;
    parar.request_stop();
    EXPECT_THROW(almacen->recorrer_pagos_entre(
                     horas[0], horas[4], [](const Pago&) {}, parar.get_token()),
                 LecturaInterrumpida);
}

TEST_P(Contrato, KeepsAQuoteAndItsApprovalEachNotedInTheHistory)
{
    const std::int64_t id = almacen->insertar(orden("Ana", ""));
    EXPECT_FALSE(almacen->leer_presupuesto(id));
    const Hora antes = hora_actual();
    ASSERT_TRUE(almacen->guardar_presupuesto(id, presupuesto(4500000)).aceptada());
    std::optional<PresupuestoGuardado> leido = almacen->leer_presupuesto(id);
    ASSERT_TRUE(leido);
    EXPECT_EQ(leido->presupuesto, presupuesto(4500000));
    EXPECT_GE(leido->hecho, antes);
    EXPECT_FALSE(leido->decidido);
    EXPECT_EQ(leido->puesto, nombre_puesto());
    // Kept to compare after the approval, which must set a time of its own and leave this one
    // alone.
    const Hora hecho = leido->hecho;

    // Lets the clock move on, as the decision is checked to be strictly later than the quote.
    std::this_thread::sleep_for(3ms);
    const Presupuesto aprobado = presupuesto(4500000, EstadoPresupuesto::aprobado, "teléfono");
    ASSERT_TRUE(almacen->guardar_presupuesto(id, aprobado).aceptada());
    leido = almacen->leer_presupuesto(id);
    EXPECT_EQ(leido->presupuesto, aprobado);
    EXPECT_EQ(leido->hecho, hecho) << "approving keeps when it was quoted";
    ASSERT_TRUE(leido->decidido);
    EXPECT_GT(*leido->decidido, hecho);

    // The history comes newest first: entry 0 is the approval and entry 1 the first saving, whose
    // earlier value is empty because there was no quote. Once answered, the text gives the way the
    // answer came in place of the valid-until date.
    const std::vector<NotaDetalle> notas = almacen->historial_detalles(id);
    ASSERT_EQ(notas.size(), 2u);
    EXPECT_EQ(notas[0].campo, "presupuesto");
    EXPECT_EQ(notas[0].antes, "Pendiente · $ 45000.00 · válido hasta 31/12/2026");
    EXPECT_EQ(notas[0].despues, "Aprobado · teléfono · $ 45000.00");
    EXPECT_EQ(notas[1].antes, "");
    EXPECT_EQ(notas[1].despues, "Pendiente · $ 45000.00 · válido hasta 31/12/2026");

    // Saving an equal quote adds no note and leaves the time of the decision as it was.
    ASSERT_TRUE(almacen->guardar_presupuesto(id, aprobado).aceptada());
    EXPECT_EQ(almacen->historial_detalles(id).size(), 2u) << "saving the same quote notes nothing";
    EXPECT_EQ(almacen->leer_presupuesto(id)->decidido, leido->decidido);

    struct Caso {
        const char* descripcion;
        Presupuesto presupuesto;
        const char* motivo;
    };
    // Each case breaks one rule: the amount must be above zero, an answered quote says how the
    // answer came, and a pending one must not.
    const Caso casos[] = {
        {"a quote of nothing", presupuesto(0), "mayor que cero"},
        {"a refusal not saying how it came", presupuesto(100, EstadoPresupuesto::rechazado),
         "cómo respondió"},
        {"a pending quote with an answer", presupuesto(100, EstadoPresupuesto::pendiente, "WhatsApp"),
         "pendiente"},
    };
    for (const Caso& caso : casos) {
        const Aceptacion rechazo = almacen->guardar_presupuesto(id, caso.presupuesto);
        EXPECT_EQ(rechazo.desenlace, Aceptacion::Desenlace::rechazada) << caso.descripcion;
        EXPECT_NE(rechazo.motivo.find(caso.motivo), std::string::npos)
            << caso.descripcion << ": " << rechazo.motivo;
    }
    // The approved quote and its two notes are still what the store holds after the three
    // refusals.
    EXPECT_EQ(almacen->leer_presupuesto(id)->presupuesto, aprobado) << "nothing refused was kept";
    EXPECT_EQ(almacen->historial_detalles(id).size(), 2u);
}

// Moving a workshop to its server carries its money: every payment with its number, which refunds name,
// and every quote, the server giving new payments numbers past them.
TEST_P(Contrato, ACopyToAServerCarriesPaymentsAndQuotes)
{
    EXIGIR_SERVIDOR_POSTGRES();
    const std::int64_t id = almacen->insertar(orden("Ana", "45000"));
    const Aceptacion sena =
        almacen->registrar_pago(id, cobro(TipoPago::sena, 1000000, "Transferencia", "Laura"));
    // The refund points at the deposit by number, so the copy is right only if the numbers are
    // carried and not given anew.
    almacen->registrar_pago(id, cobro(TipoPago::devolucion, 250, "Efectivo", "Pedro", sena.numero));
    // A payment of another order, one whose amount is a text, makes three in all.
    almacen->registrar_pago(almacen->insertar(orden("Beto", "a convenir")), cobro(TipoPago::pago, 99));
    ASSERT_TRUE(almacen->guardar_presupuesto(id, presupuesto(4500000)).aceptada());
    ASSERT_TRUE(
        almacen->guardar_presupuesto(id, presupuesto(4500000, EstadoPresupuesto::rechazado, "WhatsApp"))
            .aceptada());

    const std::string destino = servidor_postgres::crear_base();
    copiar_a_servidor(*almacen, std::nullopt, destino);
    const std::unique_ptr<Almacen> servidor = abrir_almacen(destino);

    // Walks the payments of all orders with no limits of time, so two stores can be compared
    // whole.
    const auto todos = [](Almacen& de) {
        std::vector<Pago> pagos;
        de.recorrer_pagos([&](const Pago& pago) { pagos.push_back(pago); });
        return pagos;
    };
    const std::vector<Pago> copiados = todos(*servidor);
    // Compares entire payments and their sequence, numbers included.
    EXPECT_EQ(copiados, todos(*almacen));
    EXPECT_EQ(copiados.size(), 3u);
    EXPECT_EQ(servidor->leer_presupuesto(id), almacen->leer_presupuesto(id));
    EXPECT_EQ(servidor->historial_detalles(id).front().despues, "Rechazado · WhatsApp · $ 45000.00");

    // A new refund on the server, naming the deposit by its old number, is accepted only if that
    // payment arrived with it.
    const Aceptacion mas =
        servidor->registrar_pago(id, cobro(TipoPago::devolucion, 100, "Efectivo", "Pedro", sena.numero));
    ASSERT_TRUE(mas.aceptada()) << mas.motivo;
    // A number given twice would leave a refund pointing at two payments, so new ones must start
    // past the highest copied.
    EXPECT_GT(mas.numero, copiados.back().numero);
    // The deposit lowers the balance by 1000000 and the refunds of 250 and 100 raise it by 350,
    // giving 3500350 cents.
    EXPECT_EQ(saldo_de(*servidor, id).saldo, std::optional<std::int64_t>(4500000 - 1000000 + 350));
}
