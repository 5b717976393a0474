// What every store must do, whatever keeps the orders: each backend joins by adding itself to
// `backends` below, and the whole table runs against it.
#include "causa.h"
#include "contrato.h"
#include "directorio_temporal.h"
#include "servidor_postgres.h"
#include "sesion_retenida.h"

#include "comun/fallo.h"
#include "store/almacen.h"
#include "store/columnas.h"
#include "store/escritura.h"
#include "store/modulos.h"
#include "store/numeros.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <functional>
#include <future>
#include <limits>
#include <memory>
#include <optional>
#include <ostream>
#include <stop_token>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include <poll.h>

using namespace store;

namespace {

// The database the last PostgreSQL store opened lives in, for the other program's writes.
std::string base_postgres;

// The entries are filled by position: the name, how to open an empty store, how to run SQL as
// another program, how to hold the lock that stops writers, and last the explanation for an absent
// server, which SQLite leaves out.
const Backend backends[] = {
    {"SQLite",
     [] {
         // The name is relative, so the store is made in the current directory. The outside SQL
         // and the held lock below reach the same file only while that directory has not changed.
         auto almacen = abrir_almacen("midata.db");
         almacen->crear_si_falta({});
         return almacen;
     },
     [](const std::string& sql) {
         // A connection of its own makes this write another program's in the eyes of the store
         // under test.
         SQLite::Database base("midata.db", SQLite::OPEN_READWRITE);
         // Waits up to five seconds for a lock held by the store instead of failing at once as
         // busy.
         base.setBusyTimeout(5000);
         base.exec(sql);
     },
     [] {
         // The promise tells the caller that the lock is truly held; returning earlier would let
         // the tested write slip in before it.
         std::promise<void> tomado;
         std::future<void> listo = tomado.get_future();
         // The lock lives on a thread of its own with its own connection. Dropping the last
         // pointer destroys the jthread, which asks it to stop and joins it, so the COMMIT is done
         // by the time the release returns.
         auto otro =
             std::make_shared<std::jthread>([tomado = std::move(tomado)](std::stop_token fin) mutable {
                 SQLite::Database base("midata.db", SQLite::OPEN_READWRITE);
                 // IMMEDIATE takes SQLite's write lock right away. A plain BEGIN would take none
                 // until its first write, and the store's writes would not have to wait.
                 base.exec("BEGIN IMMEDIATE");
                 tomado.set_value();
                 while (!fin.stop_requested())
                     std::this_thread::sleep_for(std::chrono::milliseconds(10));
                 base.exec("COMMIT");
             });
         listo.wait();
         // A shared_ptr<void> made from a typed one still destroys the real object, so the caller
         // can hold the lock without knowing what keeps it.
         return std::shared_ptr<void>(otro);
     }},
    {"PostgreSQL",
     [] {
         // Each opening makes a new database and points base_postgres at it. Once a test has
         // opened a second empty store, outside SQL and locks go to that one and no longer to the
         // first.
         base_postgres = servidor_postgres::crear_base();
         auto almacen = abrir_almacen(base_postgres);
         almacen->crear_si_falta({});
         return almacen;
     },
     [](const std::string& sql) { servidor_postgres::ejecutar_sql(base_postgres, sql); },
     [] {
         // EXCLUSIVE mode conflicts with the lock that any insert, update or delete needs, while
         // plain reads still get through.
         return std::shared_ptr<void>(
             std::make_shared<SesionRetenida>(base_postgres, "LOCK TABLE registros IN EXCLUSIVE MODE"));
     },
     servidor_postgres::explicar_ausencia},
};

// A listing copied out of its callback: Ids and names in the order the rows came, and the total
// the same call returned.
struct Listados {
    std::vector<std::int64_t> ids;
    std::vector<std::string> nombres;
    Valor total;
};

// Rows arrive through the callback and the total as the return value, so both come from a single
// call to the store. The default filter lists every order.
Listados listar(Almacen& almacen, const Filtro& filtro = {})
{
    Listados listados;
    listados.total = almacen.listar(filtro, [&](const FilaLeida& fila) {
        listados.ids.push_back(fila.id);
        listados.nombres.emplace_back(fila.textos[Nombre]);
    });
    return listados;
}

} // namespace

TEST_P(Contrato, StoresListsReadsUpdatesAndDeletesAnOrderWithEveryTextKept)
{
    Registro nueva = orden("Ana Pérez", "150");
    nueva.falla = std::string(1 << 20, 'x') + "ñ"; // a megabyte and a letter past ASCII
    nueva.reparacion = "  espacios y\nsaltos  ";
    const std::int64_t id = almacen->insertar(nueva);
    EXPECT_GT(id, 0);

    const std::optional<Registro> leida = almacen->leer(id);
    ASSERT_TRUE(leida);
    EXPECT_EQ(leida->id, id);
    // Monto stops the loop because an amount may change its kind on the way: typed as the text
    // "150", it comes back as the number 150.0 and is compared apart.
    for (int posicion = Nombre; posicion < Monto; ++posicion)
        EXPECT_EQ(texto_columna(*leida, posicion), texto_columna(nueva, posicion)) << "column " << posicion;
    EXPECT_EQ(leida->monto, Valor(150.0));

    Registro cambiada = orden("Ana Pérez", "38000", "TV", "REPARADO");
    cambiada.id = id;
    EXPECT_TRUE(almacen->actualizar(cambiada));
    EXPECT_EQ(almacen->leer(id)->estado, "REPARADO");
    // One Id in the listing shows that the update replaced the row and did not add a second one.
    EXPECT_EQ(listar(*almacen).ids, std::vector<std::int64_t>{id});

    EXPECT_TRUE(almacen->eliminar(id));
    EXPECT_FALSE(almacen->leer(id));
    EXPECT_TRUE(listar(*almacen).ids.empty());
}

// The order goes away behind the store's back. The three calls must then answer false or nothing
// instead of throwing, and the update must not bring the order back as a new row.
TEST_P(Contrato, AVanishedOrderIsNeitherUpdatedNorDeletedNorRead)
{
    const std::int64_t queda = almacen->insertar(orden("Ana"));
    const std::int64_t borrada = almacen->insertar(orden("Beto"));
    GetParam().ejecutar_por_fuera("DELETE FROM registros WHERE id = " + std::to_string(borrada));

    Registro cambiada = orden("Beto otra vez");
    cambiada.id = borrada;
    EXPECT_FALSE(almacen->actualizar(cambiada));
    EXPECT_FALSE(almacen->eliminar(borrada));
    EXPECT_FALSE(almacen->leer(borrada));
    EXPECT_EQ(listar(*almacen).ids, std::vector<std::int64_t>{queda});
}

