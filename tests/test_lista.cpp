/*
 * Fills a real SQLite database with orders and checks what the desk's list shows: which rows a
 * search finds, the total beneath them, the text of the cells and the widths of the columns. Most
 * tests start from the same nine orders and drive the window's own methods, queuing an answer
 * before each search that asks for one. Rows written directly to the database appear only after
 * the list is loaded again. The last tests replace the database with something unusable and check
 * how listing and start-up fail.
 */
#include "escritorio_prueba.h"

#include "desk/lista/modelo_registros.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>

#include <algorithm>
#include <fstream>
#include <numeric>

namespace {

// The amount is kept as text so that a test can store values such as "12,50" or an empty string.
// The brand has a default because few cases depend on it.
struct Orden {
    const char* nombre;
    const char* producto;
    const char* estado;
    const char* monto;
    const char* marca = "Marca";
};

// Adds to whatever is already stored, so tests that need only their own rows delete the others
// first. The values are bound by position and must stay in the order the insert statement expects;
// the repair text is left empty.
void guardar(const std::vector<Orden>& ordenes)
{
    store::sqlite::crear_base_datos("midata.db", {});
    for (const auto& orden : ordenes)
        store::sqlite::Conexion("midata.db")
            .escribir(store::sql::insertar,
                      {std::string("2026-12-01"), std::string(orden.nombre), std::string(orden.producto),
                       std::string(orden.marca), std::string("falla"), std::string(""),
                       std::string(orden.estado), std::string(orden.monto)});
}

// The texts are sorted so that a comparison does not depend on the order of the list. Duplicates
// are kept, so a row listed twice is still noticed.
QStringList columna_listada(const ModeloRegistros* modelo, int columna)
{
    QStringList textos;
    for (int fila = 0; fila < modelo->rowCount(); ++fila)
        textos << modelo->texto(fila, columna);
    std::sort(textos.begin(), textos.end());
    return textos;
}

QStringList ordenados(QStringList textos)
{
    std::sort(textos.begin(), textos.end());
    return textos;
}

class Lista : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // The rows are chosen to differ in one respect at a time: letter case, accents, an empty
        // name, amounts that are not plain numbers, and a brand that contains a product's name.
        // Several tests rely on there being exactly nine.
        guardar({
            {"Ana", "Licuadora", "POR REVISAR", "150"},
            {"ANA", "Televisor", "REVISADO", "99.5"},
            {"Mariana", "Laptop", "REPARADO", "12,50"},
            {"José", "Celular", "SIN REPARACION", ""},
            {"JOSÉ", "Radio", "ENTREGADO", "-20"},
            {"Beto", "Licuadora", "POR REVISAR", "0.125"},
            {"", "Plancha", "REVISADO", "1"},
            {"todos los santos", "Horno", "REPARADO", "2"},
            {"Carla", "Tostadora", "ENTREGADO", "3", "Licuadora Oster"},
        });
        iniciar();
    }
};

} // namespace

TEST_F(Lista, SearchesMatchLikeSQLiteDoes)
{
    struct Caso {
        const char* descripcion;
        void (Escritorio::*buscar)();
        QString respuesta;
        QStringList nombres;
    };
    const QStringList todos = {"Ana",  "ANA", "Mariana",          "José", "JOSÉ",
                               "Beto", "",    "todos los santos", "Carla"};
    const Caso casos[] = {
        {"a status search for REVISA finds both statuses",
         &Escritorio::buscar_estado,
         "REVISA",
         {"Ana", "ANA", "Beto", ""}},
        {"REPARA finds REPARADO and SIN REPARACION",
         &Escritorio::buscar_estado,
         "REPARA",
         {"Mariana", "José", "todos los santos"}},
        {"ana finds Ana, ANA and Mariana", &Escritorio::buscar_cliente, "ana", {"Ana", "ANA", "Mariana"}},
        {"josé finds José only", &Escritorio::buscar_cliente, "josé", {"José"}},
        {"JOSÉ finds JOSÉ only, as É folds to nothing", &Escritorio::buscar_cliente, "JOSÉ", {"JOSÉ"}},
        {"a percent sign lists all", &Escritorio::buscar_cliente, "%", todos},
        {"an underscore lists every non-empty name",
         &Escritorio::buscar_cliente,
         "_",
         {"Ana", "ANA", "Mariana", "José", "JOSÉ", "Beto", "todos los santos", "Carla"}},
        {"exactly todos lists all", &Escritorio::buscar_cliente, "todos", todos},
        {"Todos is an ordinary search", &Escritorio::buscar_cliente, "Todos", {"todos los santos"}},
        {"TODOS is an ordinary search", &Escritorio::buscar_cliente, "TODOS", {"todos los santos"}},
        {"a blank before todos makes it ordinary", &Escritorio::buscar_cliente, " todos", {}},
        {"an equipment search reads the product only",
         &Escritorio::buscar_equipo,
         "licuadora",
         {"Ana", "Beto"}},
        {"an equipment search for todos is ordinary", &Escritorio::buscar_equipo, "todos", {}},
        {"a quote is just a character", &Escritorio::buscar_cliente, "' OR 1=1 --", {}},
    };
    for (const auto& caso : casos) {
        // The answer has to be waiting before the search is called, because the search opens its
        // prompt and reads the reply within the call.
        guion.responder(std::optional(caso.respuesta));
        (escritorio.get()->*caso.buscar)();
        EXPECT_EQ(columna_listada(modelo, store::Nombre), ordenados(caso.nombres)) << caso.descripcion;
    }
}

