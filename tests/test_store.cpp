#include "causa.h"
#include "directorio_temporal.h"

#include "comun/fallo.h"
#include "store/ajuste.h"
#include "store/almacen.h"
#include "store/numeros.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

using namespace store;
using store::sqlite::Conexion;
using store::sqlite::crear_base_datos;

namespace {

const std::string esquema_esperado = "CREATE TABLE \"registros\" (\n"
                                     "                            \"Id\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
                                     "                            \"Nombre\" TEXT,\n"
                                     "                            \"Producto\" TEXT,\n"
                                     "                            \"Fecha\" TEXT,\n"
                                     "                            \"Marca\" TEXT,\n"
                                     "                            \"Falla\" TEXT,\n"
                                     "                            \"Reparacion\" TEXT,\n"
                                     "                            \"Estado\" TEXT,\n"
                                     "                            \"Monto\" REAL\n"
                                     "                          )";

Parametros valores(const std::string& nombre, const std::string& monto)
{
    return {std::string("2026-12-15"),  nombre,          std::string("Licuadora"),   std::string("Oster"),
            std::string("No enciende"), std::string(""), std::string("POR REVISAR"), monto};
}

std::int64_t insertar(const std::string& nombre, const std::string& monto = "0")
{
    Conexion conexion("midata.db");
    conexion.escribir(sql::insertar, valores(nombre, monto));
    return conexion.ultimo_id();
}

class Store : public testing::Test {
protected:
    DirectorioTemporal directorio;
    int bienvenidas = 0;
    void crear()
    {
        crear_base_datos("midata.db", [this] { ++bienvenidas; });
    }
};

} // namespace

TEST_F(Store, CreatesTheTableWithItsExactSchemaTextAfterOneWelcome)
{
    crear();
    crear();
    EXPECT_EQ(bienvenidas, 1);

    SQLite::Database base(base_predeterminada);
    EXPECT_EQ(base.execAndGet("SELECT sql FROM sqlite_master WHERE name = 'registros'").getString(),
              esquema_esperado);
    EXPECT_EQ(base.execAndGet("SELECT count(*) FROM sqlite_master WHERE type IN ('table', 'index') "
                              "AND name NOT LIKE 'sqlite_%'")
                  .getInt(),
              1);
}

TEST_F(Store, LeavesAnyExistingEntryNamedLikeTheDatabaseUntouched)
{
    {
        std::ofstream vacio(base_predeterminada);
    }
    crear();
    EXPECT_EQ(bienvenidas, 0);
    EXPECT_EQ(std::filesystem::file_size(base_predeterminada), 0u);
    EXPECT_EQ(causa_de([] { Conexion("midata.db").consultar("SELECT * FROM registros"); }),
              Causa::tabla_distinta);

    std::filesystem::remove(base_predeterminada);
    std::filesystem::create_directory(base_predeterminada);
    crear();
    EXPECT_EQ(bienvenidas, 0);
    EXPECT_TRUE(std::filesystem::is_empty(base_predeterminada));
    EXPECT_EQ(causa_de([] { Conexion("midata.db").consultar("SELECT * FROM registros"); }),
              Causa::no_es_base);
}

TEST_F(Store, EachWorkingDirectoryUsesItsOwnFile)
{
    crear();
    insertar("Ana");
    {
        DirectorioTemporal otro;
        crear();
        EXPECT_EQ(bienvenidas, 2);
        EXPECT_TRUE(Conexion("midata.db").consultar("SELECT * FROM registros").empty());
    }
    EXPECT_EQ(Conexion("midata.db").consultar("SELECT * FROM registros").size(), 1u);
}

TEST_F(Store, WaitsForAnotherProgramThatBrieflyHoldsTheFile)
{
    crear();
    SQLite::Database otro(base_predeterminada, SQLite::OPEN_READWRITE);
    otro.exec("BEGIN EXCLUSIVE");
    std::thread liberar([&otro] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        otro.exec("COMMIT");
    });
    EXPECT_NO_THROW(insertar("Ana"));
    liberar.join();
    EXPECT_EQ(Conexion("midata.db").consultar("SELECT * FROM registros").size(), 1u);
}