TEST_P(Contrato, NeverGivesADeletedIdAgainAndListsInTheOrderStored)
{
    const std::int64_t primera = almacen->insertar(orden("Ana"));
    const std::int64_t segunda = almacen->insertar(orden("Beto"));
    ASSERT_GT(segunda, primera);
    // The order with the highest Id is the one to delete: numbering by the largest Id present plus
    // one would hand the same number out again.
    almacen->eliminar(segunda);
    const std::int64_t tercera = almacen->insertar(orden("Carla"));
    EXPECT_GT(tercera, segunda);
    EXPECT_EQ(listar(*almacen).ids, (std::vector<std::int64_t>{primera, tercera}));
}

// An amount is kept as typed: a number when it reads as one, otherwise the text itself.
TEST_P(Contrato, KeepsEachAmountAsTyped)
{
    struct Caso {
        const char* escrito;
        Valor leido;
    };
    // "0.10000000000000001" reads as the same double as 0.1, and "1e309" is past the largest
    // double and becomes infinity. A comma is no decimal point here, so "12,50" stays a text, and
    // an empty amount is an empty text, not zero.
    const Caso casos[] = {
        {"150", 150.0},
        {"12.50", 12.5},
        {"-20", -20.0},
        {"1e3", 1000.0},
        {" 7", 7.0},
        {"0.10000000000000001", 0.1},
        {"0.30000000000000004", 0.1 + 0.2},
        {"123456789012345678.25", 123456789012345678.25},
        {"1e309", std::numeric_limits<double>::infinity()},
        {"12,50", std::string("12,50")},
        {"15.000,00", std::string("15.000,00")},
        {"", std::string("")},
        {"doce", std::string("doce")},
    };
    for (const Caso& caso : casos) {
        const std::int64_t id = almacen->insertar(orden("Ana", caso.escrito));
        EXPECT_EQ(almacen->leer(id)->monto, caso.leido) << "typed as \"" << caso.escrito << "\"";
    }
    // What the list shows of a number saves back as the very same number, also where the store's
    // reading of the shortest text is one bit off.
    for (const double numero : {0.1, 0.1 + 0.2, 150.0, -20.0, 1e300, 2.564521627269983e+298, 5e-324,
                                1.7976931348623157e308, 123456789012345678.25, -2.2250738585072014e-308}) {
        // The comparison is exact, so a single lost bit fails. The list of numbers includes the
        // smallest double above zero, 5e-324, and the largest finite one.
        const std::int64_t id = almacen->insertar(orden("Ana", texto_numero(numero)));
        EXPECT_EQ(almacen->leer(id)->monto, Valor(numero)) << "written as " << texto_numero(numero);
    }
}

// LIKE's own rules: ASCII letters in any case, "%" and "_" as wildcards, other letters exactly.
TEST_P(Contrato, SearchesFindTheTextAnywhereInTheirColumn)
{
    // The names come in pairs that differ in case and accents: "José" and "JOSÉ" differ in a
    // letter past ASCII too, so a search for one must not find the other, while "ana" finds both
    // "Ana María" and "ANALÍA".
    for (const auto& [nombre, producto, estado] :
         {std::tuple{"Ana María", "Televisor", "POR REVISAR"}, std::tuple{"ANALÍA", "Radio", "REPARADO"},
          std::tuple{"José", "Tele 50%", "REPARADO"}, std::tuple{"JOSÉ", "Licuadora", "ENTREGADO"}})
        almacen->insertar(orden(nombre, "1", producto, estado));
    struct Caso {
        const char* descripcion;
        Filtro filtro;
        std::vector<std::string> nombres;
    };
    // "t%r" finds "Televisor" but not "Tele 50%", which has no r after its t. In "50%" the sign is
    // still a wildcard, one that here also covers the sign itself.
    const Caso casos[] = {
        {"every order", {}, {"Ana María", "ANALÍA", "José", "JOSÉ"}},
        {"ASCII letters in any case", {Nombre, "ana"}, {"Ana María", "ANALÍA"}},
        {"accented letters only as written", {Nombre, "José"}, {"José"}},
        {"the middle of a text", {Nombre, "mar"}, {"Ana María"}},
        {"the product's column", {Producto, "TELE"}, {"Ana María", "José"}},
        {"the status's column", {Estado, "reparado"}, {"ANALÍA", "José"}},
        {"'%' as any run of letters", {Producto, "t%r"}, {"Ana María"}},
        {"'_' as any one letter", {Estado, "entr_gado"}, {"JOSÉ"}},
        {"'%' standing for itself too", {Producto, "50%"}, {"José"}},
        {"nothing", {Nombre, "zzz"}, {}},
    };
    // The names are compared as a list, so the order of the rows counts as well as which ones were
    // found.
    for (const Caso& caso : casos)
        EXPECT_EQ(listar(*almacen, caso.filtro).nombres, caso.nombres) << caso.descripcion;
}

// The total adds numbers and a text's leading number, and is the same figure alone or with its listing.
TEST_P(Contrato, TotalsAddWhatTheListingShows)
{
    struct Caso {
        const char* descripcion;
        std::vector<std::string> montos;
        Valor total;
    };
    const double inf = std::numeric_limits<double>::infinity();
    // "12,50" counts as 12, which with 10 makes 22. Texts without a number add 0.0, but no orders
    // at all give an empty Valor, so the two cases stay apart. Two amounts of 1e308 overflow to
    // infinity, and opposite infinities, which have no sum, give an empty Valor again.
    const Caso casos[] = {
        {"no orders", {}, Valor{}},
        {"numbers", {"150", "12.5", "-2.5"}, 160.0},
        {"empty amounts", {"", "10"}, 10.0},
        {"a text's leading number", {"12,50", "10"}, 22.0},
        {"texts without one", {"doce", ""}, 0.0},
        {"huge amounts", {"1e308", "1e308"}, inf},
        {"infinities that cancel: no number at all", {"1e309", "-1e309"}, Valor{}},
    };
    for (const Caso& caso : casos) {
        // Each row needs a store without earlier amounts. The directory is declared before the
        // store so that the store is closed first when both go at the end of the pass.
        DirectorioTemporal propio;
        const auto limpio = GetParam().abrir_vacio();
        for (const std::string& monto : caso.montos)
            limpio->insertar(orden("Ana", monto));
        const Valor total = listar(*limpio).total;
        // The figure asked for alone and the one that came with the listing are compared with each
        // other first, then with the expected one.
        EXPECT_EQ(limpio->sumar({}), total) << caso.descripcion;
        EXPECT_EQ(total, caso.total) << caso.descripcion;
    }
}

TEST_P(Contrato, TheTotalOfASearchAddsOnlyWhatItLists)
{
    almacen->insertar(orden("Ana", "100"));
    almacen->insertar(orden("Beto", "20"));
    almacen->insertar(orden("Mariana", "3"));
    // "Mariana" holds "ana" in its middle, so 100 and 3 make 103. A total that ignored the filter
    // would be 123.
    const Listados anas = listar(*almacen, {Nombre, "ana"});
    EXPECT_EQ(anas.nombres, (std::vector<std::string>{"Ana", "Mariana"}));
    EXPECT_EQ(anas.total, Valor(103.0));
    EXPECT_EQ(almacen->sumar({Nombre, "ana"}), Valor(103.0));
}

