#include "directorio_temporal.h"

#include "comun/fallo.h"
#include "store/conexion.h"
#include "store/esquema.h"
#include "store/numeros.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <thread>

using namespace store;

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

// The cause an operation fails with; none when it does not fail.
std::optional<Causa> causa_de(const std::function<void()>& operacion)
{
    try {
        operacion();
    } catch (const Fallo& fallo) {
        return fallo.causa();
    }
    return std::nullopt;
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

    SQLite::Database base(sql::nombre_base_datos);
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
        std::ofstream vacio(sql::nombre_base_datos);
    }
    crear();
    EXPECT_EQ(bienvenidas, 0);
    EXPECT_EQ(std::filesystem::file_size(sql::nombre_base_datos), 0u);
    EXPECT_EQ(causa_de([] { Conexion("midata.db").consultar(sql::todos.listado); }), Causa::tabla_distinta);

    std::filesystem::remove(sql::nombre_base_datos);
    std::filesystem::create_directory(sql::nombre_base_datos);
    crear();
    EXPECT_EQ(bienvenidas, 0);
    EXPECT_TRUE(std::filesystem::is_empty(sql::nombre_base_datos));
    EXPECT_EQ(causa_de([] { Conexion("midata.db").consultar(sql::todos.listado); }), Causa::no_es_base);
}

TEST_F(Store, EachWorkingDirectoryUsesItsOwnFile)
{
    crear();
    insertar("Ana");
    {
        DirectorioTemporal otro;
        crear();
        EXPECT_EQ(bienvenidas, 2);
        EXPECT_TRUE(Conexion("midata.db").consultar(sql::todos.listado).empty());
    }
    EXPECT_EQ(Conexion("midata.db").consultar(sql::todos.listado).size(), 1u);
}

TEST_F(Store, NeverGivesADeletedHighestIdAgain)
{
    crear();
    insertar("Ana");
    const auto segundo = insertar("Beto");
    Conexion("midata.db").escribir(sql::eliminar, {segundo});
    EXPECT_GT(insertar("Carla"), segundo);
}

TEST_F(Store, ReadsAmountsAtFullDoublePrecision)
{
    crear();
    // 17 significant digits: SQLite's own text conversion would give 0.1 for both.
    const auto id = insertar("Ana", "0.10000000000000001");
    const auto otro = insertar("Ana", "0.30000000000000004");
    Conexion conexion("midata.db");
    EXPECT_EQ(conexion.consultar(sql::buscar_por_id, {id})[0].monto, Valor(0.1));
    EXPECT_EQ(conexion.consultar(sql::buscar_por_id, {otro})[0].monto, Valor(0.1 + 0.2));
}

TEST_F(Store, WaitsForAnotherProgramThatBrieflyHoldsTheFile)
{
    crear();
    SQLite::Database otro(sql::nombre_base_datos, SQLite::OPEN_READWRITE);
    otro.exec("BEGIN EXCLUSIVE");
    std::thread liberar([&otro] {
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        otro.exec("COMMIT");
    });
    EXPECT_NO_THROW(insertar("Ana"));
    liberar.join();
    EXPECT_EQ(Conexion("midata.db").consultar(sql::todos.listado).size(), 1u);
}

TEST(Sentencias, TheTotalOfAListingSumsTheAmountsUnderTheSameFilter)
{
    for (const sql::Consulta& consulta : {sql::todos, sql::por_nombre, sql::por_producto, sql::por_estado}) {
        std::string suma = consulta.listado;
        suma.replace(suma.find("SELECT *"), 8, "SELECT SUM(monto)");
        EXPECT_EQ(consulta.suma, suma);
    }
    EXPECT_STREQ(sql::por_estado.listado, "SELECT * FROM registros WHERE estado LIKE ?");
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
        const auto listar = [] { Conexion("midata.db").consultar(sql::todos.listado); };
        const auto buscar = [] { Conexion("midata.db").consultar(sql::buscar_por_id, {std::int64_t{1}}); };
        const std::optional<Causa> esperada =
            caso.aceptada ? std::nullopt : std::optional<Causa>(Causa::tabla_distinta);
        EXPECT_EQ(causa_de(listar), esperada) << caso.descripcion;
        EXPECT_EQ(causa_de(buscar), esperada) << caso.descripcion;
        if (caso.aceptada) {
            const Registro leido = Conexion("midata.db").consultar(sql::todos.listado).at(0);
            EXPECT_EQ(leido.nombre, "Ana") << caso.descripcion;
            EXPECT_EQ(leido.fecha, "2026-01-01") << caso.descripcion;
            EXPECT_EQ(leido.monto, Valor(5.0)) << caso.descripcion;
        }
    }
}

TEST_F(Store, AnActionNeverCreatesAMissingFile)
{
    EXPECT_EQ(causa_de([] { Conexion("midata.db").consultar(sql::todos.listado); }), Causa::falta_base);
    EXPECT_EQ(causa_de([] { Conexion("midata.db").escribir(sql::insertar, valores("Ana", "1")); }),
              Causa::falta_base);
    EXPECT_FALSE(std::filesystem::exists(sql::nombre_base_datos));
    EXPECT_EQ(bienvenidas, 0);
}

// The list shows a number as text; saved back through the form, SQLite must read that text as the
// very same double, also where its reading of the shortest text is one bit off.
TEST_F(Store, TheTextOfANumberReadsBackThroughSQLiteAsTheSameDouble)
{
    crear();
    const double numeros[] = {0.1,
                              0.1 + 0.2,
                              150.0,
                              -20.0,
                              1e300,
                              2.564521627269983e+298,
                              5e-324,
                              1.7976931348623157e308,
                              123456789012345678.25,
                              -2.2250738585072014e-308};
    for (const double numero : numeros) {
        const std::string texto = texto_numero(numero);
        const auto id = insertar("Ana", texto);
        EXPECT_EQ(Conexion("midata.db").consultar(sql::buscar_por_id, {id}).at(0).monto, Valor(numero))
            << "written as " << texto;
    }
}
