// Trying a workshop's server and moving a workshop's orders over to it, against a real throwaway server.
#include "directorio_temporal.h"
#include "puerto_cerrado.h"
#include "rol_con_clave.h"
#include "servidor_postgres.h"

#include "comun/fallo.h"
#include "store/almacen.h"
#include "store/resumen.h"
#include "store/servidor.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

using namespace store;
using Resultado = PruebaConexion::Resultado;

namespace {

// Read in binary so that comparing two results compares the file byte for byte; the tests use it
// to show that a copy leaves its source as it was.
std::string leer_bytes(const std::filesystem::path& archivo)
{
    std::ifstream entrada(archivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), {}};
}

// gtest builds a new fixture object for each test, so each one gets its own directorio.
class Servidor : public testing::Test {
protected:
    void SetUp() override { EXIGIR_SERVIDOR_POSTGRES(); }

    DirectorioTemporal directorio;
};

Registro orden(const std::string& nombre, Valor monto)
{
    Registro registro;
    registro.nombre = nombre;
    registro.fecha = "2026-12-15";
    registro.estado = "POR REVISAR";
    // Tab, line break and backslash are the characters that PostgreSQL's text format for COPY has
    // to escape, so an order that comes back unchanged shows they were carried over as data.
    registro.falla = "no enciende\tni carga\ncon \\ barra";
    registro.monto = std::move(monto);
    return registro;
}

} // namespace

TEST_F(Servidor, TryingAConnectionSaysWhetherItConnectedOrWhyNot)
{
    const std::string base = servidor_postgres::crear_base();
    const std::string clave = rol_con_clave::crear(base);
    struct Caso {
        const char* descripcion;
        std::string ajuste;
        std::optional<std::string> contrasena;
        Resultado esperado;
    };
    // The row for the missing database cuts the name out of base and puts another in its place, so
    // base must have "dbname=" followed later by " user="; without the latter, substr would throw.
    // Names under .invalid are reserved and never resolve, which keeps the unknown-host row
    // independent of the network.
    const Caso casos[] = {
        {"a running server and an existing database connect", base, std::nullopt, Resultado::conectada},
        {"a port where nothing listens is refused",
         "host=127.0.0.1 port=" + std::to_string(puerto_cerrado()) + " dbname=taller user=bruvela",
         std::nullopt, Resultado::rechazada},
        {"a host name that does not resolve is unknown", "host=no-existe.invalid dbname=taller user=bruvela",
         std::nullopt, Resultado::host_desconocido},
        {"a database that is not there is said so",
         base.substr(0, base.find("dbname=")) + "dbname=no_existe" + base.substr(base.find(" user=")),
         std::nullopt, Resultado::falta_base},
        {"a role that is not there may not connect", rol_con_clave::con_usuario(base, "nadie_aqui"),
         std::nullopt, Resultado::sin_permiso},
        {"a role that must give a password and gives none is asked for one",
         rol_con_clave::con_usuario(base, rol_con_clave::nombre), std::nullopt, Resultado::falta_contrasena},
        {"a wrong password is refused", rol_con_clave::con_usuario(base, rol_con_clave::nombre), clave + "x",
         Resultado::contrasena_erronea},
        {"the right password connects", rol_con_clave::con_usuario(base, rol_con_clave::nombre), clave,
         Resultado::conectada},
        {"a setting holding a password itself is refused before connecting", base + " password=secreta",
         std::nullopt, Resultado::otra},
    };
    for (const Caso& caso : casos) {
        const PruebaConexion prueba = probar_conexion(caso.ajuste, caso.contrasena);
        EXPECT_EQ(prueba.resultado, caso.esperado) << caso.descripcion << ": " << prueba.detalle;
        // The server's version is filled in exactly when the connection succeeds, so both
        // directions are checked at once.
        EXPECT_EQ(prueba.version.empty(), caso.esperado != Resultado::conectada) << caso.descripcion;
        if (caso.contrasena) {
            // The detail is text that may be shown to the user, so it must not repeat the password
            // tried, whether right or wrong.
            EXPECT_EQ(prueba.detalle.find(*caso.contrasena), std::string::npos) << caso.descripcion;
        }
        // Checked for each row, though it matters for the last one, whose setting carries that
        // word as its password.
        EXPECT_EQ(prueba.detalle.find("secreta"), std::string::npos) << caso.descripcion;
    }
}

