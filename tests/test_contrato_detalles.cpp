// What every store must do with an order's further details: the same table of backends as the orders'.
#include "contrato.h"

#include "store/almacen.h"
#include "store/detalles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <vector>

using namespace store;

namespace {

// Builds the same values on every call, so a test can save one result and compare what the store
// returns with a fresh one. The code must stay "0-1-4-7-8", because the history checks search for
// that exact text.
Detalles detalles_completos()
{
    Detalles detalles;
    detalles.telefono = "11 2233-4455";
    detalles.telefono2 = "4567-8901";
    detalles.correo = "ana@example.com";
    detalles.imei = "356938035643809";
    detalles.tipo_codigo = TipoCodigo::patron;
    detalles.codigo = "0-1-4-7-8";
    // The accessories are joined with the or operator into one value, and the free text beside
    // them is a separate field.
    detalles.accesorios = cargador | funda;
    detalles.otros_accesorios = "Lápiz óptico";
    detalles.condicion = "Pantalla rayada, esquina golpeada";
    detalles.prometida = "24/12/2026";
    detalles.dias_garantia = 90;
    detalles.garantia_de = 7;
    return detalles;
}

// Reduces the notes to their field names, keeping the store's order, so one comparison checks both
// which fields were noted and in what sequence.
std::vector<std::string> campos(const std::vector<NotaDetalle>& notas)
{
    std::vector<std::string> nombres;
    for (const NotaDetalle& nota : notas)
        nombres.push_back(nota.campo);
    return nombres;
}

// Whether any change the history keeps holds the text, before or after.
bool historial_menciona(Almacen& almacen, std::int64_t id, const std::string& texto)
{
    // Searches inside the texts rather than comparing them whole, so a code buried in a longer
    // note is found too. It covers every note the store returns for the order, not just the
    // newest.
    const std::vector<NotaDetalle> notas = almacen.historial_detalles(id);
    return std::any_of(notas.begin(), notas.end(), [&](const NotaDetalle& nota) {
        return nota.antes.find(texto) != std::string::npos || nota.despues.find(texto) != std::string::npos;
    });
}

// Takes the record by value, so the caller's copy keeps its old status. The id is written into it
// because actualizar receives nothing but the record and has no other way to know which order to
// change.
Registro con_estado(Registro registro, std::int64_t id, const char* estado)
{
    registro.id = id;
    registro.estado = estado;
    return registro;
}

} // namespace

