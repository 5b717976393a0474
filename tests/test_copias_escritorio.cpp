/*
 * Starts the desk window on a midata.db in the current folder and checks the backup copies under
 * copias/: what starting makes and clears away, then the dialog that lists, makes and restores
 * copies. A test puts its orders and files in place, sets how long the daily copy waits, and only
 * then calls iniciar(). The fixture sets that wait to zero; tests that open the dialog from the
 * window raise it to an hour, so that today's copy does not turn up among the ones they prepared.
 */
#include "escritorio_prueba.h"
#include "variable_entorno.h"
#include "visor_falso.h"

#include "desk/dialogos/copias.h"
#include "store/copias.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/copias.h"

#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QTableWidget>
#include <QToolButton>

#include <fstream>
#include <iterator>

namespace fs = std::filesystem;
using namespace std::chrono;

namespace {

// Binary mode keeps the bytes as they are on disk, so two reads can be compared. A file that
// cannot be opened gives an empty string, not an error.
std::string leer_archivo(const fs::path& archivo)
{
    std::ifstream entrada(archivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

store::copias::Fecha fecha_de(QDate fecha)
{
    return year_month_day{year(fecha.year()), month(static_cast<unsigned>(fecha.month())),
                          day(static_cast<unsigned>(fecha.day()))};
}

class Copias : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // Has to come before iniciar(), so that a started window copies at once. A test that wants
        // no daily copy calls this again with hours(1), also before starting.
        fijar_espera_copia_diaria(0ms);
    }
    void TearDown() override
    {
        EscritorioPrueba::TearDown();
        fijar_espera_copia_diaria(espera_anterior);
    }

    QString mensaje() const { return widget_de<QLabel>(*escritorio, "mensaje_label")->text(); }
    // Opens the dialog with Ctrl+Shift+C, sent to the widget with the focus. The window has to be
    // active first, or focusWidget() is null and the key has nowhere to go. Gives null when no
    // dialog came up, so callers assert on the result.
    DialogoCopias* abrir_dialogo()
    {
        ventana->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(ventana));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier);
        return ventana->findChild<DialogoCopias*>();
    }
    // The list's rows as the clerk reads them, once every count has arrived.
    static QStringList filas(DialogoCopias* dialogo)
    {
        auto* lista = dialogo->findChild<QTableWidget*>(QStringLiteral("copias_lista"));
        // A count not yet known shows as … in column 1, and one such row is enough to keep
        // waiting. A table with no rows passes at once.
        const auto contadas = [lista] {
            for (int fila = 0; fila < lista->rowCount(); ++fila)
                if (lista->item(fila, 1)->text() == QStringLiteral("…"))
                    return false;
            return true;
        };
        // Waiting this way runs the event loop, which lets the counts reach the table. After ten
        // seconds the test is marked as failed, but the rows are still returned.
        EXPECT_TRUE(QTest::qWaitFor(contadas, 10'000));
        QStringList leidas;
        for (int fila = 0; fila < lista->rowCount(); ++fila) {
            QStringList celdas;
            for (int columna = 0; columna < lista->columnCount(); ++columna)
                celdas << lista->item(fila, columna)->text();
            leidas << celdas.join(QStringLiteral(" | "));
        }
        return leidas;
    }

    // Initialised as the fixture is constructed, which is before SetUp() runs, so it holds the
    // value from before the change to zero.
    const milliseconds espera_anterior = espera_copia_diaria();
};

} // namespace