TEST_F(Servidor, APasswordKeptForTheSessionOpensTheStore)
{
    const std::string base = servidor_postgres::crear_base();
    const std::string clave = rol_con_clave::crear(base);
    // crear_si_falta below creates tables as this role, and newer PostgreSQL servers do not let
    // ordinary roles create anything in public by default.
    servidor_postgres::ejecutar_sql(base,
                                    std::string("GRANT ALL ON SCHEMA public TO ") + rol_con_clave::nombre);
    const std::string con_rol = rol_con_clave::con_usuario(base, rol_con_clave::nombre);
    // Asked before the password is kept, so that the success below can only come from
    // recordar_contrasena and not from a server that lets the role in freely.
    EXPECT_EQ(probar_conexion(con_rol).resultado, Resultado::falta_contrasena);

    recordar_contrasena(con_rol, clave);
    EXPECT_EQ(probar_conexion(con_rol).resultado, Resultado::conectada);
    const auto almacen = abrir_almacen(con_rol);
    EXPECT_TRUE(almacen->crear_si_falta({}));
    // The store that abrir_para_hilo hands out must also get in with the kept password, as con_rol
    // holds none. Reading through the first store then shows that both work on the same database.
    const std::int64_t id = almacen->abrir_para_hilo()->insertar(orden("Ana", std::string("150")));
    EXPECT_EQ(almacen->leer(id)->nombre, "Ana");
}

// PGPASSWORD leaves the environment at start, so that nothing the program starts inherits it, and still
// serves every connection as libpq would have used it.
TEST_F(Servidor, TheEnvironmentsPasswordLeavesTheEnvironmentAndStillConnects)
{
    const std::string base = servidor_postgres::crear_base();
    const std::string clave = rol_con_clave::crear(base);
    const std::string con_rol = rol_con_clave::con_usuario(base, rol_con_clave::nombre);
    setenv("PGPASSWORD", clave.c_str(), 1);
    tomar_contrasena_del_entorno();
    EXPECT_EQ(std::getenv("PGPASSWORD"), nullptr);
    // The variable is gone by now, so the password has to come from what
    // tomar_contrasena_del_entorno kept.
    EXPECT_EQ(probar_conexion(con_rol).resultado, Resultado::conectada);
    // Empty values forget the kept password. Being asked for one again shows that the previous
    // connection depended on it, and nothing is left over for later tests in the same process.
    recordar_contrasena("", "");
    EXPECT_EQ(probar_conexion(con_rol).resultado, Resultado::falta_contrasena);
}