// Another program saving while the list is read: the order is in both the listing and its total, or
// in neither.
TEST_P(Contrato, AListingAndItsTotalComeFromOneSnapshot)
{
    for (int i = 0; i < 50; ++i)
        almacen->insertar(orden("Ana", "1"));
    std::thread otro_programa;
    std::size_t filas = 0;
    // All 50 orders have the amount 1, so the total must equal the number of rows. An insert that
    // reached only the total would make it 1050 against 50 rows.
    const Valor total = almacen->listar({}, [&](const FilaLeida&) {
        if (filas++ == 0) {
            // The write runs on its own thread because it may have to wait until the listing ends;
            // done inside this callback, it could hold up the very listing it waits for.
            otro_programa = std::thread([&] {
                GetParam().ejecutar_por_fuera("INSERT INTO registros (nombre, monto) VALUES ('X', 1000)");
            });
            // Time for it to write before the listing goes on to its total.
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
        }
    });
    // Joined before the last check, so the outside insert is finished and the next listing must
    // show 51 orders.
    otro_programa.join();
    EXPECT_EQ(total, Valor(static_cast<double>(filas)));
    EXPECT_EQ(listar(*almacen).ids.size(), 51u);
}

// The stop is asked for inside the third row's callback, so the listing must throw before it
// delivers a fourth. The count left at 3 proves it.
TEST_P(Contrato, AStopRequestEndsAListingBetweenRows)
{
    for (int i = 0; i < 10; ++i)
        almacen->insertar(orden("Ana", "1"));
    std::stop_source parar;
    int filas = 0;
    EXPECT_THROW(almacen->listar(
                     {},
                     [&](const FilaLeida&) {
                         if (++filas == 3)
                             parar.request_stop();
                     },
                     parar.get_token()),
                 LecturaInterrumpida);
    EXPECT_EQ(filas, 3);
}

TEST_P(Contrato, TheMarkOfChangesMovesWithEveryWriteFromAnywhere)
{
    const std::string vacia = almacen->marca_cambios();
    // Asking for the mark must not move it, and two marks with no write between them are equal.
    // Marks are only compared for being equal or not; the test assumes no order among them.
    EXPECT_EQ(almacen->marca_cambios(), vacia);
    const std::int64_t id = almacen->insertar(orden("Ana"));
    const std::string tras_insertar = almacen->marca_cambios();
    EXPECT_NE(tras_insertar, vacia);
    // Another program's write, with the file's times unchanged to the tick as far as can be.
    GetParam().ejecutar_por_fuera("UPDATE registros SET estado = 'REPARADO' WHERE id = " +
                                  std::to_string(id));
    EXPECT_NE(almacen->marca_cambios(), tras_insertar);
}

// Whether the watcher heard of a write within half a second: a server's notice takes its time to come.
bool oyo(Vigia& vigia)
{
    // A watcher with a socket is given up to 500 milliseconds for the notice to arrive. One
    // without, shown by a negative number, is asked straight away. The result of poll does not
    // matter, as hubo_cambios has the last word.
    if (vigia.socket() >= 0) {
        pollfd espera{vigia.socket(), POLLIN, 0};
        ::poll(&espera, 1, 500);
    }
    return vigia.hubo_cambios();
}

TEST_P(Contrato, AWatcherHearsOfEveryWriteFromAnywhereAndOfNothingElse)
{
    // Inserted before the watcher exists, so the first case also proves that writes from before it
    // are not reported.
    const std::int64_t id = almacen->insertar(orden("Ana"));
    const auto vigia = almacen->vigilar();
    struct Caso {
        const char* descripcion;
        std::function<void()> hacer;
        bool se_oye;
    };
    // The cases share one watcher and one order, so their sequence matters: the delete has to
    // follow the updates, and the last case shows that asking once uses up the news of the delete
    // before it.
    const Caso casos[] = {
        {"nothing written", [] {}, false},
        {"a listing and a read",
         [&] {
             listar(*almacen);
             almacen->leer(id);
         },
         false},
        {"an insert here", [&] { almacen->insertar(orden("Bea")); }, true},
        {"an update here",
         [&] {
             Registro cambiada = orden("Ana María");
             cambiada.id = id;
             almacen->actualizar(cambiada);
         },
         true},
        {"another program's update",
         [&] {
             GetParam().ejecutar_por_fuera("UPDATE registros SET estado = 'REPARADO' WHERE id = " +
                                           std::to_string(id));
         },
         true},
        {"a delete here", [&] { almacen->eliminar(id); }, true},
        {"heard once only", [] {}, false},
    };
    for (const Caso& caso : casos) {
        caso.hacer();
        EXPECT_EQ(oyo(*vigia), caso.se_oye) << caso.descripcion;
    }
}

TEST_P(Contrato, CreatesItselfOnceAndChecksItsTable)
{
    EXPECT_TRUE(almacen->existe());
    // The store has been created already, so this must return false and leave the welcome
    // uncalled; FAIL inside it would report a call.
    EXPECT_FALSE(almacen->crear_si_falta([] { FAIL() << "no welcome for an existing store"; }));
    EXPECT_EQ(causa_de([&] { almacen->comprobar_tabla(); }), std::nullopt);
    // The figure is an estimate, so the test sets only an upper bound for a store without orders.
    EXPECT_LE(almacen->filas_estimadas(), 1000u);
}

// What a desk holds of a listed order: the listing's own values and version, never the form's texts.
Leida leer_listada(Almacen& almacen, std::int64_t id)
{
    // If the Id is not in the listing this comes back as first built, which is why the save test
    // compares the Id before going on.
    Leida leida;
    almacen.listar({}, [&](const FilaLeida& fila) {
        if (fila.id != id)
            return;
        leida.registro.id = fila.id;
        // texto is a pointer to the member of Registro that holds the column, and null for a
        // column that has none, which is skipped. A new text column in the table is therefore
        // copied without a change here.
        for (int posicion = 0; posicion < columnas_registro; ++posicion)
            if (const auto campo = columnas[static_cast<std::size_t>(posicion)].texto)
                leida.registro.*campo = fila.textos[static_cast<std::size_t>(posicion)];
        // An amount that is neither number nor text, such as a null one, leaves the member with
        // its initial value.
        if (fila.monto.tipo == MontoLeido::Tipo::numero)
            leida.registro.monto = fila.monto.numero;
        else if (fila.monto.tipo == MontoLeido::Tipo::texto)
            leida.registro.monto = std::string(fila.monto.texto);
        leida.version = fila.version;
    });
    return leida;
}

