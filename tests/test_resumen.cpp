// The owner's figures of a period, read through the store's own operations on every backend, checked
// against what plain SQL says of the same tables.
#include "directorio_temporal.h"
#include "servidor_postgres.h"

#include "store/almacen.h"
#include "store/numeros.h"
#include "store/resumen.h"

#include <SQLiteCpp/Database.h>
#include <fmt/format.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

using namespace store;
using namespace std::chrono;

namespace {

// What a test needs from one database: the store under test, and two ways to reach the same tables
// by plain SQL. abrir_vacio has to be called first, because the other two work on the database it
// creates.
struct Backend {
    const char* nombre;
    std::function<std::unique_ptr<Almacen>()> abrir_vacio;
    // Writes behind the store's back, so the change leaves no entry in the history.
    std::function<void(const std::string& sql)> ejecutar_por_fuera;
    // Returns the first column of the first row as text, and nullopt when there is no row or the
    // value is NULL.
    std::function<std::optional<std::string>(const std::string& sql)> consultar;
    // What the total adds for an order's amount, as a column of `registros`.
    const char* monto_sumado;
    // Gives the reason a backend can't be used here, and nullopt when it can. SQLite leaves it out
    // of its entry and keeps this default.
    std::function<std::optional<std::string>()> explicar_ausencia = [] { return std::nullopt; };
};

// Shared by the PostgreSQL functions below, which capture nothing. Each abrir_vacio puts the name
// of a new database here, so one test doesn't see another's orders.
std::string base_postgres;

const Backend backends[] = {
    {"SQLite",
     [] {
         auto almacen = abrir_almacen("midata.db");
         almacen->crear_si_falta({});
         return almacen;
     },
     [](const std::string& sql) { SQLite::Database("midata.db", SQLite::OPEN_READWRITE).exec(sql); },
     [](const std::string& sql) -> std::optional<std::string> {
         SQLite::Database base("midata.db");
         SQLite::Statement consulta(base, sql);
         if (!consulta.executeStep() || consulta.getColumn(0).isNull())
             return std::nullopt;
         return consulta.getColumn(0).getString();
     },
     "Monto"},
    {"PostgreSQL",
     [] {
         base_postgres = servidor_postgres::crear_base();
         auto almacen = abrir_almacen(base_postgres);
         almacen->crear_si_falta({});
         return almacen;
     },
     [](const std::string& sql) { servidor_postgres::ejecutar_sql(base_postgres, sql); },
     [](const std::string& sql) { return servidor_postgres::consultar(base_postgres, sql); }, "monto_suma",
     servidor_postgres::explicar_ausencia},
};

// GoogleTest finds this by its argument's type and prints the backend's name in messages, where it
// would otherwise dump the bytes of the struct.
void PrintTo(const Backend& backend, std::ostream* salida)
{
    *salida << backend.nombre;
}

// Fills with zeros to a fixed width, so 5 January 2026 is "2026-01-05" and comparing the texts in
// SQL gives the same order as comparing the days.
std::string texto_dia(Dia dia)
{
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(dia.year()), static_cast<unsigned>(dia.month()),
                       static_cast<unsigned>(dia.day()));
}

// Goes through sys_days because a calendar date has no addition of days. The last of December plus
// 1 gives the first of January, and a negative count goes back.
Dia mas_dias(Dia dia, int cuantos)
{
    return Dia(sys_days(dia) + days(cuantos));
}

// A value that is neither real nor integer counts as 0, which matches the "0" that uno gives for a
// sum over no rows.
double como_real(const Valor& valor)
{
    if (const auto* real = std::get_if<double>(&valor))
        return *real;
    if (const auto* entero = std::get_if<std::int64_t>(&valor))
        return static_cast<double>(*entero);
    return 0;
}