// The watcher is asked from the window's idle time: while another program holds the file, it says
// nothing rather than wait, and hears the write once the file is free.
TEST_F(Store, TheWatcherNeverWaitsForAFileAnotherProgramHolds)
{
    crear();
    const auto almacen = abrir_almacen(base_predeterminada);
    const auto vigia = almacen->vigilar();
    SQLite::Database otro(base_predeterminada, SQLite::OPEN_READWRITE);
    otro.exec("BEGIN EXCLUSIVE");
    otro.exec("INSERT INTO registros (nombre) VALUES ('Ana')");
    bool hubo = true;
    EXPECT_NO_THROW(hubo = vigia->hubo_cambios());
    EXPECT_FALSE(hubo) << "nothing committed yet";
    otro.exec("COMMIT");
    EXPECT_TRUE(vigia->hubo_cambios());
}

TEST(Sentencias, EachFilterListsAndSumsWithItsOwnStatementPair)
{
    struct Caso {
        Filtro filtro;
        const char* listado;
        const char* suma;
        Parametros parametros;
    };
    const Caso casos[] = {
        {{}, "SELECT * FROM registros", "SELECT SUM(monto) FROM registros", {}},
        {{Nombre, "ana"},
         "SELECT * FROM registros WHERE nombre LIKE ?",
         "SELECT SUM(monto) FROM registros WHERE nombre LIKE ?",
         {std::string("%ana%")}},
        {{Producto, "tv"},
         "SELECT * FROM registros WHERE producto LIKE ?",
         "SELECT SUM(monto) FROM registros WHERE producto LIKE ?",
         {std::string("%tv%")}},
        {{Estado, "50%"},
         "SELECT * FROM registros WHERE estado LIKE ?",
         "SELECT SUM(monto) FROM registros WHERE estado LIKE ?",
         {std::string("%50%%")}},
    };
    for (const Caso& caso : casos) {
        const sql::Consulta consulta = sql::consulta_de(caso.filtro);
        EXPECT_EQ(consulta.listado, caso.listado);
        EXPECT_EQ(consulta.suma, caso.suma);
        EXPECT_EQ(sql::parametros_de(caso.filtro), caso.parametros);
    }
}