TEST_F(Lista, TotalIsTheStoredSumOfExactlyTheListedOrders)
{
    struct Caso {
        const char* descripcion;
        void (Escritorio::*buscar)();
        QString respuesta;
        QString total;
    };
    // The client search for ana adds 150, 99.5 and 12, as the text 12,50 counts only up to the
    // comma, and gives 261.50. All nine orders add up to 247.625, a value that binary floating
    // point holds exactly, so the tie goes to the even digit and shows 247.62.
    const Caso casos[] = {
        {"150 + 0.125, an exact tie going to the even hundredth", &Escritorio::buscar_estado, "POR REVISAR",
         "150.12"},
        {"150 + 99.5, and the text 12,50 adds 12", &Escritorio::buscar_cliente, "ana", "261.50"},
        {"empty text adds 0", &Escritorio::buscar_cliente, "josé", "0.00"},
        {"a negative amount", &Escritorio::buscar_cliente, "JOSÉ", "-20.00"},
        {"0.125 rounds to the even hundredth", &Escritorio::buscar_cliente, "Beto", "0.12"},
        {"no rows give 0.00", &Escritorio::buscar_cliente, "nadie", "0.00"},
        {"every order", &Escritorio::buscar_todos, QString(), "247.62"},
    };
    for (const auto& caso : casos) {
        // A null answer marks the listing of every order, which asks nothing. Queuing a reply for
        // it would leave that reply unused.
        if (!caso.respuesta.isNull())
            guion.responder(std::optional(caso.respuesta));
        (escritorio.get()->*caso.buscar)();
        EXPECT_EQ(total_entry->text(), caso.total) << caso.descripcion;
        EXPECT_TRUE(total_entry->isReadOnly());
    }
}

TEST_F(Lista, TwoDecimalTotalsRoundTiesToEven)
{
    struct Caso {
        const char* monto;
        const char* total;
    };
    // 0.125 and 0.375 are exact in binary and so are true ties, going to the even digits 0.12 and
    // 0.38. 2.675 is stored slightly below its written value, so it rounds down to 2.67 without
    // being a tie.
    const Caso casos[] = {{"0.125", "0.12"},   {"0.375", "0.38"},   {"2.675", "2.67"},
                          {"-0.125", "-0.12"}, {"1000", "1000.00"}, {"1e15", "1000000000000000.00"},
                          {"12,50", "12.00"}};
    for (const auto& caso : casos) {
        // The table is emptied for each amount, so the total shown is that of a single row.
        store::sqlite::Conexion("midata.db").escribir("DELETE FROM registros");
        guardar({{"Zoe", "Radio", "REVISADO", caso.monto}});
        escritorio->cargar_registros();
        EXPECT_EQ(total_entry->text(), QString::fromLatin1(caso.total)) << caso.monto;
    }
}