// A save over an order as read: written while nobody else wrote it, never over another's write unless
// forced, and no false alarm for amounts that are not plain numbers.
TEST_P(Contrato, ASaveOverAnOrderAsReadNeverLosesAnotherWrite)
{
    using Desenlace = Escritura::Desenlace;
    // The steps run in the order of the fields: insert, antes, read, entre, save. What happens in
    // antes is part of what the desk read and must not count as another's write; what happens in
    // entre must.
    struct Caso {
        const char* descripcion;
        std::string monto;
        std::string antes; // another program's statement before the order is read; "#" stands for its Id
        std::string entre; // the same between reading it and saving over it
        // A forced save goes through the plain actualizar, which compares nothing and only tells
        // whether the order was there.
        bool forzada;
        Desenlace desenlace;
        std::string estado_final; // what is stored afterwards; none when the order is gone
        std::vector<int> cambiadas;
    };
    // The statement changes two columns at once, which is why the reported row expects both Estado
    // and Monto among its differences.
    const std::string reparada = "UPDATE registros SET estado = 'REPARADO', monto = 38000 WHERE id = #";
    // The rows on amounts guard the comparison with what was read. If 0.30000000000000004 passed
    // through a text rounded to 0.3, the order would look changed by somebody else and the save
    // would be refused for nothing.
    const Caso casos[] = {
        {"an order unchanged since it was read is written",
         "150",
         "",
         "",
         false,
         Desenlace::hecha,
         "ENTREGADO",
         {}},
        {"an order changed by another connection is reported with its stored values",
         "150",
         "",
         reparada,
         false,
         Desenlace::cambiada,
         "REPARADO",
         {Estado, Monto}},
        {"an order deleted meanwhile no longer exists",
         "150",
         "",
         "DELETE FROM registros WHERE id = #",
         false,
         Desenlace::no_existe,
         "",
         {}},
        {"a forced save writes over another's change",
         "150",
         "",
         reparada,
         true,
         Desenlace::hecha,
         "ENTREGADO",
         {}},
        {"a null amount is no change",
         "150",
         "UPDATE registros SET monto = NULL WHERE id = #",
         "",
         false,
         Desenlace::hecha,
         "ENTREGADO",
         {}},
        {"an amount typed as 15.000 is no change",
         "15.000",
         "",
         "",
         false,
         Desenlace::hecha,
         "ENTREGADO",
         {}},
        {"an amount kept as text is no change", "12,50", "", "", false, Desenlace::hecha, "ENTREGADO", {}},
        {"an empty amount is no change", "", "", "", false, Desenlace::hecha, "ENTREGADO", {}},
        {"a huge amount is no change", "1e308", "", "", false, Desenlace::hecha, "ENTREGADO", {}},
        {"an infinite amount is no change", "1e309", "", "", false, Desenlace::hecha, "ENTREGADO", {}},
        {"an amount to the last bit is no change",
         "0.30000000000000004",
         "",
         "",
         false,
         Desenlace::hecha,
         "ENTREGADO",
         {}},
        {"an amount of seventeen digits is no change",
         "123456789012345678.25",
         "",
         "",
         false,
         Desenlace::hecha,
         "ENTREGADO",
         {}},
    };
    for (const Caso& caso : casos) {
        const std::int64_t id = almacen->insertar(orden("Ana", caso.monto));
        por_fuera(caso.antes, id);
        const Leida leida = leer_listada(*almacen, id);
        // leer_listada answers with a blank order when it finds none, and the save would then be
        // compared with that, so the test stops here.
        ASSERT_EQ(leida.registro.id, id) << caso.descripcion;
        por_fuera(caso.entre, id);

        // The new status tells the outcomes apart afterwards: ENTREGADO means this save was
        // written, REPARADO that the other program's was kept.
        Registro nueva = orden("Ana", caso.monto, "TV", "ENTREGADO");
        nueva.id = id;
        Escritura escritura;
        if (caso.forzada)
            escritura.desenlace = almacen->actualizar(nueva) ? Desenlace::hecha : Desenlace::no_existe;
        else
            escritura = almacen->actualizar_si_intacta(nueva, leida);

        EXPECT_EQ(escritura.desenlace, caso.desenlace) << caso.descripcion;
        const std::optional<Registro> guardada = almacen->leer(id);
        EXPECT_EQ(guardada ? guardada->estado : "", caso.estado_final) << caso.descripcion;
        // The checks that follow need the stored order that comes with a cambiada result; the
        // other outcomes end here.
        if (caso.desenlace != Desenlace::cambiada)
            continue;
        EXPECT_EQ(escritura.guardada.registro.estado, "REPARADO") << caso.descripcion;
        EXPECT_EQ(escritura.guardada.registro.monto, Valor(38000.0)) << caso.descripcion;
        // Compares the order as first read with the one reported as stored, and gives the
        // positions of the columns that differ.
        EXPECT_EQ(columnas_distintas(leida.registro, escritura.guardada.registro), caso.cambiadas)
            << caso.descripcion;
        // What was reported is what the next save compares with: it goes through.
        EXPECT_EQ(almacen->actualizar_si_intacta(nueva, escritura.guardada).desenlace, Desenlace::hecha)
            << caso.descripcion;
        EXPECT_EQ(almacen->leer(id)->estado, "ENTREGADO") << caso.descripcion;
    }
}

