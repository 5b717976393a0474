/*
 * Checks the dated copies of an orders' database: which ones the rotation keeps, how one is taken
 * while the database is in use, how one is put back, and how the folder is listed. The choice of
 * dates is tested on plain lists; the rest works on real files, with `midata.db`, `taller.ini` and
 * the folder `copias` named relative to a `DirectorioTemporal`, which therefore has to be made
 * before any file is touched. Copies are judged by opening them with SQLite directly or by
 * comparing bytes. Dates and times are handed in where a file's name depends on them, so the
 * expected names can be written out.
 */
#include "directorio_temporal.h"
#include "generador.h"

#include "store/copias.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/copias.h"
#include "store/sqlite/esquema.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono;
using namespace store::copias;
using store::sqlite::Conexion;

namespace {

Fecha dia(int y, unsigned m, unsigned d)
{
    return Fecha{year(y), month(m), std::chrono::day(d)};
}

// `cantidad` consecutive days ending on `ultimo`, oldest first.
std::vector<Fecha> dias_seguidos(Fecha ultimo, int cantidad)
{
    std::vector<Fecha> fechas;
    // Counting goes through `sys_days`, so it crosses months correctly: 33 days ending on 31
    // December begin on 29 November.
    for (int i = cantidad - 1; i >= 0; --i)
        fechas.push_back(Fecha(sys_days(ultimo) - days(i)));
    return fechas;
}

// Joins the lists as they are, without sorting or removing repeats, so a case can hand its dates
// over out of order.
std::vector<Fecha> mas(std::vector<Fecha> a, const std::vector<Fecha>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// The order in which `elegir_conservadas` gives its answer; an expected list has to be put in it
// before comparing.
std::vector<Fecha> mas_nuevas_primero(std::vector<Fecha> fechas)
{
    std::sort(fechas.begin(), fechas.end(), std::greater<>());
    return fechas;
}

// Binary, so the bytes are compared as they are on disk. A file that is missing reads as an empty
// text instead of failing.
std::string leer_archivo(const fs::path& archivo)
{
    std::ifstream entrada(archivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

// Replaces what the file held. The stream is a temporary that closes at the end of the statement,
// so the text is written out before the next step looks at the file.
void escribir_archivo(const fs::path& archivo, const std::string& texto)
{
    std::ofstream(archivo, std::ios::binary) << texto;
}

// Saves an order through the store's own statement. Only the name changes from one call to the
// next, and it is by name that the tests tell which orders a file holds.
void insertar(Conexion& conexion, const std::string& nombre)
{
    conexion.escribir(store::sql::insertar, {std::string("2026-12-15"), nombre, std::string("Licuadora"),
                                             std::string("Oster"), std::string("No enciende"),
                                             std::string(""), std::string("POR REVISAR"), std::string("10")});
}

// What a copy holds, read as another program would.
struct Leida {
    // What SQLite's own check answers: "ok" when it finds nothing wrong.
    std::string integridad;
    std::int64_t ordenes = 0;
    // Equal to `ordenes` when numbers start at 1 and none is missing, which is how a copy is seen
    // to be whole.
    std::int64_t mayor_id = 0;
    // The first five at most, by Id: enough for the small databases here without reading tens of
    // thousands from the large one.
    std::vector<std::string> nombres;
};

// Opens the file for reading only, so checking cannot change it, and a missing file throws instead
// of being created empty.
Leida leer_base(const fs::path& archivo)
{
    SQLite::Database base(archivo.string(), SQLite::OPEN_READONLY);
    Leida leida;
    leida.integridad = base.execAndGet("PRAGMA integrity_check").getString();
    leida.ordenes = base.execAndGet("SELECT count(*) FROM registros").getInt64();
    // `max` over an empty table is NULL; `coalesce` turns that into 0.
    leida.mayor_id = base.execAndGet("SELECT coalesce(max(Id), 0) FROM registros").getInt64();
    SQLite::Statement nombres(base, "SELECT Nombre FROM registros ORDER BY Id LIMIT 5");
    while (nombres.executeStep())
        leida.nombres.push_back(nombres.getColumn(0).getString());
    return leida;
}

// Sorted, because a directory is walked in no promised order. Folders are named along with files.
std::vector<std::string> nombres_en(const fs::path& carpeta)
{
    std::vector<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(carpeta))
        nombres.push_back(entrada.path().filename().string());
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

} // namespace

TEST(Rotacion, KeepsTheLastThirtyDaysAndTheNewestOfTwelveMonths)
{
    struct Caso {
        const char* caso;
        std::vector<Fecha> fechas;
        std::vector<Fecha> conservadas;
    };
    // The 1st to the 31st, one day more than the thirty kept, so the 1st is the one to fall out;
    // the 31st is already its month's newest, so nothing else holds it.
    const auto diciembre = dias_seguidos(dia(2026, 12, 31), 31);
    std::vector<Fecha> fin_de_mes; // the last day of every month of 2025 and 2026 up to November
    for (int y : {2025, 2026})
        for (unsigned m = 1; m <= 12; ++m)
            if (y == 2025 || m < 12)
                fin_de_mes.push_back(Fecha(year(y) / month(m) / last));
    // Dates go in unsorted and come out newest first. In the case of the twelve months, December
    // 2026 is one of them, so of the 23 month ends in `fin_de_mes` the last eleven stay, January
    // to November 2026. In the last case years lie between the copies and both old months stay,
    // because only months that have copies are counted.
    const std::vector<Caso> casos = {
        {"no copies keep nothing", {}, {}},
        {"a few days are all kept", dias_seguidos(dia(2026, 12, 15), 5),
         mas_nuevas_primero(dias_seguidos(dia(2026, 12, 15), 5))},
        {"the same day twice is kept once", {dia(2026, 12, 15), dia(2026, 12, 15)}, {dia(2026, 12, 15)}},
        {"a month of days keeps the newest thirty, the first day going", diciembre,
         mas_nuevas_primero(dias_seguidos(dia(2026, 12, 31), 30))},
        {"a day past thirty stays as its month's newest", mas({dia(2026, 11, 20)}, diciembre),
         mas_nuevas_primero(mas({dia(2026, 11, 20)}, dias_seguidos(dia(2026, 12, 31), 30)))},
        {"only the newest of an older month stays",
         mas({dia(2026, 10, 3), dia(2026, 10, 17), dia(2026, 10, 9)}, diciembre),
         mas_nuevas_primero(mas({dia(2026, 10, 17)}, dias_seguidos(dia(2026, 12, 31), 30)))},
        {"months past the twelve newest go", mas(fin_de_mes, diciembre),
         mas_nuevas_primero(mas(dias_seguidos(dia(2026, 12, 31), 30),
                                std::vector<Fecha>(fin_de_mes.end() - 11, fin_de_mes.end())))},
        {"the months are those with copies, not the calendar's",
         mas({dia(2020, 1, 5), dia(2022, 6, 1), dia(2022, 6, 30)}, diciembre),
         mas_nuevas_primero(mas({dia(2020, 1, 5), dia(2022, 6, 30)}, dias_seguidos(dia(2026, 12, 31), 30)))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(elegir_conservadas(c.fechas), c.conservadas);
    }
}

TEST(Rotacion, DeletesTheCopiesAndTheirWorkshopFilesNotKept)
{
    DirectorioTemporal directorio;
    fs::create_directory("copias");
    // From 29 November to 31 December. The thirty newest days begin on 2 December and 30 November
    // stays as its month's newest, so only 29 November and 1 December go.
    const auto fechas = dias_seguidos(dia(2026, 12, 31), 33);
    for (const Fecha& fecha : fechas) {
        // The contents are no database on purpose: the rotation has to go by the names alone.
        escribir_archivo(ruta_copia("midata.db", "midata.db", fecha), "x");
        escribir_archivo(ruta_copia("midata.db", "taller.ini", fecha), "x");
    }
    // Neither of these is a dated copy by its name, so the rotation must leave both, however many
    // days go by.
    escribir_archivo("copias/midata-antes-de-restaurar-2026-11-02-101500.db", "x");
    escribir_archivo("copias/notas.txt", "x");

    rotar_copias("midata.db", {"taller.ini"});

    const auto nombres = nombres_en("copias");
    // Each date that goes takes its workshop file along, so no `taller` file is left without its
    // database.
    for (const char* ido :
         {"midata-2026-11-29.db", "taller-2026-11-29.ini", "midata-2026-12-01.db", "taller-2026-12-01.ini"})
        EXPECT_EQ(std::count(nombres.begin(), nombres.end(), ido), 0) << ido;
    for (const char* quedado : {"midata-2026-11-30.db", "taller-2026-11-30.ini", "midata-2026-12-02.db",
                                "midata-antes-de-restaurar-2026-11-02-101500.db", "notas.txt"})
        EXPECT_EQ(std::count(nombres.begin(), nombres.end(), quedado), 1) << quedado;
}

// The clock was once wrong: a copy dated after today must not keep a day's place for ever.
TEST(Rotacion, ACopyDatedAfterTodayTakesNoDaysPlace)
{
    struct Caso {
        const char* caso;
        std::vector<Fecha> fechas;
        Fecha hoy;
        std::vector<Fecha> conservadas;
    };
    // The thirty days from 2 to 31 December 2026.
    const auto treinta = dias_seguidos(dia(2026, 12, 31), 30);
    const Fecha futura = dia(2031, 5, 4);
    // A date after `hoy` is kept only while fewer than thirty days up to `hoy` have copies: with
    // 30 or 31 it goes, with 5 it stays. With the clock set back to 1 January no copy is dated up
    // to `hoy`, so all 31 stay. In the last case 1 January 2027 is `hoy` itself and takes an
    // ordinary place, which pushes out 2 December, the first of `treinta`.
    const std::vector<Caso> casos = {
        {"thirty days up to today push a copy dated after it out", mas({futura}, treinta), dia(2026, 12, 31),
         mas_nuevas_primero(treinta)},
        {"a copy dated after today leaves the oldest day its place",
         mas({futura}, dias_seguidos(dia(2026, 12, 31), 31)), dia(2026, 12, 31), mas_nuevas_primero(treinta)},
        {"a copy dated after today stays while fewer than thirty days have copies",
         mas({futura}, dias_seguidos(dia(2026, 12, 31), 5)), dia(2026, 12, 31),
         mas_nuevas_primero(mas({futura}, dias_seguidos(dia(2026, 12, 31), 5)))},
        {"a clock set back now deletes none of the copies dated after it",
         dias_seguidos(dia(2026, 12, 31), 31), dia(2026, 1, 1),
         mas_nuevas_primero(dias_seguidos(dia(2026, 12, 31), 31))},
        {"today's copy is no copy dated after today", mas({dia(2027, 1, 1)}, treinta), dia(2027, 1, 1),
         mas_nuevas_primero(mas({dia(2027, 1, 1)}, std::vector<Fecha>(treinta.begin() + 1, treinta.end())))},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        EXPECT_EQ(elegir_conservadas(c.fechas, c.hoy), c.conservadas);
    }
}

TEST(Rotacion, TheDaysCopyDeletesACopyDatedAfterTodayOnceThirtyDaysHaveCopies)
{
    DirectorioTemporal directorio;
    // A real database, since this is the file that gets copied; the earlier copies are only names
    // to the rotation.
    store::sqlite::crear_base_datos("midata.db", {});
    escribir_archivo("taller.ini", "[taller]\n");
    fs::create_directory("copias");
    // Thirty days from 15 November to 14 December, plus one far ahead. The copy of the 15th makes
    // 31 days up to today, so 15 November goes, not being its month's newest, and the one from
    // 2031 has no place left.
    for (const Fecha& fecha : mas({dia(2031, 5, 4)}, dias_seguidos(dia(2026, 12, 14), 30))) {
        escribir_archivo(ruta_copia("midata.db", "midata.db", fecha), "x");
        escribir_archivo(ruta_copia("midata.db", "taller.ini", fecha), "x");
    }

    // One call both makes the day's copy and rotates the older ones; the test never calls the
    // rotation itself.
    store::sqlite::hacer_copia_diaria("midata.db", {"taller.ini"}, dia(2026, 12, 15));

    const auto nombres = nombres_en("copias");
    for (const char* ido : {"midata-2031-05-04.db", "taller-2031-05-04.ini", "midata-2026-11-15.db"})
        EXPECT_EQ(std::count(nombres.begin(), nombres.end(), ido), 0) << ido;
    for (const char* quedado : {"midata-2026-12-15.db", "midata-2026-12-14.db", "midata-2026-11-16.db"})
        EXPECT_EQ(std::count(nombres.begin(), nombres.end(), quedado), 1) << quedado;
}

// Another connection inserts all the while: the copy restarts as SQLite notices, and ends with one
// moment's orders, all of them, sound.
TEST(Copia, TakenWhileAnotherConnectionWritesIsSoundAndWhole)
{
    DirectorioTemporal directorio;
    // Large, so the copy has work to do while the other connection keeps saving.
    generador::generar_base_datos("midata.db", 60'000, 7);
    // Both are shared between the two threads without a lock, so they have to be atomic.
    std::atomic<bool> terminar = false;
    std::atomic<int> escritas = 0;
    std::thread escritor([&] {
        // The writer has a connection of its own, opened in its own thread, so the two meet only
        // through the file as two programs would.
        Conexion conexion("midata.db");
        // A save every millisecond: a writer that never lets go of the file would starve any reader.
        while (!terminar) {
            insertar(conexion, "Durante " + std::to_string(escritas));
            ++escritas;
            std::this_thread::sleep_for(1ms);
        }
    });
    std::vector<double> avance;
    fs::path copia;
    std::string fallo;
    // The failure is kept as text and checked later: an exception that left the test while
    // `escritor` was still running would destroy a joinable thread and end the whole program.
    try {
        copia = store::sqlite::hacer_copia("midata.db", {"taller.ini"}, dia(2026, 12, 15),
                                           [&](double parte) { avance.push_back(parte); });
    } catch (const std::exception& error) {
        fallo = error.what();
    }
    // The writer is stopped and joined before the first ASSERT, which returns from the test at
    // once when it fails.
    terminar = true;
    escritor.join();
    ASSERT_EQ(fallo, "");

    EXPECT_EQ(copia, fs::absolute("copias/midata-2026-12-15.db"));
    const Leida leida = leer_base(copia);
    EXPECT_EQ(leida.integridad, "ok");
    // Ids are given in order and none is deleted: a whole moment holds every Id up to its highest.
    EXPECT_EQ(leida.ordenes, leida.mayor_id);
    // Nothing that was there before the writer began may be missing.
    EXPECT_GE(leida.ordenes, 60'000);
    // An upper limit and not an equality, because the count also takes in orders saved after the
    // copy's moment.
    EXPECT_LE(leida.ordenes, 60'000 + escritas);
    // Without at least one save in the meantime the test would have shown nothing.
    EXPECT_GT(escritas, 0);
    ASSERT_FALSE(avance.empty());
    // Progress is told as a share of the whole, so the last report has to be exactly 1.
    EXPECT_EQ(avance.back(), 1.0);
    // The copy is alone in the folder: no half-made file stays beside it, and `taller.ini`, named
    // in the call but never created here, is passed over without an error.
    EXPECT_EQ(nombres_en("copias"), std::vector<std::string>{"midata-2026-12-15.db"});
}

TEST(Copia, IsMadeOnceADay)
{
    struct Caso {
        const char* caso;
        std::vector<const char*> antes; // copies already in the folder
        bool hecha;
    };
    // What decides is a file with the day's own name. Yesterday's does not count, nor does one
    // kept before a restore, although it carries today's date.
    const std::vector<Caso> casos = {
        {"the first start makes the day's copy", {}, true},
        {"a later start the same day makes none", {"midata-2026-12-15.db"}, false},
        {"the first start of the next day makes one", {"midata-2026-12-14.db"}, true},
        {"a copy kept before a restore today is no day's copy",
         {"midata-antes-de-restaurar-2026-12-15-090000.db"},
         true},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        DirectorioTemporal directorio;
        store::sqlite::crear_base_datos("midata.db", {});
        escribir_archivo("taller.ini", "[taller]\nnombre=Taller Ana\n");
        fs::create_directory("copias");
        // Earlier copies hold a plain word, so it can be seen afterwards whether one was written
        // over.
        for (const char* nombre : c.antes)
            escribir_archivo(fs::path("copias") / nombre, "anterior");

        const auto hecha = store::sqlite::hacer_copia_diaria("midata.db", {"taller.ini"}, dia(2026, 12, 15));

        // The result is empty when no copy was made, which is not a failure.
        EXPECT_EQ(hecha.has_value(), c.hecha);
        if (c.hecha) {
            EXPECT_EQ(leer_base("copias/midata-2026-12-15.db").integridad, "ok");
            EXPECT_EQ(leer_archivo("copias/taller-2026-12-15.ini"), "[taller]\nnombre=Taller Ana\n");
        } else {
            // The old word still there proves that the day's copy was not made again.
            EXPECT_EQ(leer_archivo("copias/midata-2026-12-15.db"), "anterior");
        }
    }
}

// "Hacer una copia ahora" once the day's copy is there keeps it, and names its own with the time; it is
// listed as that day's and goes with that day in the rotation, its workshop file with it.
TEST(Copia, ACopyByHandNeverOverwritesTheDaysCopy)
{
    DirectorioTemporal directorio;
    store::sqlite::crear_base_datos("midata.db", {});
    escribir_archivo("taller.ini", "[taller]\nnombre=Taller Ana\n");
    fs::create_directory("copias");
    // The time since midnight, 15:30:12, which a file's name carries as 153012.
    const Hora a_las(std::chrono::hours(15) + std::chrono::minutes(30) + std::chrono::seconds(12));

    const fs::path primera =
        store::sqlite::hacer_copia("midata.db", {"taller.ini"}, dia(2026, 12, 15), {}, {}, a_las);
    EXPECT_EQ(primera.filename(), "midata-2026-12-15.db") << "the day's first copy is the day's copy";
    // Marks the day's copy with a text of its own, so that the second call cannot write over it
    // unseen.
    escribir_archivo("copias/midata-2026-12-15.db", "la del día");

    // The same call with the same arguments: only the day's name being taken makes it use the
    // time.
    const fs::path segunda =
        store::sqlite::hacer_copia("midata.db", {"taller.ini"}, dia(2026, 12, 15), {}, {}, a_las);
    EXPECT_EQ(segunda.filename(), "midata-2026-12-15-153012.db");
    EXPECT_EQ(leer_archivo("copias/midata-2026-12-15.db"), "la del día");
    EXPECT_EQ(leer_base(segunda).integridad, "ok");
    // The workshop file takes the same date and time as its database, which is what lets the two
    // be deleted together later.
    EXPECT_EQ(leer_archivo("copias/taller-2026-12-15-153012.ini"), "[taller]\nnombre=Taller Ana\n");

    // Within one day the copy with a time is listed before the one without; the day's copy has an
    // empty `hora`, hence the space that ends its line.
    std::vector<std::string> leidas;
    for (const Copia& copia : leer_copias("midata.db"))
        leidas.push_back(copia.archivo.filename().string() + " " + copia.hora);
    EXPECT_EQ(leidas,
              (std::vector<std::string>{"midata-2026-12-15-153012.db 15:30:12", "midata-2026-12-15.db "}));

    // Thirty later days, and a newer copy in its month, push that day out: both its copies go, with
    // their workshop files.
    for (const Fecha& fecha : dias_seguidos(dia(2027, 1, 30), 30))
        escribir_archivo(ruta_copia("midata.db", "midata.db", fecha), "x");
    // Without this one, 15 December would be the newest of its month and both its copies would
    // stay.
    escribir_archivo(ruta_copia("midata.db", "midata.db", dia(2026, 12, 20)), "x");
    rotar_copias("midata.db", {"taller.ini"}, dia(2027, 1, 30));
    const auto nombres = nombres_en("copias");
    for (const char* ido : {"midata-2026-12-15.db", "midata-2026-12-15-153012.db", "taller-2026-12-15.ini",
                            "taller-2026-12-15-153012.ini"})
        EXPECT_EQ(std::count(nombres.begin(), nombres.end(), ido), 0) << ido;
}

TEST(Copia, AFailedCopySaysWhyAndLeavesTheDatabaseAsItWas)
{
    struct Caso {
        const char* caso;
        // Runs once the database exists and holds an order, and spoils whatever the case needs
        // spoilt.
        std::function<void()> preparar;
        std::string explicacion;
        std::vector<std::string> en_copias; // what the folder holds after; empty when it is no folder
    };
    // The three fail at different points: before there is a folder, when the database is checked,
    // and when the finished copy is moved to its name. In the last one the folder has another
    // inside, so it is not empty and no file can be moved over it.
    const std::vector<Caso> casos = {
        {"a file named copias where the folder goes",
         [] { escribir_archivo("copias", "no soy carpeta"); },
         "hay un archivo llamado «copias» donde debería estar la carpeta de copias",
         {}},
        {"a database that is not one fails its check",
         [] { escribir_archivo("midata.db", std::string(8192, 'x')); },
         "el archivo no es una base de datos válida",
         {}},
        {"a folder in the place of the day's copy",
         [] { fs::create_directories("copias/midata-2026-12-15.db/dentro"); },
         "no se pudo poner la copia en su lugar",
         {"midata-2026-12-15.db"}},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        DirectorioTemporal directorio;
        store::sqlite::crear_base_datos("midata.db", {});
        Conexion conexion("midata.db");
        insertar(conexion, "Ana");
        c.preparar();
        // Read after `preparar`, so where the case overwrites the database it is the overwritten
        // bytes that must be left alone.
        const std::string antes = leer_archivo("midata.db");

        std::string dicho;
        try {
            store::sqlite::hacer_copia("midata.db", {}, dia(2026, 12, 15));
        } catch (const FalloCopia& fallo) {
            dicho = fallo.explicacion();
        }
        // Only the beginning is compared, which leaves room for details after it.
        EXPECT_TRUE(dicho.starts_with(c.explicacion)) << dicho;
        EXPECT_EQ(leer_archivo("midata.db"), antes);
        // In the first case `copias` is a file, and listing it would throw. Where it is a folder,
        // the list also shows that no half-made copy was left.
        if (fs::is_directory("copias")) {
            EXPECT_EQ(nombres_en("copias"), c.en_copias);
        }
    }
}

TEST(Restauracion, PutsTheCopysOrdersBackAndKeepsTheCurrentFileAside)
{
    struct Caso {
        const char* caso;
        std::function<void(const fs::path& copia)> preparar_copia;
        // Carla is saved after the copy is made, so her name tells the outcome: gone when the copy
        // was put back, still there when it was refused.
        std::vector<std::string> nombres_despues;
        std::string fallo; // empty when it restores
    };
    // Each refused copy fails in its own way: other columns in the orders' table, a `historial`
    // that is another table, bytes that are no database, and a sound database with no orders'
    // table. The last two share one explanation.
    const std::vector<Caso> casos = {
        {"a copy of the morning's orders replaces the afternoon's",
         [](const fs::path&) {},
         {"Ana", "Beto"},
         ""},
        {"a copy whose orders' table has other columns is refused",
         [](const fs::path& copia) {
             // The good copy is removed first, so the new file holds this table and nothing else.
             // The connection is a temporary and closes at the end of the statement, before the
             // restore opens the file.
             fs::remove(copia);
             SQLite::Database(copia.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
                 .exec("CREATE TABLE registros (Id INTEGER PRIMARY KEY, Cliente TEXT); INSERT INTO registros "
                       "VALUES (1, 'Ana')");
         },
         {"Ana", "Beto", "Carla"},
         "la copia midata-2026-12-15.db no sirve como base de órdenes (la tabla registros no empieza por "
         "las columnas Id, Nombre, Producto, Fecha, Marca, Falla, Reparacion, Estado, Monto; tiene: Id, "
         "Cliente)"},
        {"a copy whose history is another table is refused",
         [](const fs::path& copia) {
             // The orders are left as they were and only the wrong `historial` is added, so it
             // alone can be the reason for the refusal.
             SQLite::Database(copia.string(), SQLite::OPEN_READWRITE).exec("CREATE TABLE historial (x)");
         },
         {"Ana", "Beto", "Carla"},
         "la copia midata-2026-12-15.db no sirve como base de órdenes (su tabla historial no es la del "
         "historial de cambios)"},
        {"a damaged copy changes nothing",
         [](const fs::path& copia) { escribir_archivo(copia, std::string(8192, 'x')); },
         {"Ana", "Beto", "Carla"},
         "la copia midata-2026-12-15.db está dañada o no es una base de órdenes"},
        {"a database without orders is refused",
         [](const fs::path& copia) {
             fs::remove(copia);
             SQLite::Database(copia.string(), SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE)
                 .exec("CREATE TABLE t(x)");
         },
         {"Ana", "Beto", "Carla"},
         "la copia midata-2026-12-15.db está dañada o no es una base de órdenes"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        DirectorioTemporal directorio;
        store::sqlite::crear_base_datos("midata.db", {});
        {
            // The connection closes with this block, so none of the test's own is open on the
            // database while it is copied, and the next block does the same before the restore.
            Conexion conexion("midata.db");
            insertar(conexion, "Ana");
            insertar(conexion, "Beto");
        }
        const fs::path copia = store::sqlite::hacer_copia("midata.db", {}, dia(2026, 12, 15));
        {
            Conexion conexion("midata.db");
            insertar(conexion, "Carla");
        }
        c.preparar_copia(copia);
        // The name for the file set aside is worked out by the caller and handed to the restore;
        // 16:05 becomes 160500 in it.
        const fs::path antes =
            ruta_antes_de_restaurar("midata.db", dia(2026, 12, 15), Hora(hours(16) + minutes(5)));

        std::string dicho;
        try {
            store::sqlite::restaurar_copia("midata.db", copia, antes);
        } catch (const FalloCopia& fallo) {
            dicho = fallo.explicacion();
        }
        // An empty text on both sides means that the restore went through.
        EXPECT_EQ(dicho, c.fallo);
        // Read after success and refusal alike: whatever happens, `midata.db` must stay a sound
        // database.
        const Leida leida = leer_base("midata.db");
        EXPECT_EQ(leida.integridad, "ok");
        EXPECT_EQ(leida.nombres, c.nombres_despues);
        if (c.fallo.empty()) {
            EXPECT_EQ(antes.filename(), "midata-antes-de-restaurar-2026-12-15-160500.db");
            // The file set aside holds all three orders, so what was saved after the copy is not
            // lost by restoring.
            EXPECT_EQ(leer_base(antes).nombres, (std::vector<std::string>{"Ana", "Beto", "Carla"}));
            // Carla's number stays hers: the next order gets one never given, and the copy, made before
            // the history, comes back with one for the next save to write to.
            EXPECT_EQ(SQLite::Database("midata.db")
                          .execAndGet("SELECT count(*) FROM sqlite_master WHERE name = 'historial'")
                          .getInt(),
                      1);
            Conexion conexion("midata.db");
            insertar(conexion, "Dora");
            // Ana, Beto and Carla had 1, 2 and 3. The restored orders end at 2, yet the next one
            // must get 4, or Carla's number would name two different orders.
            EXPECT_EQ(conexion.ultimo_id(), 4);
            // The working file of the restore must be gone once it has ended well.
            EXPECT_FALSE(fs::exists(carpeta_copias("midata.db") / "midata.db.restaurando"));
        } else {
            // A refusal comes before the current file is set aside, so no such file may appear.
            EXPECT_FALSE(fs::exists(antes));
        }
    }
}

TEST(Copias, AreListedNewestFirstWithTheirKind)
{
    DirectorioTemporal directorio;
    fs::create_directory("copias");
    // Three of these are copies of `midata.db`. The others each miss in one way: a workshop file,
    // another database's copy, a month 13, an ending after `.db`, and a name without a date.
    for (const char* nombre :
         {"midata-2026-12-14.db", "midata-2026-12-15.db", "midata-antes-de-restaurar-2026-12-15-093000.db",
          "taller-2026-12-15.ini", "otra-2026-12-15.db", "midata-2026-13-01.db",
          "midata-2026-12-15.db.parcial", "midata-copia.db"})
        escribir_archivo(fs::path("copias") / nombre, "x");

    std::vector<std::string> leidas;
    // Puts name, date, time and kind into one line, so a single comparison checks them and the
    // order. The file from before a restore has a time and comes ahead of the same day's plain
    // copy, whose empty `hora` leaves a space at the end.
    for (const Copia& copia : leer_copias("midata.db"))
        leidas.push_back(copia.archivo.filename().string() + " " + escribir_fecha(copia.fecha) + " " +
                         copia.hora + (copia.tipo == Copia::Tipo::antes_de_restaurar ? " antes" : ""));
    EXPECT_EQ(leidas, (std::vector<std::string>{
                          "midata-antes-de-restaurar-2026-12-15-093000.db 2026-12-15 09:30:00 antes",
                          "midata-2026-12-15.db 2026-12-15 ", "midata-2026-12-14.db 2026-12-14 "}));
}