TEST_P(Contrato, KeepsAnOrdersDetailsAndEachChangeOfThemWithoutTheCode)
{
    // Inserting an order creates no details: leer_detalles gives an empty optional until the first
    // save, not a set of blank fields.
    const std::int64_t id = almacen->insertar(orden("Ana Pérez"));
    EXPECT_FALSE(almacen->leer_detalles(id)) << "no details before any are saved";

    const Detalles primeros = detalles_completos();
    ASSERT_TRUE(almacen->guardar_detalles(id, primeros));
    const std::optional<DetallesGuardados> leidos = almacen->leer_detalles(id);
    ASSERT_TRUE(leidos);
    EXPECT_EQ(leidos->detalles, primeros);
    EXPECT_FALSE(leidos->entregada);
    EXPECT_FALSE(leidos->aviso);
    // Twelve values were set but ten notes are expected: the type of code and the other
    // accessories get no note of their own. The notes of a single save are also ordered, the phone
    // being written first and so listed last.
    EXPECT_EQ(campos(almacen->historial_detalles(id)),
              (std::vector<std::string>{"garantia_de", "garantia", "prometida", "condicion", "accesorios",
                                        "codigo", "imei", "correo", "telefono2", "telefono"}))
        << "newest first";

    // Three noted fields change here: phone, code and warranty. The new type of code again adds no
    // note, so the history grows from 10 to 13.
    Detalles segundos = primeros;
    segundos.telefono = "+54 9 11 5555-0000";
    segundos.codigo = "4827";
    segundos.tipo_codigo = TipoCodigo::pin;
    segundos.dias_garantia.reset();
    ASSERT_TRUE(almacen->guardar_detalles(id, segundos));
    EXPECT_EQ(almacen->leer_detalles(id)->detalles, segundos);
    const std::vector<NotaDetalle> notas = almacen->historial_detalles(id);
    // Must be an ASSERT: the lines below index the first three notes, which would be out of bounds
    // in a shorter history.
    ASSERT_EQ(campos(notas).size(), 13u);
    EXPECT_EQ(notas[0].campo, "garantia") << "newest first";
    // Clearing an optional value is noted as a change to an empty text, so 90 days become "90"
    // before and "" after.
    EXPECT_EQ(notas[0].antes, "90");
    EXPECT_EQ(notas[0].despues, "");
    EXPECT_EQ(notas[2].campo, "telefono");
    EXPECT_EQ(notas[2].antes, "11 2233-4455");
    EXPECT_EQ(notas[2].despues, "+54 9 11 5555-0000");
    EXPECT_EQ(notas[1].campo, "codigo");
    // The note records that the code changed with a fixed word in place of the value, so the
    // history can be shown without revealing it.
    EXPECT_EQ(notas[1].despues, "cambiado");
    // Both the new code and the one it replaced are looked for, since a note has a before and an
    // after and either could leak one.
    EXPECT_FALSE(historial_menciona(*almacen, id, "4827"));
    EXPECT_FALSE(historial_menciona(*almacen, id, "0-1-4-7-8"));
    EXPECT_EQ(notas[0].id, id);
    EXPECT_FALSE(notas[0].puesto.empty());

    // Saving compares with what is stored and notes differences only, so an identical save
    // succeeds and the count stays at 13.
    ASSERT_TRUE(almacen->guardar_detalles(id, segundos));
    EXPECT_EQ(almacen->historial_detalles(id).size(), 13u) << "saving the same details notes nothing";
}

TEST_P(Contrato, DetailsAndNoticesOfAnOrderNoLongerStoredAreRefusedChangingNothing)
{
    const std::int64_t id = almacen->insertar(orden("Ana"));
    ASSERT_TRUE(almacen->guardar_detalles(id, detalles_completos()));
    // This order is deleted before it ever had details, unlike the first one. That is why reading
    // its details gives nothing below, while the first order's survive its own deletion.
    const std::int64_t borrada = almacen->insertar(orden("Beto"));
    almacen->eliminar(borrada);

    EXPECT_FALSE(almacen->guardar_detalles(borrada, detalles_completos()));
    EXPECT_FALSE(almacen->anotar_aviso(borrada, "WhatsApp"));
    // An id that was never handed out is refused just like that of a deleted order.
    EXPECT_FALSE(almacen->guardar_detalles(id + 1000, detalles_completos()));
    EXPECT_FALSE(almacen->leer_detalles(borrada));
    EXPECT_TRUE(almacen->historial_detalles(borrada).empty());

    almacen->eliminar(id);
    EXPECT_TRUE(almacen->leer_detalles(id))
        << "a deleted order keeps its details for when it is brought back";
    EXPECT_TRUE(almacen->restaurar(id));
    EXPECT_EQ(almacen->leer_detalles(id)->detalles, detalles_completos());
}