// "Guardar de todos modos" over another desk's change: merged field by field against the order as
// stored now, and written only while it is still so stored, so a third write is never lost unseen.
TEST_P(Contrato, AMergedSaveKeepsTheOtherDesksFieldsAndNeverAThirdWrite)
{
    using Desenlace = Escritura::Desenlace;
    // The steps run as insert, read, otra, a first save that must be refused, merge, tercera,
    // second save.
    struct Caso {
        const char* descripcion;
        std::string otra;   // the other desk's write after this one read the order; "#" is its Id
        std::string estado; // this desk's typing; the repair is always typed anew
        std::string monto;
        std::string tercera; // a write between the merge and the save; empty for none
        std::vector<int> en_disputa;
        Desenlace desenlace;
        std::string guardado; // "estado / reparacion / monto" as stored afterwards
    };
    const std::string reparada = "UPDATE registros SET estado = 'REPARADO', monto = 38000 WHERE id = #";
    // Each field is judged from three values: as read, as typed here and as stored now. In the
    // second row the status was read as POR REVISAR, typed as ENTREGADO and stored as REPARADO, so
    // it is disputed and REPARADO stays. The amount 150 was not touched here, so the other desk's
    // 38000 is kept without dispute.
    const Caso casos[] = {
        {"a field only this desk changed is written and the other desk's fields are kept",
         reparada,
         "POR REVISAR",
         "150",
         "",
         {},
         Desenlace::hecha,
         "REPARADO / Fuente nueva / 38000"},
        {"a field both changed differently is disputed and holds the other desk's value",
         reparada,
         "ENTREGADO",
         "150",
         "",
         {Estado},
         Desenlace::hecha,
         "REPARADO / Fuente nueva / 38000"},
        {"a field both changed to the same text is no dispute",
         reparada,
         "REPARADO",
         "38000",
         "",
         {},
         Desenlace::hecha,
         "REPARADO / Fuente nueva / 38000"},
        {"an amount the other desk stored is kept to the last bit",
         "UPDATE registros SET monto = CAST(0.1 AS double precision) + CAST(0.2 AS double precision) WHERE "
         "id = #",
         "POR REVISAR",
         "150",
         "",
         {},
         Desenlace::hecha,
         "POR REVISAR / Fuente nueva / 0.30000000000000004"},
        {"a third write between the merge and the save is reported, not overwritten",
         reparada,
         "POR REVISAR",
         "150",
         "UPDATE registros SET estado = 'ENTREGADO' WHERE id = #",
         {},
         Desenlace::cambiada,
         "ENTREGADO /  / 38000"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        const std::int64_t id = almacen->insertar(orden("Ana", "150"));
        const Leida leida = leer_listada(*almacen, id);
        por_fuera(caso.otra, id);

        Registro mia = orden("Ana", caso.monto, "TV", caso.estado);
        mia.id = id;
        // The repair is the change that only this desk makes. Seeing it in the stored order proves
        // that the merged save was written, and its absence in the last row proves that it was
        // not.
        mia.reparacion = "Fuente nueva";
        // This first save has to be refused: the stored order it reports is what the merge works
        // on and what the second save is compared with.
        const Escritura escritura = almacen->actualizar_si_intacta(mia, leida);
        ASSERT_EQ(escritura.desenlace, Desenlace::cambiada);
        // The order of the arguments matters: the common starting point first, then this desk's
        // version, then the stored one.
        const Fusion fusion = fusionar(leida.registro, mia, escritura.guardada.registro);
        EXPECT_EQ(fusion.en_disputa, caso.en_disputa);
        por_fuera(caso.tercera, id);

        // The comparison is with the order as reported by the refused save. With the one first
        // read, every row would be refused again. After a third write even the reported one is out
        // of date, so nothing is written.
        EXPECT_EQ(almacen->actualizar_si_intacta(fusion.registro, escritura.guardada).desenlace,
                  caso.desenlace);
        const std::optional<Registro> guardada = almacen->leer(id);
        ASSERT_TRUE(guardada);
        EXPECT_EQ(guardada->estado + " / " + guardada->reparacion + " / " + texto_valor(guardada->monto),
                  caso.guardado);
    }
}

// An order brought back with Ctrl+Z after another desk saved and deleted it is never back at a version a
// desk still holds: that desk's save is told of the change instead of writing over it.
TEST_P(Contrato, AnOrderBroughtBackIsNeverAtAVersionADeskReadBefore)
{
    using Desenlace = Escritura::Desenlace;
    // Stands for the other desk: a plain save that compares nothing, so it goes through whatever
    // version is stored.
    const auto guardar = [](Almacen& destino, std::int64_t id, const char* estado) {
        Registro cambiada = orden("Ana", "150", "TV", estado);
        cambiada.id = id;
        destino.actualizar(cambiada);
    };
    // The restored order has the same Id and values as before the delete, so values alone do not
    // show that it was away.
    const auto borrar_y_traer = [](Almacen& destino, std::int64_t id) {
        destino.eliminar(id);
        destino.restaurar(id);
    };
    struct Caso {
        const char* descripcion;
        std::function<void(Almacen&, const Backend&, std::int64_t)> entre;
    };
    // The desk holds the order as it was just after the insert. If a restored order began again at
    // its first version, that would be the one the desk holds and its save would go through. The
    // second case repeats the steps in case the versions meet later on.
    const Caso casos[] = {
        {"an order saved, deleted and brought back",
         [&](Almacen& destino, const Backend&, std::int64_t id) {
             guardar(destino, id, "REPARADO");
             borrar_y_traer(destino, id);
         }},
        {"an order saved twice, then deleted and brought back twice",
         [&](Almacen& destino, const Backend&, std::int64_t id) {
             guardar(destino, id, "EN ESPERA");
             guardar(destino, id, "REPARADO");
             borrar_y_traer(destino, id);
             borrar_y_traer(destino, id);
         }},
        {"an order changed by another program, deleted and brought back",
         [&](Almacen& destino, const Backend& backend, std::int64_t id) {
             backend.ejecutar_por_fuera("UPDATE registros SET estado = 'REPARADO' WHERE id = " +
                                        std::to_string(id));
             borrar_y_traer(destino, id);
         }},
    };
    for (const Caso& caso : casos) {
        const std::int64_t id = almacen->insertar(orden("Ana", "150"));
        const Leida leida = leer_listada(*almacen, id);
        caso.entre(*almacen, GetParam(), id);
        // Each sequence has to leave REPARADO, different from the ENTREGADO saved next; otherwise
        // the status could not tell which write came last.
        ASSERT_EQ(almacen->leer(id)->estado, "REPARADO") << caso.descripcion;

        Registro nueva = orden("Ana", "150", "TV", "ENTREGADO");
        nueva.id = id;
        const Escritura escritura = almacen->actualizar_si_intacta(nueva, leida);
        EXPECT_EQ(escritura.desenlace, Desenlace::cambiada) << caso.descripcion;
        EXPECT_EQ(almacen->leer(id)->estado, "REPARADO") << caso.descripcion;
        EXPECT_EQ(escritura.guardada.registro.estado, "REPARADO") << caso.descripcion;
        // With the version just reported the same save goes through, so the restored order is not
        // locked against writing.
        EXPECT_EQ(almacen->actualizar_si_intacta(nueva, escritura.guardada).desenlace, Desenlace::hecha)
            << caso.descripcion;
    }
}

// Runs every TEST_P above once for each backend. The name becomes the ending of the test's name,
// where googletest accepts only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Backends, Contrato, testing::ValuesIn(backends),
                         [](const testing::TestParamInfo<Backend>& caso) { return caso.param.nombre; });