TEST_F(Servidor, CopyingAWorkshopKeepsEveryOrderAsStored)
{
    auto origen = abrir_almacen("midata.db");
    origen->crear_si_falta({});
    // Numbers 1 to 7 are given and 2 and 4 deleted, which leaves 1, 3, 5, 6 and 7: five orders
    // whose highest number is 7. The cases below change four of them by number and leave the last
    // one null.
    for (int i = 1; i <= 7; ++i)
        origen->insertar(orden("cliente " + std::to_string(i), std::string("1")));
    // Gaps in the Ids: deleted orders keep their numbers unused.
    origen->eliminar(2);
    origen->eliminar(4);
    struct Caso {
        const char* descripcion;
        std::int64_t id;
        std::string monto;
        const char* monto_servidor;
        const char* texto_servidor;
        bool nulo_por_otro_programa = false;
    };
    // The server keeps an amount in two columns: a number goes to monto and any other text to
    // monto_texto, with the other column null. An empty text is stored as such, and only the
    // amount set to NULL in the file leaves both columns null, so the two kinds of "no amount"
    // stay apart.
    const Caso casos[] = {
        {"a number stays a number", 1, "38000", "38000", nullptr},
        {"a text stays the text typed", 3, "a convenir", nullptr, "a convenir"},
        {"an amount left empty stays an empty text", 5, "", nullptr, ""},
        {"a huge amount stays that number", 6, "1e300", "1e+300", nullptr},
        {"an amount another program left null stays null", 7, "", nullptr, nullptr, true},
    };
    for (const Caso& caso : casos) {
        Registro cambiado = orden("cliente " + std::to_string(caso.id), caso.monto);
        cambiado.id = caso.id;
        origen->actualizar(cambiado);
        // The store is given an empty text here, so the null has to be written straight into the
        // file, after actualizar; the other way round the update would replace it.
        if (caso.nulo_por_otro_programa)
            SQLite::Database("midata.db", SQLite::OPEN_READWRITE)
                .exec("UPDATE registros SET Monto = NULL WHERE Id = " + std::to_string(caso.id));
    }
    {
        std::ofstream ini("taller.ini");
        ini << "[taller]\nnombre=Taller Sur\nlinea1=Calle 1\n[condiciones]\n1=Primera\n2=Segunda\n";
    }
    // Taken after the last change to the source, so any difference found later comes from the
    // copy.
    const std::string antes = leer_bytes("midata.db");
    const std::string destino = servidor_postgres::crear_base();
    const TallerServidor taller{"Taller Sur", {"Calle 1", "", ""}, {"Primera", "Segunda"}};

    std::vector<std::int64_t> avances;
    const ResumenCopia resumen = copiar_a_servidor(
        *origen, taller, destino, [&](std::int64_t copiadas, std::int64_t) { avances.push_back(copiadas); });

    EXPECT_EQ(resumen.ordenes, 5);
    EXPECT_EQ(resumen.mayor_id, 7);
    // The last progress call must report the full count, 5; back() also needs at least one call to
    // have been made.
    EXPECT_EQ(avances.back(), 5);
    EXPECT_EQ(leer_bytes("midata.db"), antes);
    EXPECT_EQ(
        servidor_postgres::consultar(destino, "SELECT string_agg(id::text, ',' ORDER BY id) FROM registros"),
        "1,3,5,6,7");
    EXPECT_EQ(servidor_postgres::consultar(destino, "SELECT falla FROM registros WHERE id = 3"),
              "no enciende\tni carga\ncon \\ barra");
    for (const Caso& caso : casos) {
        const std::string donde = " FROM registros WHERE id = " + std::to_string(caso.id);
        // Read as text so that a null and a number can be compared in the same way; PostgreSQL
        // writes 1e300 as "1e+300", which is why the expected text differs from the one typed.
        const auto monto = servidor_postgres::consultar(destino, "SELECT monto::text" + donde);
        const auto texto = servidor_postgres::consultar(destino, "SELECT monto_texto" + donde);
        EXPECT_EQ(monto, caso.monto_servidor ? std::optional<std::string>(caso.monto_servidor) : std::nullopt)
            << caso.descripcion;
        EXPECT_EQ(texto, caso.texto_servidor ? std::optional<std::string>(caso.texto_servidor) : std::nullopt)
            << caso.descripcion;
    }
    // concat_ws skips nulls but keeps empty texts, so the three bars in a row show that linea2 and
    // linea3 were stored empty; a null would drop a bar. The conditions are joined into one text,
    // one to a line.
    EXPECT_EQ(servidor_postgres::consultar(
                  destino, "SELECT concat_ws('|', nombre, linea1, linea2, linea3, condiciones) FROM taller"),
              "Taller Sur|Calle 1|||Primera\nSegunda");

    const auto servidor = abrir_almacen(destino);
    EXPECT_EQ(servidor->sumar({}), origen->sumar({}));
    // Rows written with their own id do not advance a PostgreSQL identity, so the copy has to move
    // it past 7; otherwise a later insert would run into a copied number.
    EXPECT_GT(servidor->insertar(orden("nueva", std::string("10"))), 7);
}