class Resumenes : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        // Both FAIL and GTEST_SKIP leave SetUp at once, and GoogleTest then doesn't run the test's
        // body, so no test meets a null almacen. A missing server is a failure only where
        // exigir_servidor asks for one.
        if (const auto ausencia = GetParam().explicar_ausencia()) {
            if (servidor_postgres::exigir_servidor())
                FAIL() << GetParam().nombre << ": " << *ausencia;
            GTEST_SKIP() << GetParam().nombre << ": " << *ausencia;
        }
        almacen = GetParam().abrir_vacio();
    }

    // A given fecha replaces the text of the received day, which lets a test store a date that
    // can't be read. The id is kept under the name, so names within a test must differ.
    std::int64_t guardar(const std::string& nombre, Dia recibida, const std::string& estado,
                         const std::string& monto, const std::string& fecha = {})
    {
        Registro registro;
        registro.nombre = nombre;
        registro.producto = "TV";
        registro.fecha = fecha.empty() ? texto_dia(recibida) : fecha;
        registro.estado = estado;
        registro.monto = monto;
        registro.id = almacen->insertar(registro);
        ids[nombre] = registro.id;
        return registro.id;
    }

    // Starts from the order as stored, so that only the status changes. A name not saved before
    // makes at() throw.
    void cambiar_estado(const std::string& nombre, const std::string& estado)
    {
        Registro registro = *almacen->leer(ids.at(nombre));
        registro.monto = texto_valor(registro.monto); // as the form would hand it back
        registro.estado = estado;
        ASSERT_TRUE(almacen->actualizar(registro));
    }

    // SUM over no rows is NULL, which arrives as nullopt; the "0" keeps std::stod from throwing on
    // it.
    std::string uno(const std::string& sql) const { return GetParam().consultar(sql).value_or("0"); }

    // Declared before almacen, so it is destroyed after it and the store is closed while the
    // directory object still lives.
    DirectorioTemporal directorio;
    std::unique_ptr<Almacen> almacen;
    std::map<std::string, std::int64_t> ids;
};

} // namespace

INSTANTIATE_TEST_SUITE_P(Backends, Resumenes, testing::ValuesIn(backends),
                         [](const testing::TestParamInfo<Backend>& caso) { return caso.param.nombre; });