// The server's backend is a module loaded at run time: one of another build of the program is refused with
// one line before any of it is called, so that no store of it ever runs this table.
TEST(ContratoModulo, AModuleOfAnotherBuildIsRefusedWithOneLine)
{
    struct Caso {
        const char* descripcion;
        std::string archivo;
        std::optional<std::string> dicho; // none: loaded
    };
    // The module paths come from macros. The messages quote the path, so the expected texts are
    // put together from the same strings.
    const std::string otra_version = BRUVELA_MODULO_OTRA_VERSION;
    const std::string antiguo = BRUVELA_MODULO_ANTIGUO;
    // The first module answers with a version one above the program's own. The second has no
    // versioned entry at all, so its message names the missing entry and no number.
    const Caso casos[] = {
        {"a module of another version is refused, naming both versions", otra_version,
         "el módulo del servidor (" + otra_version + ") es de otra versión del programa (interfaz " +
             std::to_string(version_modulo_servidor + 1) + ", se esperaba " +
             std::to_string(version_modulo_servidor) + "): reinstale el programa"},
        {"a module from before the versioned entry is refused the same way", antiguo,
         "el módulo del servidor (" + antiguo +
             ") es de otra versión del programa (no tiene bruvela_modulo_postgres): reinstale el programa"},
        {"the program's own module answers the version the program was built with", BRUVELA_MODULO_POSTGRES,
         std::nullopt},
    };
    for (const Caso& caso : casos) {
        try {
            const ModuloServidor& modulo = cargar_modulo_desde(caso.archivo);
            // Reaching this line means the module loaded, which is right only for the row without
            // an expected message.
            EXPECT_FALSE(caso.dicho) << caso.descripcion << ": loaded";
            EXPECT_EQ(modulo.version, version_modulo_servidor) << caso.descripcion;
        } catch (const Fallo& fallo) {
            EXPECT_EQ(fallo.causa(), Causa::desconocida) << caso.descripcion;
            // For the row that should load there is no message to compare, so "(loaded)" stands
            // in: any failure there differs from it and is printed beside it.
            EXPECT_EQ(fallo.what(), caso.dicho.value_or("(loaded)")) << caso.descripcion;
        }
    }
}

namespace {

// Texts are compared column by column up to the amount, then the Id and the amount as values. The
// amount's kind counts: the number 150 and the text "150" are different.
bool iguales(const Registro& a, const Registro& b)
{
    for (int posicion = Id; posicion < Monto; ++posicion)
        if (texto_columna(a, posicion) != texto_columna(b, posicion))
            return false;
    return a.id == b.id && a.monto == b.monto;
}

std::string nombre_maquina()
{
    char nombre[256] = {};
    // One byte less than the buffer, which starts as all zeros, so the name ends in a terminator
    // even if it had to be cut.
    gethostname(nombre, sizeof nombre - 1);
    return nombre;
}

} // namespace

// Each write leaves one change with the time, the desk and the values around it; the order's
// history reads newest first.
TEST_P(Contrato, EachWriteLeavesOneChangeWithTheValuesBeforeAndAfter)
{
    // This instant and the one taken after the last write enclose the whole sequence, so each
    // change's time can be checked without knowing it exactly.
    const Hora antes_de_todo = hora_actual();
    const std::int64_t id = almacen->insertar(orden("Ana", "150"));
    // The expected values are read back from the store, not taken from the form, because the
    // history should hold the amount as stored: 150 as a number.
    const Registro insertada = *almacen->leer(id);
    Registro cambiada = orden("Ana", "12,50", "TV", "REPARADO");
    cambiada.id = id;
    almacen->actualizar(cambiada);
    const Registro actualizada = *almacen->leer(id);
    almacen->eliminar(id);
    almacen->restaurar(id);
    const Hora despues_de_todo = hora_actual();

    struct Caso {
        const char* descripcion;
        Accion accion;
        std::optional<Registro> antes;
        std::optional<Registro> despues;
    };
    // The rows follow the history, newest first, so they are the writes above in reverse. An
    // insert and a restore have nothing before, and a delete has nothing after.
    const Caso casos[] = {
        {"a restore keeps the values it brought back", Accion::restaurar, std::nullopt, actualizada},
        {"a delete keeps the values it took away", Accion::eliminar, actualizada, std::nullopt},
        {"an update keeps both, the amount as stored", Accion::actualizar, insertada, actualizada},
        {"an insert keeps the values stored", Accion::insertar, std::nullopt, insertada},
    };
    const std::vector<Cambio> cambios = almacen->historial(id);
    // The sizes must agree before the loop pairs both lists by position; an extra change would
    // read past the end of casos.
    ASSERT_EQ(cambios.size(), std::size(casos));
    for (std::size_t i = 0; i < cambios.size(); ++i) {
        const Caso& caso = casos[i];
        const Cambio& cambio = cambios[i];
        EXPECT_EQ(cambio.accion, caso.accion) << caso.descripcion;
        EXPECT_EQ(cambio.id, id) << caso.descripcion;
        EXPECT_EQ(cambio.puesto, nombre_maquina()) << caso.descripcion;
        EXPECT_GE(cambio.hora, antes_de_todo) << caso.descripcion;
        EXPECT_LE(cambio.hora, despues_de_todo) << caso.descripcion;
        EXPECT_EQ(cambio.antes.has_value(), caso.antes.has_value()) << caso.descripcion;
        EXPECT_EQ(cambio.despues.has_value(), caso.despues.has_value()) << caso.descripcion;
        if (cambio.antes && caso.antes) {
            EXPECT_TRUE(iguales(*cambio.antes, *caso.antes)) << caso.descripcion;
        }
        if (cambio.despues && caso.despues) {
            EXPECT_TRUE(iguales(*cambio.despues, *caso.despues)) << caso.descripcion;
        }
        // Numbers must fall strictly from one change to the next, which fixes their order even
        // when two writes have the same time.
        if (i + 1 < cambios.size()) {
            EXPECT_GT(cambio.numero, cambios[i + 1].numero) << caso.descripcion;
        }
    }
    // std::get throws if the amount became a number, so this also proves that "12,50" was kept as
    // text.
    EXPECT_EQ(std::get<std::string>(actualizada.monto), "12,50");
    // An Id that was never given has an empty history; it is not an error.
    EXPECT_TRUE(almacen->historial(id + 1000).empty());
}