// Rows are read by position, so the listing's columns must be the table's nine in order.
TEST(Tabla, OnlyTheNineColumnsInTheirOrderAreRead)
{
    struct Caso {
        const char* descripcion;
        const char* crear;
        bool aceptada;
    };
    const Caso casos[] = {
        {"the program's own table", sql::crear_tabla, true},
        {"the names in another case",
         "CREATE TABLE registros(ID INTEGER PRIMARY KEY AUTOINCREMENT, NOMBRE TEXT, producto TEXT, fecha "
         "TEXT, "
         "marca TEXT, falla TEXT, reparacion TEXT, estado TEXT, monto REAL)",
         true},
        {"a column after the nine",
         "CREATE TABLE registros(Id INTEGER PRIMARY KEY AUTOINCREMENT, Nombre TEXT, Producto TEXT, Fecha "
         "TEXT, "
         "Marca TEXT, Falla TEXT, Reparacion TEXT, Estado TEXT, Monto REAL, Telefono TEXT)",
         true},
        {"a column before the Id",
         "CREATE TABLE registros(Prioridad INTEGER, Id INTEGER PRIMARY KEY AUTOINCREMENT, Nombre TEXT, "
         "Producto TEXT, Fecha TEXT, Marca TEXT, Falla TEXT, Reparacion TEXT, Estado TEXT, Monto REAL)",
         false},
        {"the nine in another order",
         "CREATE TABLE registros(Id INTEGER PRIMARY KEY AUTOINCREMENT, Fecha TEXT, Nombre TEXT, Producto "
         "TEXT, "
         "Marca TEXT, Falla TEXT, Reparacion TEXT, Estado TEXT, Monto REAL)",
         false},
        {"one column missing",
         "CREATE TABLE registros(Id INTEGER PRIMARY KEY AUTOINCREMENT, Nombre TEXT, Producto TEXT, Fecha "
         "TEXT, "
         "Marca TEXT, Falla TEXT, Reparacion TEXT, Estado TEXT)",
         false},
    };
    for (const Caso& caso : casos) {
        DirectorioTemporal directorio;
        {
            SQLite::Database base("midata.db", SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
            base.exec(caso.crear);
            base.exec("INSERT INTO registros(nombre, fecha) VALUES ('Ana', '2026-01-01')");
            if (caso.aceptada)
                base.exec("UPDATE registros SET monto = 5");
        }
        const auto listar = [] { abrir_almacen()->listar({}, [](const FilaLeida&) {}); };
        const auto buscar = [] { abrir_almacen()->leer(1); };
        const std::optional<Causa> esperada =
            caso.aceptada ? std::nullopt : std::optional<Causa>(Causa::tabla_distinta);
        EXPECT_EQ(causa_de(listar), esperada) << caso.descripcion;
        EXPECT_EQ(causa_de(buscar), esperada) << caso.descripcion;
        EXPECT_EQ(causa_de([] { abrir_almacen()->comprobar_tabla(); }), esperada) << caso.descripcion;
        if (caso.aceptada) {
            const Registro leido = abrir_almacen()->leer(1).value();
            EXPECT_EQ(leido.nombre, "Ana") << caso.descripcion;
            EXPECT_EQ(leido.fecha, "2026-01-01") << caso.descripcion;
            EXPECT_EQ(leido.monto, Valor(5.0)) << caso.descripcion;
        }
    }
}

TEST_F(Store, AnActionNeverCreatesAMissingFile)
{
    const auto almacen = abrir_almacen();
    EXPECT_FALSE(almacen->existe());
    EXPECT_EQ(causa_de([&] { almacen->listar({}, [](const FilaLeida&) {}); }), Causa::falta_base);
    EXPECT_EQ(causa_de([&] { almacen->insertar(Registro{}); }), Causa::falta_base);
    EXPECT_EQ(causa_de([&] { almacen->comprobar_tabla(); }), Causa::falta_base);
    EXPECT_FALSE(std::filesystem::exists(base_predeterminada));
    EXPECT_EQ(bienvenidas, 0);
}

// A setting says whether it names a server, which fields the settings dialog can show of it, and how a
// title names it; a server's fields make a setting that reads back as them.
TEST(Ajuste, TellsAFileFromAServerAndNamesIt)
{
    using Servidor = Ajuste::Servidor;
    struct Caso {
        const char* descripcion;
        std::string texto;
        bool es_servidor;
        std::optional<Servidor> servidor;
        std::string descrito;
    };
    const Caso casos[] = {
        {"the folder's own file", "midata.db", false, std::nullopt, "midata.db"},
        {"a file elsewhere", "/srv/taller/otro.db", false, std::nullopt, "otro.db"},
        {"keywords with a quoted value", "host=servidor port=5433 dbname='el taller' user='o\\'neil'", true,
         Servidor{"servidor", 5433, "el taller", "o'neil"}, "servidor del taller en servidor"},
        {"a keyword the dialog cannot show", "host=servidor dbname=taller sslmode=require", true,
         std::nullopt, "servidor del taller en servidor"},
        {"a port that is no number", "host=servidor port=cinco dbname=taller", true, std::nullopt,
         "servidor del taller en servidor"},
        {"an unclosed quote", "host='servidor dbname=taller", true, std::nullopt, "servidor del taller"},
        {"a service", "service=taller", true, std::nullopt, "servidor del taller (taller)"},
        {"a URI with a user and a port", "postgresql://caja:clave@192.168.1.10:5433/taller?sslmode=require",
         true, std::nullopt, "servidor del taller en 192.168.1.10"},
        {"a URI of an IPv6 address", "postgres://[::1]:5432/taller", true, std::nullopt,
         "servidor del taller en ::1"},
        {"a URI of several hosts", "postgresql://uno:5432,dos:5432/taller", true, std::nullopt,
         "servidor del taller en uno"},
        {"a URI without a host", "postgresql:///taller", true, std::nullopt, "servidor del taller"},
    };
    for (const Caso& caso : casos) {
        const Ajuste ajuste(caso.texto);
        EXPECT_EQ(ajuste.es_servidor(), caso.es_servidor) << caso.descripcion;
        EXPECT_EQ(ajuste.servidor(), caso.servidor) << caso.descripcion;
        EXPECT_EQ(ajuste.describir(), caso.descrito) << caso.descripcion;
        if (caso.servidor) {
            EXPECT_EQ(Ajuste::de_servidor(*caso.servidor).servidor(), caso.servidor) << caso.descripcion;
        }
    }
}