TEST_P(Resumenes, CountEachDeliveryOnceAndTheAmountsAsTheTotalDoes)
{
    // The history is stamped with the real time, so the periods are counted from today and not
    // from a fixed date.
    const Dia hoy = dia_de(hora_actual());
    guardar("entregada", mas_dias(hoy, -40), "POR REVISAR", "150");
    cambiar_estado("entregada", "ENTREGADO");
    // This order becomes ENTREGADO twice, on being inserted and again after being reopened, and
    // still has to count as one delivery.
    guardar("reabierta", hoy, "ENTREGADO", "200.5");
    cambiar_estado("reabierta", "REPARADO");
    cambiar_estado("reabierta", "ENTREGADO");
    guardar("restaurada", hoy, "REPARADO", "1000");
    cambiar_estado("restaurada", "ENTREGADO");
    ASSERT_TRUE(almacen->eliminar(ids["restaurada"]));
    ASSERT_TRUE(almacen->restaurar(ids["restaurada"]));
    guardar("eliminada", hoy, "ENTREGADO", "7");
    ASSERT_TRUE(almacen->eliminar(ids["eliminada"]));
    // Received two days ago but saved as delivered today: the history's hour decides, so the
    // period up to yesterday leaves it out.
    guardar("texto", mas_dias(hoy, -2), "ENTREGADO", "12abc");
    // Delivered before the history was kept: the status written straight into the table.
    guardar("antigua", mas_dias(hoy, -3), "REPARADO", "80");
    guardar("muy antigua", mas_dias(hoy, -400), "REPARADO", "5");
    // With no history entry for the change, the received date is all that can place these two
    // deliveries in a period.
    GetParam().ejecutar_por_fuera(
        fmt::format("UPDATE registros SET estado = 'ENTREGADO' WHERE id IN ({}, {})", ids["antigua"],
                    ids["muy antigua"]));
    guardar("en espera", hoy, "POR REVISAR", "mañana");
    guardar("fecha rara", hoy, "REVISADO", "99.5", "15/12/2026");

    struct Caso {
        const char* descripcion;
        Periodo periodo;
        std::vector<std::string> entregadas;
        std::int64_t sin_historial;
        std::vector<std::string> montos_texto;
        bool por_mes;
    };
    // An amount in text is reported for a delivered order only when its delivery is in the period,
    // but for a waiting order in each of them; that's why "en espera" is in the four lists. The
    // second period begins on the very day "antigua" was received, so it also checks that the
    // first day is included.
    const Caso casos[] = {
        {"today: every delivery of today once, a deleted one no longer, a restored one still",
         periodo_dia(hoy),
         {"entregada", "reabierta", "restaurada", "texto"},
         0,
         {"texto", "en espera"},
         false},
        {"the last four days: the order delivered before the history counts on its received date",
         {mas_dias(hoy, -3), hoy},
         {"entregada", "reabierta", "restaurada", "texto", "antigua"},
         1,
         {"texto", "en espera"},
         false},
        {"up to yesterday: only the orders delivered before the history",
         {mas_dias(hoy, -500), mas_dias(hoy, -1)},
         {"antigua", "muy antigua"},
         2,
         {"en espera"},
         true},
        {"from tomorrow: what was delivered before the period is not in it",
         {mas_dias(hoy, 1), mas_dias(hoy, 7)},
         {},
         0,
         {"en espera"},
         false},
    };
    // Picks the entries where an order becomes delivered. The IS NULL part is needed for inserted
    // orders, since comparing NULL with <> is never true. The actions are limited so that deleting
    // or restoring isn't taken for a delivery. The text has no closing condition, so the query
    // below can add the hours to it.
    const std::string entregas = "SELECT orden FROM historial WHERE despues_estado = 'ENTREGADO' AND "
                                 "(antes_estado IS NULL OR antes_estado <> 'ENTREGADO') AND "
                                 "accion IN ('insertar', 'actualizar')";
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        const Resumen resumen = resumir(*almacen, caso.periodo);

        std::vector<std::string> entregadas;
        std::vector<std::string> montos_texto;
        // Starting with "0" keeps IN (...) valid SQL when the period has no deliveries.
        std::string donde_entregadas = "0";
        for (const auto& [nombre, id] : ids) {
            if (std::find(caso.entregadas.begin(), caso.entregadas.end(), nombre) != caso.entregadas.end())
                donde_entregadas += ", " + std::to_string(id);
            for (const MontoEnTexto& monto : resumen.montos_texto)
                if (monto.id == id)
                    montos_texto.push_back(nombre);
        }
        std::vector<std::string> esperados_texto = caso.montos_texto;
        // Both lists are sorted because only which orders are named matters, not their order.
        std::sort(esperados_texto.begin(), esperados_texto.end());
        std::sort(montos_texto.begin(), montos_texto.end());
        EXPECT_EQ(montos_texto, esperados_texto);
        EXPECT_EQ(resumen.entregadas, static_cast<std::int64_t>(caso.entregadas.size()));
        EXPECT_EQ(resumen.entregadas_sin_historial, caso.sin_historial);
        EXPECT_EQ(resumen.por_mes, caso.por_mes);

        const std::string desde = texto_dia(caso.periodo.desde), hasta = texto_dia(caso.periodo.hasta);
        const auto inicio = inicio_dia(caso.periodo.desde).time_since_epoch().count();
        // The end is the start of the day after hasta and is compared with <, so the whole last
        // day is included.
        const auto fin = inicio_dia(mas_dias(caso.periodo.hasta, 1)).time_since_epoch().count();
        // The same delivered orders, as SQL finds them in the two tables.
        const std::string sql_entregadas =
            fmt::format("SELECT COUNT(*) FROM registros WHERE id IN ({0} AND hora >= {1} AND hora < {2}) OR "
                        "(estado = 'ENTREGADO' AND fecha >= '{3}' AND fecha <= '{4}' AND id NOT IN ({0}))",
                        entregas, inicio, fin, desde, hasta);
        EXPECT_EQ(std::to_string(resumen.entregadas), uno(sql_entregadas));
        // What "12abc" adds is left to the backend's own column, and the summary has to agree with
        // it.
        EXPECT_DOUBLE_EQ(como_real(resumen.monto_entregadas),
                         std::stod(uno(fmt::format("SELECT SUM({}) FROM registros WHERE id IN ({})",
                                                   GetParam().monto_sumado, donde_entregadas))));
        // The bars have to add up to the total, so a delivery that fell outside them all would
        // show here.
        double suma_barras = 0;
        for (const Barra& barra : resumen.barras)
            suma_barras += como_real(barra.monto);
        EXPECT_DOUBLE_EQ(suma_barras, como_real(resumen.monto_entregadas));

        // Each underscore in the pattern stands for one character, so "15/12/2026" isn't counted
        // as received. That order is the one unreadable date reported in each period.
        EXPECT_EQ(std::to_string(resumen.recibidas),
                  uno(fmt::format("SELECT COUNT(*) FROM registros WHERE fecha >= '{}' AND fecha <= '{}' "
                                  "AND fecha LIKE '____-__-__'",
                                  desde, hasta)));
        EXPECT_EQ(resumen.fechas_ilegibles, 1);

        // What waits doesn't depend on the period: it is POR REVISAR and REVISADO each time, with
        // one order each.
        EXPECT_EQ(std::to_string(resumen.en_espera.size()),
                  uno("SELECT COUNT(DISTINCT estado) FROM registros WHERE estado <> 'ENTREGADO'"));
        for (const EnEspera& espera : resumen.en_espera) {
            const std::string donde = " FROM registros WHERE estado = '" + espera.estado + "'";
            EXPECT_EQ(std::to_string(espera.cantidad), uno("SELECT COUNT(*)" + donde)) << espera.estado;
            EXPECT_DOUBLE_EQ(como_real(espera.monto),
                             std::stod(uno(fmt::format("SELECT SUM({}){}", GetParam().monto_sumado, donde))))
                << espera.estado;
        }
    }
}