// However the order becomes ENTREGADO, its code goes in the same write, and the history says so without it.
TEST_P(Contrato, TheUnlockCodeIsErasedWhenTheOrderIsDelivered)
{
    // Each case is one way to bring an order to ENTREGADO. The function must leave the order in
    // that status, as the checks after it are shared by all the cases.
    struct Caso {
        const char* descripcion;
        std::function<void(Almacen&, std::int64_t)> entregar;
    };
    const Caso casos[] = {
        {"an update",
         [](Almacen& de, std::int64_t id) { de.actualizar(con_estado(*de.leer(id), id, "ENTREGADO")); }},
        {"a save over the order as read",
         [](Almacen& de, std::int64_t id) {
             // The record as read is kept unchanged, because the conditional write needs it along
             // with its version to tell whether the order is still intact. The version comes from
             // listar, since leer returns just the record.
             const Registro leida = *de.leer(id);
             std::int64_t version = 0;
             de.listar({}, [&](const FilaLeida& fila) {
                 if (fila.id == id)
                     version = fila.version;
             });
             EXPECT_EQ(
                 de.actualizar_si_intacta(con_estado(leida, id, "ENTREGADO"), {leida, version}).desenlace,
                 Escritura::Desenlace::hecha);
         }},
        {"another program sets the status, then the details are saved again with the code",
         [](Almacen& de, std::int64_t id) {
             // The details arrive after the status here, so erasing the code at the change of
             // status is not enough: guardar_detalles must also drop a code given for an order
             // already delivered.
             Registro entregada = con_estado(*de.leer(id), id, "ENTREGADO");
             de.actualizar(entregada);
             de.guardar_detalles(id, detalles_completos());
         }},
    };
    for (const Caso& caso : casos) {
        // Every case gets its own undelivered order with a code already saved, so there is
        // something to erase and no earlier delivery time to confuse the check.
        const std::int64_t id = almacen->insertar(orden("Ana", "0", "Celular", "REPARADO"));
        ASSERT_TRUE(almacen->guardar_detalles(id, detalles_completos()));
        // Taken before the delivery, so the stored time can be equal or later but not earlier.
        const Hora antes = hora_actual();
        caso.entregar(*almacen, id);
        const std::optional<DetallesGuardados> leidos = almacen->leer_detalles(id);
        ASSERT_TRUE(leidos) << caso.descripcion;
        EXPECT_EQ(leidos->detalles.codigo, "") << caso.descripcion;
        EXPECT_EQ(leidos->detalles.tipo_codigo, TipoCodigo::ninguno) << caso.descripcion;
        EXPECT_EQ(leidos->detalles.telefono, "11 2233-4455") << caso.descripcion << ": the rest stays";
        ASSERT_TRUE(leidos->entregada) << caso.descripcion;
        EXPECT_GE(*leidos->entregada, antes) << caso.descripcion;
        EXPECT_EQ(almacen->historial_detalles(id).front().campo, "codigo") << caso.descripcion;
        // An erasure must read differently from an edit, which is noted as "cambiado", so the
        // history shows which of the two happened.
        EXPECT_NE(almacen->historial_detalles(id).front().despues, "cambiado") << caso.descripcion;
        EXPECT_FALSE(historial_menciona(*almacen, id, "0-1-4-7-8")) << caso.descripcion;
    }

    // A warranty runs from the first delivery: handed back again later, the order keeps that time.
    const std::int64_t id = almacen->insertar(orden("Beto", "0", "TV", "ENTREGADO"));
    // The order was inserted already delivered, with no change of status to react to, yet saving
    // its details must still yield a delivery time and discard the code.
    ASSERT_TRUE(almacen->guardar_detalles(id, detalles_completos()));
    const Hora primera = *almacen->leer_detalles(id)->entregada;
    EXPECT_EQ(almacen->leer_detalles(id)->detalles.codigo, "") << "an order stored delivered keeps no code";
    almacen->actualizar(con_estado(*almacen->leer(id), id, "REPARADO"));
    // Lets the clock move on before the second delivery. Without the pause, a store that wrongly
    // stamped a new time could produce the same value and pass.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    almacen->actualizar(con_estado(*almacen->leer(id), id, "ENTREGADO"));
    EXPECT_EQ(*almacen->leer_detalles(id)->entregada, primera);
}