// A restore puts back the very order deleted, Id and values, and never moves the numbering on.
TEST_P(Contrato, RestoresADeletedOrderWithItsIdAndValuesOnlyOnce)
{
    // What a case hands to the checks: the Id to restore and the order that should come back.
    struct Preparada {
        std::int64_t id;
        std::optional<Registro> guardada; // what comes back; none when the restore is refused
    };
    using Preparar = std::function<Preparada(Almacen&, const Backend&)>;
    // Makes a preparation for an amount: insert, change from outside if asked, read, delete. The
    // read comes after the outside change, so the expected order includes it. The statement has to
    // end where the Id goes, since the number is simply added to it.
    const auto borrar_con_monto = [](const std::string& monto, const char* por_fuera = nullptr) {
        return [monto, por_fuera](Almacen& destino, const Backend& backend) {
            const std::int64_t id = destino.insertar(orden("Ana", monto));
            if (por_fuera)
                backend.ejecutar_por_fuera(std::string(por_fuera) + std::to_string(id));
            Preparada preparada{id, destino.leer(id)};
            destino.eliminar(id);
            return preparada;
        };
    };
    struct Caso {
        const char* descripcion;
        Preparar preparar;
    };
    const Caso casos[] = {
        {"an order with a number comes back", borrar_con_monto("150")},
        {"an order with its amount kept as text comes back", borrar_con_monto("12,50")},
        {"an order with the largest amount comes back", borrar_con_monto("1.7976931348623157e308")},
        {"an order with an infinite amount comes back", borrar_con_monto("1e309")},
        {"an order whose amount another program emptied comes back",
         borrar_con_monto("150", "UPDATE registros SET monto = NULL WHERE id = ")},
        {"an order brought back already is refused",
         [&](Almacen& destino, const Backend& backend) {
             const Preparada preparada = borrar_con_monto("150")(destino, backend);
             destino.restaurar(preparada.id);
             // This preparation has done the restore itself, so the order is present again and the
             // next attempt must be refused.
             return Preparada{preparada.id, std::nullopt};
         }},
        {"an order still there is refused",
         [](Almacen& destino, const Backend&) {
             return Preparada{destino.insertar(orden("Ana")), std::nullopt};
         }},
        {"an Id never given is refused",
         [](Almacen& destino, const Backend&) {
             // In a new store Beto takes 1 and this order 2, so the Id tried is 7, beyond anything
             // given.
             return Preparada{destino.insertar(orden("Ana")) + 5, std::nullopt};
         }},
        {"an order deleted by another program is refused: the history never saw it go",
         [](Almacen& destino, const Backend& backend) {
             const std::int64_t id = destino.insertar(orden("Ana"));
             backend.ejecutar_por_fuera("DELETE FROM registros WHERE id = " + std::to_string(id));
             return Preparada{id, std::nullopt};
         }},
    };
    for (const Caso& caso : casos) {
        DirectorioTemporal propio;
        const auto limpio = GetParam().abrir_vacio();
        const std::int64_t otra = limpio->insertar(orden("Beto"));
        const Preparada preparada = caso.preparar(*limpio, GetParam());
        // Read before the restore, so that a refusal can be shown to have neither added nor
        // removed the order.
        const std::optional<Registro> antes = limpio->leer(preparada.id);
        const std::vector<Cambio> eliminadas = limpio->eliminadas();

        EXPECT_EQ(limpio->restaurar(preparada.id), preparada.guardada.has_value()) << caso.descripcion;
        if (preparada.guardada) {
            ASSERT_EQ(eliminadas.size(), 1u) << caso.descripcion;
            // The deleted order offered for restoring must be the same as the one read before its
            // delete, amount included.
            EXPECT_TRUE(iguales(*eliminadas.front().antes, *preparada.guardada)) << caso.descripcion;
            const std::optional<Registro> vuelta = limpio->leer(preparada.id);
            ASSERT_TRUE(vuelta) << caso.descripcion;
            EXPECT_TRUE(iguales(*vuelta, *preparada.guardada)) << caso.descripcion;
            EXPECT_FALSE(limpio->restaurar(preparada.id)) << caso.descripcion << ", restored twice";
        } else {
            const std::optional<Registro> despues = limpio->leer(preparada.id);
            EXPECT_EQ(despues.has_value(), antes.has_value()) << caso.descripcion;
        }
        // Nothing is left to bring back in any of the cases: a restored order leaves the list, and
        // one deleted by another program never entered it.
        EXPECT_TRUE(limpio->eliminadas().empty()) << caso.descripcion;
        EXPECT_EQ(listar(*limpio).ids.front(), otra) << caso.descripcion;
        const std::vector<std::int64_t> listadas = listar(*limpio).ids;
        const std::int64_t nueva = limpio->insertar(orden("Carla"));
        // A restore puts an old number back in use, so the next new order must still get a higher
        // one than any listed.
        EXPECT_GT(nueva, *std::max_element(listadas.begin(), listadas.end())) << caso.descripcion;
        // The order deleted from outside is not in the listing, so its number needs a check of its
        // own against being given again.
        EXPECT_NE(nueva, preparada.id) << caso.descripcion;
    }
}

// A store made before the history had one gets it, empty, and keeps its orders as they were.
TEST_P(Contrato, AStoreWithoutHistoryGetsAnEmptyOneOnOpen)
{
    const std::int64_t id = almacen->insertar(orden("Ana", "150"));
    // Dropping the table imitates a store from before the history. The change left by the insert
    // goes with it, so the reopened store must show an empty history for an order that is still
    // there.
    GetParam().ejecutar_por_fuera("DROP TABLE historial");
    const auto reabierto = abrir_almacen(almacen->ajuste());
    reabierto->comprobar_tabla();
    EXPECT_TRUE(reabierto->historial(id).empty());
    EXPECT_EQ(reabierto->leer(id)->monto, Valor(150.0));
    // A delete also has to write to the history, so the one deleted order listed next proves that
    // the new table works and not merely that it exists.
    EXPECT_TRUE(reabierto->eliminar(id));
    EXPECT_EQ(reabierto->eliminadas().size(), 1u);
}

// The largest number a store gave counts the orders deleted since, those another program wrote and those
// only the history names; and every change can be read, oldest first, to move them elsewhere.
TEST_P(Contrato, KnowsTheLargestNumberItGaveAndHandsOverEveryChangeOldestFirst)
{
    struct Caso {
        const char* descripcion;
        std::function<void(Almacen&, const Backend&)> preparar;
        std::int64_t mayor;
    };
    const Caso casos[] = {
        {"an empty store has given none", [](Almacen&, const Backend&) {}, 0},
        {"the last orders deleted still count",
         [](Almacen& destino, const Backend&) {
             for (int i = 0; i < 3; ++i)
                 destino.insertar(orden("Ana"));
             // The literal Ids rely on a new store numbering from 1. With 3 and 2 gone only order
             // 1 is listed, yet the answer must stay 3.
             destino.eliminar(3);
             destino.eliminar(2);
         },
         3},
        {"an order another program wrote with its own number counts",
         [](Almacen& destino, const Backend& backend) {
             destino.insertar(orden("Ana"));
             // The table of orders ends up empty and only a history row names 70, so the answer
             // can come from nowhere but the history.
             backend.ejecutar_por_fuera("DELETE FROM registros; INSERT INTO historial (orden, hora, puesto, "
                                        "accion) VALUES (70, 0, 'otro', 'eliminar')");
         },
         70},
    };
    for (const Caso& caso : casos) {
        DirectorioTemporal propio;
        const auto limpio = GetParam().abrir_vacio();
        caso.preparar(*limpio, GetParam());
        EXPECT_EQ(limpio->mayor_id_dado(), caso.mayor) << caso.descripcion;
    }

    const std::int64_t id = almacen->insertar(orden("Ana", "150"));
    const std::int64_t otra = almacen->insertar(orden("Beto", "12,50"));
    // The delete and the restore add two more changes for Ana after Beto's insert, so the two
    // orders' changes are interleaved and reading one order after the other would give a wrong
    // sequence.
    almacen->eliminar(id);
    almacen->restaurar(id);
    std::vector<Cambio> todos;
    almacen->recorrer_cambios([&](const Cambio& cambio) { todos.push_back(cambio); });
    std::vector<Cambio> esperados = almacen->historial(otra);
    for (const Cambio& cambio : almacen->historial(id))
        esperados.push_back(cambio);
    // The two histories are newest first and joined end to end, so they are sorted by number here.
    // What recorrer_cambios gave is left as it came, because its order is what is being tested.
    std::sort(esperados.begin(), esperados.end(),
              [](const Cambio& a, const Cambio& b) { return a.numero < b.numero; });
    ASSERT_EQ(todos.size(), esperados.size());
    for (std::size_t i = 0; i < todos.size(); ++i) {
        EXPECT_EQ(todos[i].numero, esperados[i].numero);
        EXPECT_EQ(todos[i].accion, esperados[i].accion);
        EXPECT_EQ(todos[i].hora, esperados[i].hora);
        EXPECT_EQ(todos[i].antes.has_value(), esperados[i].antes.has_value());
        if (todos[i].despues && esperados[i].despues) {
            EXPECT_TRUE(iguales(*todos[i].despues, *esperados[i].despues));
        }
    }
}