// The periods the dialog offers, and the bars each one is drawn with.
TEST(Periodos, CoverWholeDaysWeeksAndMonthsWithOneBarEach)
{
    struct Caso {
        const char* descripcion;
        Periodo periodo;
        Periodo esperado;
        std::size_t barras;
    };
    // 17 December 2026 is a Thursday, so its week starts on the 14th. The last range has 47 days
    // and touches November, December and January, which gives three bars even though the first and
    // last months are partial.
    const Caso casos[] = {
        {"a day is itself",
         periodo_dia(2026y / December / 15d),
         {2026y / December / 15d, 2026y / December / 15d},
         1},
        {"a week runs Monday to Sunday",
         periodo_semana(2026y / December / 17d),
         {2026y / December / 14d, 2026y / December / 20d},
         7},
        {"a week across the new year",
         periodo_semana(2027y / January / 1d),
         {2026y / December / 28d, 2027y / January / 3d},
         7},
        {"February of a leap year",
         periodo_mes(2028y / February),
         {2028y / February / 1d, 2028y / February / 29d},
         29},
        {"a range longer than a month is drawn by month",
         {2026y / November / 20d, 2027y / January / 5d},
         {2026y / November / 20d, 2027y / January / 5d},
         3},
    };
    // The store has no orders, so the number of bars can come only from the period: days without
    // deliveries have their bar too.
    DirectorioTemporal directorio;
    auto almacen = abrir_almacen("midata.db");
    almacen->crear_si_falta({});
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        EXPECT_EQ(caso.periodo.desde, caso.esperado.desde);
        EXPECT_EQ(caso.periodo.hasta, caso.esperado.hasta);
        EXPECT_EQ(resumir(*almacen, caso.periodo).barras.size(), caso.barras);
    }
}

TEST(Fechas, OnlyTheFormsOwnDatesOfRealDaysAreRead)
{
    struct Caso {
        const char* descripcion;
        const char* texto;
        std::optional<Dia> dia;
    };
    // "2026-02-30" has the right shape but names no real day, so shape alone isn't enough. The
    // zeros matter because dates are compared as text: "2026-1-5" would sort after "2026-09-30".
    const Caso casos[] = {
        {"the form's own date", "2026-12-15", 2026y / December / 15d},
        {"a leap day", "2028-02-29", 2028y / February / 29d},
        {"no such day", "2026-02-30", std::nullopt},
        {"a date as people write it", "15/12/2026", std::nullopt},
        {"a date with a blank after it", "2026-12-15 ", std::nullopt},
        {"a date without its zeros", "2026-1-5", std::nullopt},
        {"nothing", "", std::nullopt},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(leer_fecha(caso.texto), caso.dia) << caso.descripcion;
}