TEST_F(Servidor, ACopyIntoADatabaseThatIsNotEmptyIsRefusedAndChangesNothing)
{
    auto origen = abrir_almacen("midata.db");
    origen->crear_si_falta({});
    origen->insertar(orden("Ana", std::string("150")));
    struct Caso {
        const char* descripcion;
        std::function<void(const std::string&)> preparar;
        const char* dicho;
    };
    // Each preparar leaves the target non-empty in a different way, and dicho is the part of the
    // message that must name that reason. In the third case no order is left, so only the history
    // can give the database away.
    const Caso casos[] = {
        {"a database with orders",
         [](const std::string& destino) {
             const auto servidor = abrir_almacen(destino);
             servidor->crear_si_falta({});
             servidor->insertar(orden("Berta", std::string("99")));
         },
         "ya tiene órdenes"},
        {"a database with the workshop's details",
         [](const std::string& destino) {
             abrir_almacen(destino)->crear_si_falta({});
             servidor_postgres::ejecutar_sql(destino, "INSERT INTO taller (nombre) VALUES ('Otro')");
         },
         "ya tiene los datos del taller"},
        {"a database that was tried out, its orders deleted but their history kept",
         [](const std::string& destino) {
             const auto servidor = abrir_almacen(destino);
             servidor->crear_si_falta({});
             servidor->eliminar(servidor->insertar(orden("Prueba", std::string("1"))));
         },
         "ya tiene historial de cambios"},
        {"a database with another program's tables",
         [](const std::string& destino) {
             servidor_postgres::ejecutar_sql(destino, "CREATE TABLE clientes (id int)");
         },
         "tiene tablas de otro programa (clientes)"},
    };
    const std::string antes = leer_bytes("midata.db");
    for (const Caso& caso : casos) {
        const std::string destino = servidor_postgres::crear_base();
        caso.preparar(destino);
        // Sums up the target as its table names and, where registros exists, its number of orders.
        // For the database with only clientes it reads "clientes " before and after, so a copy
        // that created its tables before refusing would be noticed.
        const auto huella = [&] {
            const auto tablas = servidor_postgres::consultar(
                destino,
                "SELECT string_agg(relname, ',' ORDER BY relname) FROM pg_class WHERE relnamespace = "
                "'public'::regnamespace AND relkind = 'r'");
            // to_regclass gives null for a missing table instead of failing, so the count is run
            // only where registros exists.
            const bool con_ordenes =
                servidor_postgres::consultar(destino, "SELECT to_regclass('registros') IS NOT NULL") == "t";
            return tablas.value_or("") + " " +
                   (con_ordenes
                        ? servidor_postgres::consultar(destino, "SELECT count(*) FROM registros").value()
                        : "");
        };
        const auto tablas_antes = huella();
        try {
            copiar_a_servidor(*origen, std::nullopt, destino);
            // Reached only if the copy returns, which is itself the failure; without this line a
            // copy that went through could pass for a refusal.
            ADD_FAILURE() << caso.descripcion << ": copied";
        } catch (const Fallo& fallo) {
            EXPECT_NE(std::string(fallo.what()).find(caso.dicho), std::string::npos)
                << caso.descripcion << ": " << fallo.what();
        }
        EXPECT_EQ(huella(), tablas_antes) << caso.descripcion;
        EXPECT_EQ(leer_bytes("midata.db"), antes) << caso.descripcion;
    }
}

namespace {

// Folds a change's number and its action into one integer, so that vectors can be compared whole,
// order included: id 5 with an action of value 2 gives 52. This stays unambiguous while the action
// values are below 10.
std::vector<std::int64_t> numeros_de(const std::vector<Cambio>& cambios)
{
    std::vector<std::int64_t> ids;
    for (const Cambio& cambio : cambios)
        ids.push_back(cambio.id * 10 + static_cast<int>(cambio.accion));
    return ids;
}

} // namespace