// The owner's question: which orders were handed back in a span of time.
TEST_P(Contrato, TellsWhichOrdersWereSetToDeliveredBetweenTwoInstants)
{
    // A short pause on each side of medio keeps the changes clearly before or after it, even if
    // the clock or the stored time is coarse.
    const auto esperar = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
    const Hora inicio = hora_actual();
    const std::int64_t a = almacen->insertar(orden("Ana"));
    // An order stored as ENTREGADO from the start counts as delivered by its insert. It comes
    // before the update of order a, so b is expected first.
    const std::int64_t b = almacen->insertar(orden("Beto", "0", "TV", "ENTREGADO"));
    Registro cambiada = orden("Ana", "0", "TV", "ENTREGADO");
    cambiada.id = a;
    almacen->actualizar(cambiada);
    // Only the name changes and the status was ENTREGADO already, so this must not count as a
    // second delivery.
    Registro sin_cambio_de_estado = orden("Beto Gómez", "0", "TV", "ENTREGADO");
    sin_cambio_de_estado.id = b;
    almacen->actualizar(sin_cambio_de_estado);
    esperar();
    const Hora medio = hora_actual();
    esperar();
    const std::int64_t c = almacen->insertar(orden("Carla"));
    Registro entregada = orden("Carla", "0", "TV", "ENTREGADO");
    entregada.id = c;
    almacen->actualizar(entregada);
    // Order c no longer exists when the question is asked, so the answer has to come from the
    // recorded changes and not from the orders present.
    almacen->eliminar(c);
    esperar();
    const Hora fin = hora_actual();

    struct Caso {
        const char* descripcion;
        Hora desde;
        Hora hasta;
        std::vector<std::int64_t> ids;
    };
    // The first two spans share medio as their border and each delivery falls in just one of them.
    // The last row has the same instant at both ends and must be empty.
    const Caso casos[] = {
        {"a new order delivered at once and one set to it later, not the one edited after",
         inicio,
         medio,
         {b, a}},
        {"an order delivered then deleted still was delivered", medio, fin, {c}},
        {"the whole span, oldest first", inicio, fin, {b, a, c}},
        {"nothing after the last change", fin, fin + std::chrono::hours(1), {}},
        {"an empty span", medio, medio, {}},
    };
    for (const Caso& caso : casos) {
        std::vector<std::int64_t> ids;
        for (const Cambio& cambio : almacen->entregas_entre(caso.desde, caso.hasta)) {
            ids.push_back(cambio.id);
            // A delivery has values after it, so despues is read without a test; those values must
            // show the status that made the change count.
            EXPECT_EQ(cambio.despues->estado, "ENTREGADO") << caso.descripcion;
        }
        EXPECT_EQ(ids, caso.ids) << caso.descripcion;
    }
}

// A write waiting for another program's lock ends when asked to stop, having changed nothing; one that did
// not heed the stop would fail otherwise, once its wait ran out.
TEST_P(Contrato, AWriteWaitingForALockEndsWhenAskedToStopHavingChangedNothing)
{
    Registro guardada = orden("Ana");
    guardada.id = almacen->insertar(guardada);
    // Deleted beforehand so that the restore case has something it could bring back; otherwise it
    // might end by refusal without waiting for the lock.
    const std::int64_t borrada = almacen->insertar(orden("Beto"));
    almacen->eliminar(borrada);
    Registro cambiada = guardada;
    cambiada.estado = "REPARADO";
    // Read while nobody else writes, so the save over it would succeed and only the held lock can
    // keep it from finishing.
    const Leida leida = leer_listada(*almacen, guardada.id);
    struct Caso {
        const char* descripcion;
        std::function<void(std::stop_token)> escribir;
    };
    const Caso casos[] = {
        {"a new order", [&](std::stop_token parar) { almacen->insertar(orden("Carla"), parar); }},
        {"an update", [&](std::stop_token parar) { almacen->actualizar(cambiada, parar); }},
        {"a save over the order as read",
         [&](std::stop_token parar) { almacen->actualizar_si_intacta(cambiada, leida, parar); }},
        {"a delete", [&](std::stop_token parar) { almacen->eliminar(guardada.id, parar); }},
        {"a restore", [&](std::stop_token parar) { almacen->restaurar(borrada, parar); }},
        {"the details",
         [&](std::stop_token parar) {
             Detalles detalles;
             detalles.telefono = "11 2233-4455";
             almacen->guardar_detalles(guardada.id, detalles, parar);
         }},
        {"a notice", [&](std::stop_token parar) { almacen->anotar_aviso(guardada.id, "WhatsApp", parar); }},
    };
    // Gathers what the attempted writes could alter: the Ids listed, the order's status, the
    // number of changes and the length of the details' history. One tuple taken before and one
    // after are enough to compare them all.
    const auto contenido = [&] {
        int cambios = 0;
        almacen->recorrer_cambios([&](const Cambio&) { ++cambios; });
        return std::tuple(listar(*almacen).ids, almacen->leer(guardada.id)->estado, cambios,
                          almacen->historial_detalles(guardada.id).size());
    };
    const auto antes = contenido();
    {
        // The inner block sets how long the lock is held. It is released at the closing brace,
        // before the contents are compared and the last update is tried.
        const std::shared_ptr<void> otro = GetParam().retener();
        for (const Caso& caso : casos) {
            std::stop_source parar;
            // The request comes 200 milliseconds later, to give the write time to be waiting for
            // the lock. The thread is declared after parar, so it is joined before the stop source
            // it uses is destroyed.
            const std::jthread pedir([&] {
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                parar.request_stop();
            });
            // An interrupted write throws the same exception as an interrupted listing. One that
            // returned normally, or failed with another error after its own wait, would not pass.
            EXPECT_THROW(caso.escribir(parar.get_token()), LecturaInterrumpida) << caso.descripcion;
        }
    }
    EXPECT_EQ(contenido(), antes);
    EXPECT_TRUE(almacen->actualizar(cambiada)) << "the store writes as before once the lock is gone";
}