TEST_F(Lista, ShowsEachValueSoThatItReadsBackUnchanged)
{
    store::sqlite::Conexion("midata.db").escribir("DELETE FROM registros");
    // 0.30000000000000004 needs all 17 digits to be told apart from 0.3, so it would expose any
    // shortening of the shown value. The comma amount must stay the text it is, although the total
    // counts it as 12.
    guardar({{"Zoe", "Radio", "REVISADO", "0.1"},
             {"Zoe", "Radio", "REVISADO", "150"},
             {"Zoe", "Radio", "REVISADO", "0.30000000000000004"},
             {"Zoe", "Radio", "REVISADO", "12,50"},
             {"Zoe", "Radio", "REVISADO", ""}});
    // Turns the row with the empty amount into one with real NULLs, which the insert helper cannot
    // write. They must be shown as empty text.
    store::sqlite::Conexion("midata.db")
        .escribir("UPDATE registros SET monto = NULL, falla = NULL WHERE monto = ''");
    escritorio->cargar_registros();
    ASSERT_EQ(modelo->rowCount(), 5);
    const QStringList montos = {"0.1", "150", "0.30000000000000004", "12,50", ""};
    for (int fila = 0; fila < 5; ++fila) {
        EXPECT_EQ(modelo->texto(fila, store::Monto), montos[fila]);
        // The number shown in the first column and the one the model reports for the row must
        // agree, since code may use either to identify an order.
        EXPECT_EQ(modelo->texto(fila, store::Id).toLongLong(), modelo->id(fila));
    }
    EXPECT_EQ(modelo->texto(4, store::Falla), QString());
    EXPECT_EQ(modelo->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Monto"));
    EXPECT_EQ(tree->columnWidth(3), 100);
}

// A wider window shares its extra width among the text columns; at the first size every column keeps
// its 100 px, and a column widened by hand keeps what it was given as the window changes.
TEST_F(Lista, ColumnsShareTheWidthAWiderWindowGivesThemAndKeepTheirOwnAtTheFirstSize)
{
    // Enough orders for the scroll bar, which the columns leave room for at any size.
    guardar(std::vector<Orden>(60, Orden{"Zoe", "Radio", "REVISADO", "1"}));
    escritorio->cargar_registros();
    // The scroll bar appears only once the window system has laid the list out, so the test waits
    // for it before measuring anything.
    ASSERT_TRUE(QTest::qWaitFor([&] { return tree->verticalScrollBar()->isVisible(); }, 2000));
    const auto anchos = [&] {
        std::vector<int> medidas;
        for (int columna = 0; columna < store::columnas_registro; ++columna)
            medidas.push_back(tree->columnWidth(columna));
        return medidas;
    };
    const auto suma = [](const std::vector<int>& medidas) {
        return std::accumulate(medidas.begin(), medidas.end(), 0);
    };
    const std::vector<int> iniciales(store::columnas_registro, 100);
    // Only these five columns share the extra width; the rest are merely required not to fall
    // below 100 px.
    const std::vector<int> texto = {store::Nombre, store::Producto, store::Marca, store::Falla,
                                    store::Reparacion};
    struct Caso {
        const char* descripcion;
        QSize tamano;
        bool ancha;
    };
    // The sizes run in sequence on one window, so the last case also shows that growing and
    // shrinking leave no trace in the widths.
    const Caso casos[] = {
        {"the first size keeps 100 px a column", QSize(1000, 600), false},
        {"a maximised window fills the list's width", QSize(1600, 900), true},
        {"a window just a little wider fills it too", QSize(1007, 600), true},
        {"a narrower window keeps 100 px a column", QSize(800, 500), false},
        {"back at the first size, each column is as it was", QSize(1000, 600), false},
    };
    for (const Caso& caso : casos) {
        ventana->resize(caso.tamano);
        // A resize may take effect later, through the event loop. Measuring before the window has
        // its new size would read the widths of the previous case.
        ASSERT_TRUE(QTest::qWaitFor([&] { return ventana->size() == caso.tamano; }, 2000))
            << caso.descripcion;
        ASSERT_TRUE(tree->verticalScrollBar()->isVisible()) << caso.descripcion;
        const std::vector<int> medidas = anchos();
        if (!caso.ancha) {
            EXPECT_EQ(medidas, iniciales) << caso.descripcion;
            continue;
        }
        // The columns must fill the visible area exactly: a smaller sum would leave a gap, and a
        // larger one would bring up the horizontal scroll bar.
        EXPECT_EQ(suma(medidas), tree->viewport()->width()) << caso.descripcion;
        EXPECT_FALSE(tree->horizontalScrollBar()->isVisible()) << caso.descripcion;
        for (int columna = 0; columna < store::columnas_registro; ++columna)
            EXPECT_GE(medidas[static_cast<std::size_t>(columna)], 100) << caso.descripcion << ", " << columna;
        // The text columns take the extra width, evenly to a pixel.
        int menor_texto = 1 << 30;
        // The two bounds start at opposite extremes, so the first column examined sets both of
        // them.
        int mayor_texto = 0;
        for (const int columna : texto) {
            menor_texto = std::min(menor_texto, medidas[static_cast<std::size_t>(columna)]);
            mayor_texto = std::max(mayor_texto, medidas[static_cast<std::size_t>(columna)]);
        }
        // The extra width rarely divides by five, so one pixel of difference is allowed: 7 px, for
        // instance, would go out as 2, 2, 1, 1 and 1.
        EXPECT_LE(mayor_texto - menor_texto, 1) << caso.descripcion;
    }

    // Widened by hand when maximised, Marca stays that much wider than its share at every size.
    ventana->resize(1600, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ventana->size() == QSize(1600, 900); }, 2000));
    // This is the column's share at the large size, before it is widened. The 40 px added by hand
    // must come on top of whatever share each size gives, so the first size expects 100 + 40 =
    // 140.
    const int antes = tree->columnWidth(store::Marca);
    tree->horizontalHeader()->resizeSection(store::Marca, antes + 40);
    ventana->resize(1000, 600);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ventana->size() == QSize(1000, 600); }, 2000));
    EXPECT_EQ(tree->columnWidth(store::Marca), 140);
    EXPECT_EQ(tree->columnWidth(store::Nombre), 100);
    ventana->resize(1600, 900);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ventana->size() == QSize(1600, 900); }, 2000));
    EXPECT_EQ(tree->columnWidth(store::Marca), antes + 40);
}