// A workshop moved to its server keeps its history and never gives a number twice: the month's figures,
// the deleted orders and each order's changes read the same on both, and the next order gets a number
// past every one the file gave, whatever the source or the target kept.
TEST_F(Servidor, MovingAWorkshopKeepsItsHistoryAndGivesNoNumberTwice)
{
    struct Caso {
        const char* descripcion;
        const char* en_el_archivo;  // another program's statement on the file after the orders are in
        const char* en_el_servidor; // the same on the empty target before the copy
        std::int64_t mayor_dado;
    };
    // The highest number given can survive in different places. After deleting 11 and 12 the
    // file's highest order is 10, yet 12 counts as given. In the third case the orders and the
    // sequence both stop at 9, and only the history still names 12. In the fourth, the target's
    // identity has reached 30, past the file's 12.
    const Caso casos[] = {
        {"the last orders deleted in the file keep their numbers", nullptr, nullptr, 12},
        {"an order another program wrote past the sequence keeps its number",
         "INSERT INTO registros (Id, Nombre) VALUES (40, 'otro programa')", nullptr, 40},
        {"a number the history names and the file no longer holds stays given",
         "DELETE FROM registros WHERE Id = 10; UPDATE sqlite_sequence SET seq = 9", nullptr, 12},
        {"numbers the target's own identity gave stay given", nullptr,
         "INSERT INTO registros (nombre) SELECT 'x' FROM generate_series(1, 30); DELETE FROM registros", 30},
        {"a file without history copies, never written", "DROP TABLE historial", nullptr, 12},
    };
    for (const Caso& caso : casos) {
        // Each case needs a fresh midata.db: the numbers 1 to 12 used below hold only if the store
        // starts empty.
        DirectorioTemporal propio;
        {
            const auto archivo = abrir_almacen("midata.db");
            archivo->crear_si_falta({});
            for (int i = 1; i <= 12; ++i) {
                Registro nueva = orden("cliente " + std::to_string(i), std::string("100"));
                // 1 + i % 9 stays between 1 and 9, so the day has one digit after the zero: i = 8
                // gives 09 and i = 9 gives 01. With reception years back, an order falls in the
                // current month only through its history.
                nueva.fecha = "2020-01-0" + std::to_string(1 + i % 9);
                archivo->insertar(nueva);
            }
            // Delivered through the store, so the history notes it today and the month's summary
            // has a delivery to compare.
            Registro entregada = *archivo->leer(3);
            entregada.estado = estado_entregado;
            archivo->actualizar(entregada);
            archivo->eliminar(5);
            archivo->eliminar(11);
            archivo->eliminar(12);
            if (caso.en_el_archivo)
                SQLite::Database("midata.db", SQLite::OPEN_READWRITE).exec(caso.en_el_archivo);
        }
        const std::string antes = leer_bytes("midata.db");
        const std::string destino = servidor_postgres::crear_base();
        if (caso.en_el_servidor) {
            // The statement needs the tables to exist. It also deletes the rows it inserts,
            // because a target that still held orders would be refused.
            abrir_almacen(destino)->crear_si_falta({});
            servidor_postgres::ejecutar_sql(destino, caso.en_el_servidor);
        }

        const auto origen = abrir_para_leer("midata.db");
        origen->comprobar_tabla();
        copiar_a_servidor(*origen, std::nullopt, destino);
        // Covers the file without history as well: reading it must not add the missing table.
        EXPECT_EQ(leer_bytes("midata.db"), antes) << caso.descripcion;

        const auto servidor = abrir_almacen(destino);
        const std::chrono::year_month_day hoy(floor<std::chrono::days>(std::chrono::system_clock::now()));
        const Periodo mes = periodo_mes(hoy.year() / hoy.month());
        // Both sides are summed up by the same function for the same period and compared with each
        // other, so the check suits each case, including the one where no history is left to date
        // the delivery.
        const Resumen en_archivo = resumir(*origen, mes);
        const Resumen en_servidor = resumir(*servidor, mes);
        EXPECT_EQ(en_servidor.entregadas, en_archivo.entregadas) << caso.descripcion;
        EXPECT_EQ(en_servidor.entregadas_sin_historial, en_archivo.entregadas_sin_historial)
            << caso.descripcion;
        EXPECT_EQ(en_servidor.monto_entregadas, en_archivo.monto_entregadas) << caso.descripcion;
        EXPECT_EQ(numeros_de(servidor->eliminadas()), numeros_de(origen->eliminadas())) << caso.descripcion;
        // One order delivered, one deleted and one never touched after it was saved.
        for (const std::int64_t id : {3, 5, 7})
            EXPECT_EQ(numeros_de(servidor->historial(id)), numeros_de(origen->historial(id)))
                << caso.descripcion << ", order " << id;
        // With the history table dropped there is no deleted order to bring back. Otherwise order
        // 5 must return on the server under its old number, from the copied history alone.
        if (!origen->eliminadas().empty()) {
            EXPECT_TRUE(servidor->restaurar(5)) << caso.descripcion;
            EXPECT_EQ(servidor->leer(5)->nombre, "cliente 5") << caso.descripcion;
        }
        // An exact number and not just a higher one: restoring order 5 must not use up a new
        // number, and the next order must follow directly on the highest one given on either side.
        EXPECT_EQ(servidor->insertar(orden("nueva", std::string("10"))), caso.mayor_dado + 1)
            << caso.descripcion;
    }
}