TEST_P(Contrato, ANoticeIsKeptWithTheStatusItToldOf)
{
    const std::int64_t id = almacen->insertar(orden("Ana", "0", "TV", "REPARADO"));
    const Hora antes = hora_actual();
    ASSERT_TRUE(almacen->anotar_aviso(id, "WhatsApp"));
    std::optional<DetallesGuardados> leidos = almacen->leer_detalles(id);
    // Checks the optional and the notice inside it together, because the lines below dereference
    // both.
    ASSERT_TRUE(leidos && leidos->aviso);
    EXPECT_EQ(leidos->aviso->via, "WhatsApp");
    EXPECT_EQ(leidos->aviso->estado, "REPARADO");
    EXPECT_EQ(leidos->aviso->puesto, nombre_puesto());
    EXPECT_GE(leidos->aviso->hora, antes);
    EXPECT_TRUE(leidos->detalles.vacios()) << "a notice alone gives the order no details";

    ASSERT_TRUE(almacen->guardar_detalles(id, detalles_completos()));
    EXPECT_TRUE(almacen->leer_detalles(id)->aviso) << "saving the details keeps the notice";
    // The status moves on before the second notice, which must record the status at the time it
    // was sent. leer_detalles gives just the latest notice; the earlier one remains in the
    // history.
    almacen->actualizar(con_estado(*almacen->leer(id), id, "SIN REPARACION"));
    ASSERT_TRUE(almacen->anotar_aviso(id, "Correo"));
    leidos = almacen->leer_detalles(id);
    EXPECT_EQ(leidos->aviso->via, "Correo");
    EXPECT_EQ(leidos->aviso->estado, "SIN REPARACION");
    const std::vector<NotaDetalle> notas = almacen->historial_detalles(id);
    EXPECT_EQ(notas.front().campo, "aviso");
    EXPECT_EQ(notas.front().despues, "Correo · SIN REPARACION");
    // The oldest note is the first notice, as it was written before the details were saved. It
    // still says REPARADO although the order's status has changed since.
    EXPECT_EQ(notas.back().despues, "WhatsApp · REPARADO");
}

// The list's view of the details: every order that has some, with what finds it by phone and what waits.
TEST_P(Contrato, HandsOverEveryOrdersDetailsFoundByTheirDigitsHoweverTyped)
{
    const std::int64_t ana = almacen->insertar(orden("Ana", "0", "TV", "REPARADO"));
    const std::int64_t beto = almacen->insertar(orden("Beto"));
    // Has no details and no notice, so the traversal must skip it: three orders are stored and two
    // are expected.
    almacen->insertar(orden("Carla"));
    Detalles de_ana;
    de_ana.telefono = "11 2233-4455";
    de_ana.prometida = "20/12/2026";
    almacen->guardar_detalles(ana, de_ana);
    almacen->anotar_aviso(ana, "WhatsApp");
    Detalles de_beto;
    de_beto.telefono2 = "+34 612 34 56 78";
    de_beto.imei = "35-693803-564380-9";
    almacen->guardar_detalles(beto, de_beto);

    std::vector<Seguimiento> seguidos;
    almacen->recorrer_seguimiento([&](const Seguimiento& seguimiento) { seguidos.push_back(seguimiento); });
    // The traversal promises no order, so the results are sorted by id; the order inserted first
    // is then expected first.
    std::sort(seguidos.begin(), seguidos.end(), [](const auto& a, const auto& b) { return a.id < b.id; });
    ASSERT_EQ(seguidos.size(), 2u) << "only the orders with details";
    EXPECT_EQ(seguidos[0].id, ana);
    EXPECT_EQ(seguidos[0].prometida, "20/12/2026");
    ASSERT_TRUE(seguidos[0].aviso);
    EXPECT_EQ(seguidos[0].aviso->estado, "REPARADO");
    EXPECT_EQ(seguidos[1].imei, "35-693803-564380-9");

    struct Caso {
        const char* tecleado;
        std::vector<std::int64_t> encontradas;
    };
    // Punctuation is ignored and a longer number may match by its ending: "+54 9 11 2233 4455"
    // becomes 5491122334455, which ends in the stored 1122334455. The eight digits 22334455 are
    // enough, but 4455 is too short to identify anyone, and one different digit rules out a match.
    const Caso casos[] = {
        {"11 2233-4455", {ana}},     {"+54 9 11 2233 4455", {ana}},
        {"1122334455", {ana}},       {"22334455", {ana}},
        {"612345678", {beto}},       {"0034612345678", {beto}},
        {"356938035643809", {beto}}, {"4455", {}},
        {"11 2233-4456", {}},
    };
    for (const Caso& caso : casos) {
        std::vector<std::int64_t> encontradas;
        // Each order has some of these fields empty, so an empty field must match nothing. Joining
        // the three tests with "or" adds an order once even if several fields match.
        for (const Seguimiento& seguimiento : seguidos)
            if (mismos_digitos(caso.tecleado, seguimiento.telefono) ||
                mismos_digitos(caso.tecleado, seguimiento.telefono2) ||
                mismos_digitos(caso.tecleado, seguimiento.imei))
                encontradas.push_back(seguimiento.id);
        EXPECT_EQ(encontradas, caso.encontradas) << caso.tecleado;
    }

    // The stop is requested before the traversal begins, so the store must notice it and throw
    // instead of returning normally, which would look like a complete list.
    std::stop_source parar;
    parar.request_stop();
    EXPECT_THROW(almacen->recorrer_seguimiento([](const Seguimiento&) {}, parar.get_token()),
                 LecturaInterrumpida);
}