TEST_F(Copias, StartingMakesTheDaysCopyOnceOrSaysWhyNot)
{
    struct Caso {
        const char* caso;
        std::function<void()> preparar;
        QString mensaje; // the message line once the copy has ended; empty when it says nothing
        bool hay_copia_nueva;
    };
    const std::vector<Caso> casos = {
        {"the first start of the day copies the file and the workshop's details", [] {}, QString(), true},
        {"a file named copias stops the copy and is said",
         [] { std::ofstream("copias") << "no soy carpeta"; },
         QStringLiteral("No se hizo la copia de seguridad del día: hay un archivo llamado «copias» donde "
                        "debería estar la carpeta de copias."),
         false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        // A folder per case: the first leaves copias as a directory, the second needs that name
        // for a plain file.
        DirectorioTemporal propio;
        copiar_imagenes();
        guardar_orden("Ana");
        std::ofstream("taller.ini") << "[taller]\nnombre=Taller Ana\n";
        c.preparar();
        const std::string antes = leer_archivo("midata.db");
        const fs::path del_dia =
            store::copias::ruta_copia("midata.db", "midata.db", fecha_de(QDate::currentDate()));

        iniciar();
        if (c.hay_copia_nueva) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(del_dia); }, 10'000));
            // The stem of midata-2026-11-30.db is midata-2026-11-30; dropping the 7 characters of
            // midata- leaves 2026-11-30, hence copias/taller-2026-11-30.ini. It is read with no
            // further wait, so the workshop's copy has to be there by the time the database's one
            // appears.
            EXPECT_EQ(leer_archivo("copias/taller-" + del_dia.stem().string().substr(7) + ".ini"),
                      "[taller]\nnombre=Taller Ana\n");
            cerrar();
            // A second start the same day leaves the day's copy alone.
            const auto hecha = fs::last_write_time(del_dia);
            iniciar();
            // With a wait of 0 ms a second copy would begin within this time, and would show as a
            // new write time.
            QTest::qWait(200);
            EXPECT_EQ(fs::last_write_time(del_dia), hecha);
        } else {
            EXPECT_TRUE(QTest::qWaitFor([&] { return mensaje() == c.mensaje; }, 10'000))
                << mensaje().toStdString();
        }
        EXPECT_EQ(leer_archivo("midata.db"), antes);
        cerrar();
    }
}

// A kill mid-copy, mid-restore or mid-export leaves files of the program's own naming; the next start
// clears those, and nothing else.
TEST_F(Copias, StartingClearsWhatAKillLeftBehindAndNothingElse)
{
    struct Caso {
        const char* caso;
        const char* archivo;
        bool viejo; // last written two hours ago, rather than a moment ago
        bool queda;
    };
    // The rows differ in age, database, ending or digits, to find where clearing stops: .lista.CSV
    // counts although its ending is in capitals, while 0a1b2c3g is refused because g is no
    // hexadecimal digit. midata-2026-11-30.db lies beside its own .parcial and must outlive it.
    const std::vector<Caso> casos = {
        {"a daily copy's partial file goes", "copias/midata-2026-11-30.db.parcial", true, false},
        {"its SQLite journal goes", "copias/midata-2026-11-30.db.parcial-journal", true, false},
        {"the workshop file's partial copy goes", "copias/taller-2026-11-30.ini.parcial", true, false},
        {"a restore's partial copy of the orders goes",
         "copias/midata-antes-de-restaurar-2026-11-30-101500.db.parcial", true, false},
        {"an export's hidden temporary goes", ".ordenes_2026-11-30.xlsx.0a1b2c3d.tmp", true, false},
        {"a CSV export's hidden temporary goes", ".lista.CSV.89abcdef.tmp", true, false},
        {"a printed order's hidden temporary goes", ".orden_7.pdf.00ff00ff.tmp", true, false},
        {"a partial copy written a moment ago stays, another window may be making it",
         "copias/midata-2026-11-29.db.parcial", false, true},
        {"an export's temporary written a moment ago stays", ".lista.csv.12345678.tmp", false, true},
        {"a copy of another database's partial file stays", "copias/otra-2026-11-30.db.parcial", true, true},
        {"a user's file ending in .parcial stays", "copias/notas.parcial", true, true},
        {"a copy itself stays", "copias/midata-2026-11-30.db", true, true},
        {"another program's hidden temporary stays", ".notas.txt.0a1b2c3d.tmp", true, true},
        {"a hidden file without eight hexadecimal digits stays", ".lista.csv.0a1b2c3g.tmp", true, true},
    };
    // Must exist before the loop, since an ofstream does not create folders and would fail without
    // a word.
    fs::create_directory("copias");
    for (const Caso& caso : casos) {
        std::ofstream(caso.archivo) << "resto";
        // The temporary stream above is closed by now, so no later write brings the time back to
        // the present.
        if (caso.viejo)
            fs::last_write_time(caso.archivo, fs::file_time_type::clock::now() - hours(2));
    }
    guardar_orden("Ana");
    const fs::path del_dia =
        store::copias::ruta_copia("midata.db", "midata.db", fecha_de(QDate::currentDate()));
    iniciar();
    // Cleared before the day's copy begins.
    ASSERT_TRUE(QTest::qWaitFor([&] { return fs::exists(del_dia); }, 10'000));
    for (const Caso& caso : casos)
        EXPECT_EQ(fs::exists(caso.archivo), caso.queda) << caso.caso;
}

TEST_F(Copias, TheDialogListsTheCopiesWithTheirOrders)
{
    fijar_espera_copia_diaria(hours(1));
    guardar_orden("Ana");
    // Taken between the two orders, so it holds one; the copy of 14 December holds both.
    store::sqlite::hacer_copia("midata.db", {}, store::copias::Fecha(2026y / 11 / 30));
    guardar_orden("Beto");
    store::sqlite::hacer_copia("midata.db", {}, store::copias::Fecha(2026y / 12 / 14));
    // The file is written now under a name made by hand, so the 14/12/2026 17:15:00 expected below
    // has to come from the 2026-12-14-171500 in its name.
    store::sqlite::copiar_base("midata.db", "copias/midata-antes-de-restaurar-2026-12-14-171500.db");
    // Not a database, so its orders cannot be counted: its row must say ilegible and leave the
    // other counts alone.
    std::ofstream("copias/midata-2026-12-01.db") << "no soy una base";

    iniciar();
    DialogoCopias* dialogo = abrir_dialogo();
    ASSERT_TRUE(dialogo);
    EXPECT_EQ(
        filas(dialogo),
        (QStringList{
            "14/12/2026 17:15:00 | 2 | antes de restaurar | midata-antes-de-restaurar-2026-12-14-171500.db",
            "14/12/2026 | 2 | del día | midata-2026-12-14.db",
            "01/12/2026 | ilegible | del día | midata-2026-12-01.db",
            "30/11/2026 | 1 | del día | midata-2026-11-30.db",
        }));
}

TEST_F(Copias, MakingOneNowAddsItToTheList)
{
    fijar_espera_copia_diaria(hours(1));
    guardar_orden("Ana");
    iniciar();
    DialogoCopias* dialogo = abrir_dialogo();
    ASSERT_TRUE(dialogo);
    dialogo->findChild<QPushButton*>(QStringLiteral("boton_copiar"))->click();
    const QString hoy = QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"));
    const QString hecho = QStringLiteral("Copia de seguridad hecha: copias/midata-%1.db.").arg(hoy);
    ASSERT_TRUE(QTest::qWaitFor([&] { return mensaje() == hecho; }, 10'000)) << mensaje().toStdString();
    EXPECT_EQ(dialogo->findChild<QLabel*>(QStringLiteral("copias_aviso"))->text(), hecho);
    EXPECT_FALSE(dialogo->findChild<QProgressBar*>(QStringLiteral("copias_progreso"))->isVisible());
    EXPECT_EQ(filas(dialogo), QStringList{QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")) +
                                          QStringLiteral(" | 1 | del día | midata-%1.db").arg(hoy)});
}

// The folder opens in the file manager, which gets none of the server's password the environment holds.
TEST_F(Copias, OpeningTheFolderShowsItWithoutTheServersPassword)
{
    const VisorFalso visor{directorio.ruta() / "bin"};
    // A child process inherits its parent's environment unless told otherwise, so the nullopt
    // below means the variable was taken out before the file manager ran.
    const VariableEntorno contrasena("PGPASSWORD", "clave-del-servidor");
    fijar_espera_copia_diaria(hours(1));
    iniciar();
    DialogoCopias* dialogo = abrir_dialogo();
    ASSERT_TRUE(dialogo);
    dialogo->findChild<QPushButton*>(QStringLiteral("boton_abrir_carpeta"))->click();
    EXPECT_EQ(visor.esperar(10s),
              directorio.ruta().string() + "\n1\n" + (directorio.ruta() / "copias").string() + "\n");
    EXPECT_EQ(visor.variable("PGPASSWORD"), std::nullopt);
    // The folder is there afterwards although no copy was made in this test.
    EXPECT_TRUE(fs::is_directory("copias"));
}

TEST_F(Copias, RestoringPutsTheCopysOrdersInTheListAndKeepsTheOthersAside)
{
    struct Caso {
        const char* caso;
        bool responder;
        int filas_lista;
        bool restaurada;
    };
    const std::vector<Caso> casos = {
        {"answering yes restores the morning's one order", true, 1, true},
        {"answering no leaves the two orders", false, 2, false},
    };
    fijar_espera_copia_diaria(hours(1));
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.caso);
        DirectorioTemporal propio;
        copiar_imagenes();
        guardar_orden("Ana");
        // Made while only Ana is stored; with Beto added later, the copy has 1 order and the
        // database 2, the figures the question must quote.
        store::sqlite::hacer_copia("midata.db", {}, store::copias::Fecha(2026y / 12 / 14));
        guardar_orden("Beto");
        iniciar();
        ASSERT_EQ(modelo->rowCount(), 2);
        DialogoCopias* dialogo = abrir_dialogo();
        ASSERT_TRUE(dialogo);
        auto* lista = dialogo->findChild<QTableWidget*>(QStringLiteral("copias_lista"));
        // Row 0 is the only copy, as the daily one is an hour away.
        lista->selectRow(0);
        // The answer is set beforehand because click() returns only once the question has been
        // answered and the restore carried out; the checks that follow do not wait.
        guion.responder(c.responder);
        dialogo->findChild<QPushButton*>(QStringLiteral("boton_restaurar"))->click();

        ASSERT_EQ(guion.mostrados().size(), 1u);
        EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Restaurar copia"));
        EXPECT_TRUE(guion.mostrados()[0].texto.contains(
            QStringLiteral("La copia tiene 1 orden; midata.db tiene ahora 2 órdenes.")))
            << guion.mostrados()[0].texto.toStdString();
        EXPECT_EQ(modelo->rowCount(), c.filas_lista);
        std::vector<fs::path> antes;
        for (const auto& copia : store::copias::leer_copias("midata.db"))
            if (copia.tipo == store::copias::Copia::Tipo::antes_de_restaurar)
                antes.push_back(copia.archivo);
        if (c.restaurada) {
            ASSERT_EQ(antes.size(), 1u);
            // Two orders here, against one in the list, show that the database was copied before
            // being replaced.
            EXPECT_EQ(*store::sqlite::contar_ordenes(antes[0]), 2);
            EXPECT_EQ(mensaje(),
                      QStringLiteral("Se restauró la copia midata-2026-12-14.db; las órdenes de antes "
                                     "quedaron en copias/%1.")
                          .arg(QString::fromStdString(antes[0].filename().string())));
        } else {
            EXPECT_TRUE(antes.empty());
        }
        dialogo->close();
        cerrar();
        // Empties the record of boxes shown, or the next case would find two where it expects one.
        guion.olvidar();
    }
}

TEST_F(Copias, OnAServerTheDialogSaysWhoKeepsTheCopies)
{
    // Built directly, without starting the window: for a server there is neither a list of copies
    // nor a folder, just the explanation naming pg_dump.
    DialogoCopias::Opciones opciones;
    opciones.archivo_datos = "midata.db";
    opciones.es_servidor = true;
    DialogoCopias dialogo(std::move(opciones), nullptr);
    EXPECT_TRUE(dialogo.findChild<QLabel*>(QStringLiteral("copias_explicacion"))->text().contains("pg_dump"));
    EXPECT_FALSE(dialogo.findChild<QTableWidget*>(QStringLiteral("copias_lista")));
    EXPECT_FALSE(fs::exists("copias"));
}

// Under the workshop's button, outside every layout: at the default size it covers nothing.
TEST_F(Copias, TheButtonCoversNoOtherWidget)
{
    fijar_espera_copia_diaria(hours(1));
    iniciar();
    auto* boton = widget<QToolButton>("boton_copias");
    ASSERT_TRUE(boton);
    ASSERT_EQ(ventana->size(), QSize(1000, 600));
    EXPECT_TRUE(boton->isVisible());
    const QRect lugar(boton->mapTo(ventana, QPoint(0, 0)), boton->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), ventana->size()).contains(lugar));
    for (QWidget* otro : ventana->findChildren<QWidget*>()) {
        // A parent contains its child by nature, so the button's ancestors and descendants are
        // skipped, along with hidden widgets and label_bg.
        if (otro == boton || otro->isAncestorOf(boton) || boton->isAncestorOf(otro) || !otro->isVisible() ||
            otro->objectName() == QStringLiteral("label_bg"))
            continue;
        const QRect suyo(otro->mapTo(ventana, QPoint(0, 0)), otro->size());
        EXPECT_FALSE(lugar.intersects(suyo)) << otro->objectName().toStdString();
    }
}