TEST_F(Servidor, MovingAWorkshopKeepsEveryOrdersDetailsAndTheirHistory)
{
    struct Caso {
        const char* descripcion;
        const char* en_el_archivo;
        std::size_t con_detalles;
    };
    const Caso casos[] = {
        {"the details, the code of an order not delivered, a notice and the changes", nullptr, 2},
        {"a file from before the details copies, never written",
         "DROP TABLE detalles; DROP TABLE historial_detalles", 0},
    };
    for (const Caso& caso : casos) {
        DirectorioTemporal propio;
        {
            const auto archivo = abrir_almacen("midata.db");
            archivo->crear_si_falta({});
            // The accent and the capitals are there for the search at the end, which looks for
            // "ana nu". In a new file the two orders get the numbers 1 and 2, used again below.
            const std::int64_t ana = archivo->insertar(orden("Ana Núñez", std::string("100")));
            const std::int64_t beto = archivo->insertar(orden("Beto", std::string("100")));
            Detalles detalles;
            detalles.telefono = "11 2233-4455";
            detalles.tipo_codigo = TipoCodigo::patron;
            detalles.codigo = "0-1-4";
            detalles.otros_accesorios = "con\ttab y \\ barra\n";
            detalles.dias_garantia = 30;
            archivo->guardar_detalles(ana, detalles);
            // Beto reuses the same details with another telephone, so rows swapped between the two
            // orders would show.
            detalles.telefono = "351 444-5555";
            archivo->guardar_detalles(beto, detalles);
            // Beto is delivered after his details are saved, while Ana stays waiting and is the
            // only one with a notice. The copy thus has to carry both values of entregada, and an
            // order with and one without aviso.
            Registro entregada = *archivo->leer(beto);
            entregada.estado = estado_entregado;
            archivo->actualizar(entregada);
            archivo->anotar_aviso(ana, "WhatsApp");
            if (caso.en_el_archivo)
                SQLite::Database("midata.db", SQLite::OPEN_READWRITE).exec(caso.en_el_archivo);
        }
        const std::string destino = servidor_postgres::crear_base();
        const auto origen = abrir_para_leer("midata.db");
        copiar_a_servidor(*origen, std::nullopt, destino);

        const auto servidor = abrir_almacen(destino);
        // Gathers what recorrer_detalles visits, in its order. The two lists are compared position
        // by position, so the file and the server must visit the orders in the same sequence.
        const auto todos = [](Almacen& almacen) {
            std::vector<std::pair<std::int64_t, DetallesGuardados>> leidos;
            almacen.recorrer_detalles([&](std::int64_t id, const DetallesGuardados& guardados) {
                leidos.emplace_back(id, guardados);
            });
            return leidos;
        };
        const auto en_archivo = todos(*origen);
        const auto en_servidor = todos(*servidor);
        // Fatal, because the loop indexes both lists by the size of one. The fixed count also
        // keeps two empty lists from passing as equal in the first case.
        ASSERT_EQ(en_servidor.size(), caso.con_detalles) << caso.descripcion;
        ASSERT_EQ(en_archivo.size(), caso.con_detalles) << caso.descripcion;
        for (std::size_t i = 0; i < en_archivo.size(); ++i) {
            EXPECT_EQ(en_servidor[i].first, en_archivo[i].first) << caso.descripcion;
            EXPECT_EQ(en_servidor[i].second.detalles, en_archivo[i].second.detalles) << caso.descripcion;
            EXPECT_EQ(en_servidor[i].second.entregada, en_archivo[i].second.entregada) << caso.descripcion;
            // Only whether there is a notice is compared here, not what it says.
            EXPECT_EQ(en_servidor[i].second.aviso.has_value(), en_archivo[i].second.aviso.has_value())
                << caso.descripcion;
        }
        for (const std::int64_t id : {1, 2}) {
            const auto notas_archivo = origen->historial_detalles(id);
            const auto notas_servidor = servidor->historial_detalles(id);
            ASSERT_EQ(notas_servidor.size(), notas_archivo.size()) << caso.descripcion;
            for (std::size_t i = 0; i < notas_archivo.size(); ++i) {
                EXPECT_EQ(notas_servidor[i].campo, notas_archivo[i].campo) << caso.descripcion;
                EXPECT_EQ(notas_servidor[i].despues, notas_archivo[i].despues) << caso.descripcion;
                // The time must be the one noted in the file; a copy that wrote the notes as new
                // changes would stamp its own.
                EXPECT_EQ(notas_servidor[i].hora, notas_archivo[i].hora) << caso.descripcion;
            }
        }
        // Both orders are copied in either case, but without the details table the search must
        // find nobody: clients are found through the details and not through the orders alone.
        EXPECT_EQ(servidor->clientes_conocidos("ana nu", 5).size(), caso.con_detalles ? 1u : 0u)
            << caso.descripcion << ": the clients are found by name on the server";
    }
}