TEST_P(Contrato, OffersTheClientsOfEarlierOrdersByNameOrPhone)
{
    // Saves an order with just a name and a phone, and returns its id so that the caller can
    // delete it.
    const auto guardar = [&](const char* nombre, const char* telefono) {
        const std::int64_t id = almacen->insertar(orden(nombre));
        Detalles detalles;
        detalles.telefono = telefono;
        almacen->guardar_detalles(id, detalles);
        return id;
    };
    guardar("María Núñez", "11 2233-4455");
    guardar("María Núñez", "11 2233-4455"); // a second order of hers
    guardar("Mario Gómez", "351 444-5555");
    const std::int64_t borrada = guardar("Marta Borrada", "11 9999-0000");
    almacen->eliminar(borrada);
    // Its name begins with "mar" too, but it has no details, so it must not be offered. The
    // deleted order above is left out likewise.
    almacen->insertar(orden("Martín sin detalles"));

    struct Caso {
        const char* tecleado;
        std::size_t limite;
        std::vector<ClienteConocido> ofrecidos;
    };
    const ClienteConocido maria{"María Núñez", "11 2233-4455", ""};
    const ClienteConocido mario{"Mario Gómez", "351 444-5555", ""};
    // Names match from their start, ignoring case, accents and extra spaces. Phones match on their
    // first digits, so "351-4" is read as 3514 and finds 3514445555, but two digits are too few. A
    // client with two orders is offered once, the limit cuts the list, and "%" is plain text, not
    // a wildcard.
    const Caso casos[] = {
        {"mar", 10, {maria, mario}},
        {"MARÍA", 10, {maria}},
        {"maria nu", 10, {maria}},
        {"  Maria   Núñez", 10, {maria}},
        {"mar", 1, {maria}},
        {"112", 10, {maria}},
        {"11 22", 10, {maria}},
        {"351-4", 10, {mario}},
        {"11", 10, {}},
        {"", 10, {}},
        {"zz", 10, {}},
        {"%", 10, {}},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(almacen->clientes_conocidos(caso.tecleado, caso.limite), caso.ofrecidos) << caso.tecleado;
}

// Moving a workshop to its server carries every order's details and their history, the code included.
TEST_P(Contrato, HandsOverEveryDetailAndItsHistoryForACopy)
{
    const std::int64_t id = almacen->insertar(orden("Ana"));
    almacen->guardar_detalles(id, detalles_completos());
    std::vector<std::int64_t> ids;
    // Details are compared whole, so the code must be handed over too. The exact list of ids below
    // also fails if an order is visited twice.
    almacen->recorrer_detalles([&](std::int64_t de, const DetallesGuardados& guardados) {
        ids.push_back(de);
        EXPECT_EQ(guardados.detalles, detalles_completos());
    });
    EXPECT_EQ(ids, std::vector<std::int64_t>{id});
    std::size_t notas = 0;
    // Notes come from a traversal of their own, apart from the details. Their number must equal
    // that of the order's history, so none is lost or repeated.
    almacen->recorrer_notas_detalle([&](const NotaDetalle& nota) {
        EXPECT_EQ(nota.id, id);
        ++notas;
    });
    EXPECT_EQ(notas, almacen->historial_detalles(id).size());
}