// A missing answer means the prompt was cancelled, and an empty string that it was accepted blank.
// Neither may reload the list, so the row count, the total and the selected row all have to
// survive, for each of the three searches.
TEST_F(Lista, CancelledOrEmptyPromptChangesNothing)
{
    elegir_fila(2);
    const QString total = total_entry->text();
    for (const std::optional<QString>& respuesta :
         {std::optional<QString>(), std::optional<QString>(QString())}) {
        for (void (Escritorio::*buscar)() :
             {&Escritorio::buscar_cliente, &Escritorio::buscar_equipo, &Escritorio::buscar_estado}) {
            guion.responder(respuesta);
            (escritorio.get()->*buscar)();
            EXPECT_EQ(modelo->rowCount(), 9);
            EXPECT_EQ(total_entry->text(), total);
            ASSERT_EQ(escritorio->fila_elegida(), 2);
        }
    }
}

TEST_F(Lista, SearchButtonsAskWithTheirOwnTexts)
{
    // Three answers serve four buttons, because listing every order asks nothing. No name, product
    // or status contains an x, so the searches leave the list empty, and the nine rows at the end
    // come from the last button.
    guion.responder(std::optional<QString>("x"));
    guion.responder(std::optional<QString>("x"));
    guion.responder(std::optional<QString>("x"));
    for (const char* boton :
         {"buscar_cliente_button", "buscar_equipo_button", "buscar_estado_button", "ver_todos_button"})
        widget<QPushButton>(boton)->click();
    using dialogos::Tipo;
    EXPECT_EQ(guion.mostrados(), (std::vector<dialogos::Mostrado>{
                                     {Tipo::entrada, "Buscar Cliente", "Ingrese el nombre del cliente:"},
                                     {Tipo::entrada, "Buscar Equipo", "Ingrese el nombre del equipo:"},
                                     {Tipo::entrada, "Buscar Estado", "Ingrese el estado:"}}));
    EXPECT_EQ(modelo->rowCount(), 9);
}

// A failed load must not leave old rows on show, yet the total is expected to keep its earlier
// text, as no new sum was obtained.
TEST_F(Lista, AFailingListingLeavesTheListEmptyAndTheTotalAsItWas)
{
    const QString total = total_entry->text();
    std::filesystem::remove("midata.db");
    // A directory with the database's name is something SQLite cannot open, so the next load is
    // certain to fail.
    std::filesystem::create_directory("midata.db");
    EXPECT_ANY_THROW(escritorio->cargar_registros());
    EXPECT_EQ(modelo->rowCount(), 0);
    EXPECT_EQ(total_entry->text(), total);
}

// Stands outside the fixture because the fixture would create a working database first. Each round
// gets its own temporary directory, so the empty file of the first round cannot get in the way of
// the directory made in the second.
TEST(ArranqueFallido, AnEmptyFileOrADirectoryNamedLikeTheDatabaseEndsStartUp)
{
    for (bool directorio : {false, true}) {
        DirectorioTemporal temporal;
        copiar_imagenes();
        dialogos::Guion guion;
        if (directorio)
            std::filesystem::create_directory("midata.db");
        else
            std::ofstream("midata.db").close();
        // SQLite opens an empty file as a database without tables, so start-up must fail on that
        // as well as on a directory. The error has to leave the constructor as an exception, with
        // no dialog shown.
        EXPECT_ANY_THROW(Escritorio{});
        EXPECT_TRUE(guion.mostrados().empty());
    }
}
