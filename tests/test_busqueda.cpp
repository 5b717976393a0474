/*
 * Drives the order window through its search field, its search buttons and the keyboard, and
 * checks the rows listed, the count line, the total, the chosen order and the layout. Fixture
 * tests share one window over eight fixed orders in midata.db; the tests declared with plain TEST
 * fill their own database where special rows are needed. Expected totals are not written down:
 * SQLite is asked for SUM(monto) over the Ids the list shows, and the window must agree. The
 * database is filled before the window loads it, because the tests count on the rows being there
 * from the start.
 */
#include "escritorio_prueba.h"
#include "partes.h"

#include "desk/orden/miles.h"
#include "store/numeros.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QClipboard>
#include <QLabel>

#include <functional>

#include <bit>
#include <string>
#include <vector>

namespace {

// Fixture with eight orders whose values collide on purpose. For instance 352 is an Id, part of
// the Id 1352, part of order 3's brand and the amount of order 4. Changing a row shifts the
// expected Ids, counts and totals of many tests below.
class CampoBusqueda : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // The rows go in before iniciar(), since the tests expect all eight listed without asking
        // for a reload. The amounts mix plain numbers, a decimal comma, an empty text, NULL and
        // words, so that both the search and the sum meet each form.
        store::sqlite::crear_base_datos("midata.db", {});
        // clang-format off
        store::sqlite::Conexion("midata.db").escribir(
            "INSERT INTO registros VALUES "
            "(1, 'José Pérez', 'Televisor', '2026-01-05', 'Samsung QN55', 'No enciende', '', 'POR REVISAR', '150'),"
            "(2, 'MARÍA PEÑA', 'Celular', '2026-02-10', 'Motorola G8', 'Pantalla rota', 'Cambio de pantalla', 'REPARADO', '99.5'),"
            "(3, 'Ñandú Núñez', 'Licuadora', '2025-12-01', 'Oster 352', 'Hace ruido', '', 'REVISADO', '12,50'),"
            "(4, 'perez', 'Laptop', '2026-03-03', 'HP 14', 'No carga la batería', 'Cambio de cargador', 'ENTREGADO', '352'),"
            "(5, 'Ana Luz', 'Radio', '2026-01-05', 'Sony', 'No enciende', '', 'POR REVISAR', ''),"
            "(6, 'Zoë', 'Celular', '2026-01-06', 'Samsung A10', 'Se moja', '', 'ENTREGADO', NULL),"
            "(352, 'Carlos Ruiz', 'Impresora', '2026-01-07', 'Epson L3150', 'Atasca el papel', '', 'REVISADO', '45'),"
            "(1352, 'Rocío Ibáñez', 'Plancha', '2026-01-08', 'Philips', 'No calienta', '', 'ENTREGADO', 'a convenir')");
        // clang-format on
        iniciar();
        busqueda = widget<QLineEdit>("busqueda_entry");
        cantidad = widget<QLabel>("cantidad_label");
        // A fatal failure in SetUp makes GoogleTest skip the test body, so the tests can use both
        // pointers without checking them.
        ASSERT_TRUE(busqueda && cantidad);
    }

    void buscar_texto(const QString& texto)
    {
        // Typing adds to what the field holds, so it is emptied first. Emptying also brings the
        // whole list back, so each query starts from all the orders and not from the last result.
        busqueda->clear();
        escribir(busqueda, texto);
    }

    // Ctrl+V with `texto` on the clipboard, into an empty field.
    void pegar(const QString& texto)
    {
        // Emptied first so that the field afterwards holds the clipboard text alone, cut at most
        // by the field's own length limit.
        busqueda->clear();
        QApplication::clipboard()->setText(texto);
        QTest::keyClick(busqueda, Qt::Key_V, Qt::ControlModifier);
    }

    // Ids in row order from top to bottom, so a comparison with an expected vector checks the
    // sorting as well as which orders are shown.
    std::vector<std::int64_t> ids_listados() const
    {
        std::vector<std::int64_t> ids;
        for (int fila = 0; fila < modelo->rowCount(); ++fila)
            ids.push_back(modelo->id(fila));
        return ids;
    }

    // The total SQLite gives over exactly the listed orders, as the total box writes it.
    QString total_sql_de_lo_listado() const
    {
        // Builds the inside of an IN list: orders 1 and 4 give "1,4". With no rows listed it stays
        // empty, and SQLite accepts IN () as matching nothing.
        std::string lista;
        for (const std::int64_t id : ids_listados())
            lista += (lista.empty() ? "" : ",") + std::to_string(id);
        const store::Valor suma =
            store::sqlite::Conexion("midata.db")
                .consultar_valor("SELECT SUM(monto) FROM registros WHERE id IN (" + lista + ")");
        // Stays zero when SUM gives NULL, as it does over no rows or over nothing but NULL
        // amounts. Otherwise the sum arrives as a real or as an integer, and both are brought to
        // double.
        double total = 0.0;
        if (const auto* real = std::get_if<double>(&suma))
            total = *real;
        else if (const auto* entero = std::get_if<std::int64_t>(&suma))
            total = static_cast<double>(*entero);
        // Passed through the store's two-decimal formatter so that the result can be compared with
        // the total box as text.
        return QString::fromStdString(store::texto_dos_decimales(total));
    }

    QLineEdit* busqueda = nullptr;
    QLabel* cantidad = nullptr;
};

} // namespace

TEST_F(CampoBusqueda, EveryTypedWordMustAppearSomewhereCaseAndAccentsAside)
{
    struct Caso {
        const char* descripcion;
        QString consulta;
        std::vector<std::int64_t> ids;
    };
    // Each word is looked for on its own in any column, and an order must have them all. "pena
    // celular" takes order 2, with PEÑA in the name and Celular as the article, and leaves out
    // order 6, a Celular of another client. "150" takes order 1 by its amount and order 352 by the
    // brand text L3150.
    const Caso casos[] = {
        {"a plain word finds it with or without accents", "perez", {1, 4}},
        {"capitals and accents in the query fold too", "PÉREZ", {1, 4}},
        {"ñ folds to n both ways", "nandu", {3}},
        {"an accented capital Ñ is found by its plain letter", "ÑANDÚ NUNEZ", {3}},
        {"two words of one column", "maria pena", {2}},
        {"two words of two columns", "pena celular", {2}},
        {"words in any order, across name and brand", "samsung pérez", {1}},
        {"a number finds it in texts, amounts and Ids, 352 and 1352 alike", "352", {3, 4, 352, 1352}},
        {"# and a number finds that order only", "#352", {352}},
        {"# and a short number is not a part of longer Ids", "#1", {1}},
        {"a number inside a brand and an amount", "150", {1, 352}},
        {"an amount as the list shows it", "99.5", {2}},
        {"an amount kept as text", "12,50", {3}},
        {"the words of a text amount", "convenir a", {1352}},
        {"a status, in part", "revisa", {1, 3, 5, 352}},
        {"a fault of two words", "no enciende", {1, 5}},
        {"a fault and a brand", "enciende sony", {5}},
        {"a date", "2026-01-05", {1, 5}},
        {"blanks around and between words change nothing", "  perez    televisor ", {1}},
        {"nothing matches", "xyz", {}},
        {"a word matching nothing empties the list whatever the others", "perez xyz", {}},
    };
    for (const auto& caso : casos) {
        buscar_texto(caso.consulta);
        EXPECT_EQ(ids_listados(), caso.ids) << caso.descripcion;
    }
    // An empty field is no filter: all eight come back in ascending Id order, although the query
    // before it listed none.
    busqueda->clear();
    EXPECT_EQ(ids_listados(), (std::vector<std::int64_t>{1, 2, 3, 4, 5, 6, 352, 1352}));
}

TEST_F(CampoBusqueda, TypingOnOrDeletingNarrowsOrWidensAsTheTextSays)
{
    // Each step edits the text of the step before. A trailing blank adds no word, so "perez "
    // lists what "perez" does, while "la" then keeps only order 4, which has it in Laptop and in
    // its fault.
    const std::pair<QString, std::vector<std::int64_t>> pasos[] = {
        {"p", {1, 2, 4, 5, 352, 1352}},
        {"pe", {1, 2, 4, 352}},
        {"per", {1, 4}},
        {"pere", {1, 4}},
        {"perez", {1, 4}},
        {"perez ", {1, 4}},
        {"perez la", {4}},
        {"perez ", {1, 4}},
        {"pere", {1, 4}},
        {"p", {1, 2, 4, 5, 352, 1352}},
    };
    QString anterior;
    for (const auto& [texto, ids] : pasos) {
        // A text that continues the last one is typed from where that ended; otherwise the surplus
        // is deleted key by key. From "perez la" to "perez " is 8 - 6 = 2 backspaces. This only
        // works while each shorter step is a prefix of the one before, which the next assertion
        // confirms. The first step starts from an empty string, which every text starts with.
        if (texto.startsWith(anterior))
            escribir(busqueda, texto.mid(anterior.size()));
        else
            for (qsizetype i = texto.size(); i < anterior.size(); ++i)
                QTest::keyClick(busqueda, Qt::Key_Backspace);
        ASSERT_EQ(busqueda->text(), texto);
        EXPECT_EQ(ids_listados(), ids) << texto.toStdString();
        anterior = texto;
    }
}

TEST_F(CampoBusqueda, TheTotalIsSQLitesSumOfTheOrdersShown)
{
    // The unfiltered total, kept to show at the end that emptying the field restores it.
    const QString todos = total_entry->text();
    // Text amounts count by the number they start with. "revisa" lists orders 1, 3, 5 and 352,
    // whose amounts add up as 150 + 12 + 0 + 45 = 207: '12,50' counts as 12 and the empty text as
    // 0. "xyz" covers the sum over no orders.
    for (const char* consulta :
         {"perez", "352", "revisa", "convenir", "12,50", "nandu", "enciende", "xyz", "e"}) {
        buscar_texto(QString::fromUtf8(consulta));
        EXPECT_EQ(total_entry->text(), total_sql_de_lo_listado()) << consulta;
        EXPECT_TRUE(total_entry->isReadOnly());
    }
    busqueda->clear();
    EXPECT_EQ(total_entry->text(), todos);
}

TEST_F(CampoBusqueda, TheCountLineSaysHowManyAreShownOfHowMany)
{
    // With no filter the line gives one number; a filter adds the number shown before it. Singular
    // or plural follows the whole and not the part: "1 de 8 órdenes", but "1 de 1 orden" further
    // down.
    EXPECT_EQ(cantidad->text(), QStringLiteral("8 órdenes"));
    buscar_texto("perez");
    EXPECT_EQ(cantidad->text(), QStringLiteral("2 de 8 órdenes"));
    buscar_texto("nandu");
    EXPECT_EQ(cantidad->text(), QStringLiteral("1 de 8 órdenes"));
    buscar_texto("xyz");
    EXPECT_EQ(cantidad->text(), QStringLiteral("0 de 8 órdenes"));
    // Deleted through a separate connection, which the window learns of only by the reload that
    // follows. Order 1 remains, to reach the singular form.
    store::sqlite::Conexion("midata.db").escribir("DELETE FROM registros WHERE id > 1");
    escritorio->cargar_registros();
    EXPECT_EQ(cantidad->text(), QStringLiteral("1 orden"));
    EXPECT_EQ(busqueda->text(), QString()) << "a reload empties the field";
    buscar_texto("jose");
    EXPECT_EQ(cantidad->text(), QStringLiteral("1 de 1 orden"));
}

TEST_F(CampoBusqueda, TheFieldNarrowsWhatASearchButtonListedAndTheButtonsEmptyIt)
{
    // The answer is queued before the search is called, because the prompt takes it during that
    // call.
    guion.responder(std::optional<QString>("REVIS"));
    escritorio->buscar_estado();
    // "REVIS" is part of both POR REVISAR and REVISADO, hence four orders.
    ASSERT_EQ(ids_listados(), (std::vector<std::int64_t>{1, 3, 5, 352}));
    buscar_texto("enciende");
    EXPECT_EQ(ids_listados(), (std::vector<std::int64_t>{1, 5}));
    // The second number is what the button listed, 4, and not the 8 in the database: the field
    // narrows the button's result instead of replacing it.
    EXPECT_EQ(cantidad->text(), QStringLiteral("2 de 4 órdenes · Estado «REVIS»"))
        << "the button's filter in sight";
    EXPECT_EQ(total_entry->text(), total_sql_de_lo_listado());

    // A cancelled prompt changes nothing, the field included.
    guion.responder(std::nullopt);
    escritorio->buscar_cliente();
    EXPECT_EQ(busqueda->text(), QStringLiteral("enciende"));
    EXPECT_EQ(ids_listados(), (std::vector<std::int64_t>{1, 5}));

    // Showing everything drops both filters at once, the button's status and the text in the
    // field.
    widget<QPushButton>("ver_todos_button")->click();
    EXPECT_EQ(busqueda->text(), QString());
    EXPECT_EQ(modelo->rowCount(), 8);
    EXPECT_EQ(cantidad->text(), QStringLiteral("8 órdenes"));
}

// The buttons keep the store's matching; what they do not find past an accent, the clerk is pointed to.
TEST_F(CampoBusqueda, ASearchButtonSaysWhatItSearchesAndWhereAnAccentedTextIsFound)
{
    struct Caso {
        const char* que;
        std::function<void()> buscar;
        QString respuesta;
        QString cantidad;
        QString mensaje;
        QString opciones; // offered by the prompt, a line each
    };
    // "Pérez" finds one order here, while the field finds two for the same word: the button's
    // search does not take the unaccented 'perez' of order 4. For the same reason "jose" finds
    // none, and the message then names the field, which would find order 1.
    const Caso casos[] = {
        {"a client found", [&] { escritorio->buscar_cliente(); }, "Pérez", "1 orden · Cliente «Pérez»", "",
         ""},
        {"a status offers the five statuses", [&] { escritorio->buscar_estado(); }, "REPARADO", "", "",
         "POR REVISAR\nREVISADO\nREPARADO\nENTREGADO\nSIN REPARACION"},
        {"a client not found as typed, found by the field", [&] { escritorio->buscar_cliente(); }, "jose",
         "0 órdenes · Cliente «jose»",
         "Ninguna orden tiene «jose» en Nombre tal como está escrito. El campo de búsqueda (Ctrl+F) no "
         "distingue "
         "acentos ni mayúsculas: pruebe allí.",
         ""},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        // Forgets the prompts of the case before, so that the check below for exactly one prompt
        // counts this case alone.
        guion.olvidar();
        guion.responder(std::optional<QString>(caso.respuesta));
        caso.buscar();
        // An empty expected count means that the case does not check it. The message has no such
        // exception: an empty one requires that no message is shown.
        if (!caso.cantidad.isEmpty()) {
            EXPECT_EQ(cantidad->text(), caso.cantidad);
        }
        EXPECT_EQ(widget<QLabel>("mensaje_label")->text(), caso.mensaje);
        ASSERT_EQ(guion.detalles().size(), 1u);
        EXPECT_EQ(guion.detalles().front(), caso.opciones);
    }
}

TEST_F(CampoBusqueda, EnterChoosesTheOneOrderLeftOrTheOneWhoseNumberWasTyped)
{
    struct Caso {
        const char* descripcion;
        QString consulta;
        QString nombre; // in the form afterwards; empty when nothing is chosen
    };
    // "352" leaves four orders in the list, yet Enter takes the one whose Id is exactly 352.
    // Without such an Id, Enter chooses only when a single order is left, so "perez" with two and
    // "9999" with none choose nothing.
    const Caso casos[] = {
        {"a scanner types an order's number and Enter", "352", "Carlos Ruiz"},
        {"# and the number", "#1352", "Rocío Ibáñez"},
        {"the one order left", "nandu", "Ñandú Núñez"},
        {"two orders left and no number: nothing", "perez", ""},
        {"a number no shown order has: nothing", "9999", ""},
    };
    for (const auto& caso : casos) {
        // Takes the list and the form back to a fresh state. Otherwise the name filled in by the
        // "nandu" case would still be there when "perez" is expected to leave the form empty.
        escritorio->buscar_todos();
        escritorio->limpiar_campos();
        buscar_texto(caso.consulta);
        QTest::keyClick(busqueda, Qt::Key_Return);
        EXPECT_EQ(nombre_entry->text(), caso.nombre) << caso.descripcion;
        EXPECT_EQ(escritorio->fila_elegida().has_value(), !caso.nombre.isEmpty()) << caso.descripcion;
    }
}

TEST_F(CampoBusqueda, CtrlFFocusesTheFieldAndEscEmptiesIt)
{
    ventana->activateWindow();
    // QApplication::focusWidget() gives null while no window of the application is active, so the
    // focus check below needs the window active first.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    nombre_entry->setFocus();
    QTest::keyClick(nombre_entry, Qt::Key_F, Qt::ControlModifier);
    EXPECT_EQ(QApplication::focusWidget(), busqueda);
    EXPECT_TRUE(guion.mostrados().empty()) << "Ctrl+F no longer asks for a client";

    escribir(busqueda, "perez");
    ASSERT_EQ(modelo->rowCount(), 2);
    QTest::keyClick(busqueda, Qt::Key_Escape);
    EXPECT_EQ(busqueda->text(), QString());
    EXPECT_EQ(modelo->rowCount(), 8);
    EXPECT_EQ(busqueda->placeholderText(), QStringLiteral("Buscar…"));
}

// Esc gives back the whole list with the order found and chosen in it, scrolled into sight.
TEST_F(CampoBusqueda, AfterEscTheChosenOrderIsInSightInTheWholeList)
{
    // Zq0 to Zq79 and the fixture's eight make 88 orders, so 87 is the last row. The searches use
    // two digits because "Zq7" would find eleven orders: Zq7 and Zq70 to Zq79.
    for (int i = 0; i < 80; ++i)
        guardar_orden("Cliente Zq" + std::to_string(i));
    escritorio->buscar_todos();
    struct Caso {
        const char* descripcion;
        const char* buscado; // names the one order found
        int arriba;          // the row at the top of the whole list before searching
    };
    const Caso casos[] = {
        {"an order near the end, found with the list at its top", "Zq75", 0},
        {"an order near the start, found with the list at its end", "Ñandú", 87},
        {"an order in the middle, found with the list at its top", "Zq40", 0},
    };
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    for (const Caso& caso : casos) {
        escritorio->limpiar_campos();
        // Puts the list at a place far from the order sought, so that its being in sight at the
        // end must come from a scroll and not from where the list already was.
        tree->scrollTo(modelo->index(caso.arriba, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        QTest::keyClick(ventana, Qt::Key_F, Qt::ControlModifier);
        buscar_texto(QString::fromUtf8(caso.buscado));
        QTest::keyClick(busqueda, Qt::Key_Return);
        ASSERT_TRUE(escritorio->fila_elegida()) << caso.descripcion;
        // The Id is kept because the row number does not survive Esc: the order found is row 0 of
        // the narrowed list and has another place among the 88.
        const std::int64_t id = modelo->id(*escritorio->fila_elegida());
        QTest::keyClick(busqueda, Qt::Key_Escape);
        ASSERT_EQ(busqueda->text(), QString()) << caso.descripcion;
        // Lets pending layout and scrolling run before the cell is measured.
        QCoreApplication::processEvents();
        ASSERT_EQ(modelo->rowCount(), 88) << caso.descripcion;
        const auto fila = modelo->fila_de_id(id);
        ASSERT_TRUE(fila) << caso.descripcion;
        EXPECT_EQ(escritorio->fila_elegida(), fila) << caso.descripcion;
        // visualRect() is in viewport coordinates, hence the comparison with the viewport's own
        // rectangle. contains() asks for the whole cell, so a row cut off at the edge fails.
        const QRect celda = tree->visualRect(modelo->index(*fila, 0));
        EXPECT_TRUE(tree->viewport()->rect().contains(celda))
            << caso.descripcion << ": row " << *fila << " at " << celda.top() << ".." << celda.bottom()
            << " of " << tree->viewport()->height();
    }
}

TEST_F(CampoBusqueda, TheChosenOrderStaysChosenWhileShownAndSortsKeepTheFilter)
{
    // Chosen by Id, since the row of order 4 changes with each filter and sort below; what must
    // hold is the order and not the row.
    elegir_fila(*modelo->fila_de_id(4));
    buscar_texto("perez");
    ASSERT_TRUE(escritorio->fila_elegida());
    EXPECT_EQ(modelo->id(*escritorio->fila_elegida()), 4);
    modelo->sort(store::Nombre, Qt::AscendingOrder);
    EXPECT_EQ(ids_listados(), (std::vector<std::int64_t>{1, 4}));
    // Sorting a narrowed list reorders only what is shown. Order 4 moves from the second row to
    // the first and must still be the chosen one.
    modelo->sort(store::Id, Qt::DescendingOrder);
    EXPECT_EQ(ids_listados(), (std::vector<std::int64_t>{4, 1}));
    EXPECT_EQ(modelo->id(*escritorio->fila_elegida()), 4);
    // Typed on after the "perez" still in the field, which makes the query "perez laptop".
    escribir(busqueda, " laptop");
    EXPECT_EQ(ids_listados(), (std::vector<std::int64_t>{4}));
    busqueda->clear();
    // The order asked for while the list was narrowed applies to the whole list too, hence Ids
    // from 1352 down to 1.
    EXPECT_EQ(ids_listados(), (std::vector<std::int64_t>{1352, 352, 6, 5, 4, 3, 2, 1}));
    // Lists orders 2 and 6. Order 4 is a Laptop, so it leaves the list and the choice goes with
    // it.
    buscar_texto("celular");
    EXPECT_FALSE(escritorio->fila_elegida()) << "an order no longer shown is no longer chosen";
}

// Amounts SQLite sums in its own way: overflowing to infinity, infinities cancelling to nothing,
// digits lost to rounding in the order met, texts counted by the number they start with.
TEST(CampoBusquedaSuma, NarrowedTotalsAreWhatSQLiteSumsOverTheSameOrders)
{
    // Locals are destroyed in reverse order, so the window declared last goes first, before the
    // script that answers its dialogs and before the temporary directory.
    DirectorioTemporal directorio;
    copiar_imagenes();
    dialogos::Guion guion;
    // The names put the rows into groups that a query picks out. "perdida" adds 1e16, 1, -1e16 and
    // 1: exactly 2, but plain double addition in that order gives 1, because 1e16 + 1 rounds back
    // to 1e16. "infinito" also finds 'infinito resta', and the two infinities cancel to NaN, which
    // SQLite returns as NULL.
    store::sqlite::crear_base_datos("midata.db", {});
    store::sqlite::Conexion("midata.db")
        .escribir(
            "INSERT INTO registros (nombre, monto) VALUES "
            "('grande', 1e308), ('grande', 1e308), ('grande resta', -1e308), "
            "('decimal', 0.1), ('decimal', 0.2), ('decimal', 0.3), "
            "('perdida', 1e16), ('perdida', 1.0), ('perdida', -1e16), ('perdida', 1.0), "
            "('texto', '12abc'), ('texto', '0x10'), ('texto', '1e5x'), ('texto', ' 7 '), ('texto', '-'), "
            "('texto', 'abc'), ('texto', ''), ('texto', '-3,5'), "
            "('infinito', 9e999), ('infinito resta', -9e999), "
            "('nulo', NULL), ('nulo', NULL), ('entero', 4503599627370497), ('diminuto', 1e-300)");
    Escritorio escritorio;
    const auto suma_sql = [](const ModeloRegistros& modelo) {
        std::string lista;
        for (int fila = 0; fila < modelo.rowCount(); ++fila)
            lista += (lista.empty() ? "" : ",") + std::to_string(modelo.id(fila));
        return store::sqlite::Conexion("midata.db")
            .consultar_valor("SELECT SUM(monto) FROM registros WHERE id IN (" + lista + ")");
    };
    // The single letters mix the groups: "e" is in grande, decimal, perdida, texto and entero, so
    // very large, very small and text amounts meet in one sum.
    for (const char* consulta : {"grande", "resta", "decimal", "perdida", "texto", "infinito", "nulo",
                                 "entero", "diminuto", "e", "a", "o", "r"}) {
        // Replaces the text in one go, with no empty field in between, so going from "grande" to
        // "resta" is neither a narrowing nor a widening of the list before.
        widget_de<QLineEdit>(escritorio, "busqueda_entry")->setText(QString::fromUtf8(consulta));
        ASSERT_TRUE(modelo_de(escritorio)->filtrando());
        const store::Valor esperada = suma_sql(*modelo_de(escritorio));
        const store::Valor obtenida = modelo_de(escritorio)->suma_mostrada();
        // The index tells which kind of value the sum is, so a NULL from SQLite must be matched by
        // a NULL and not by 0.0, and an integer by an integer.
        ASSERT_EQ(obtenida.index(), esperada.index()) << consulta;
        if (const auto* real = std::get_if<double>(&esperada)) {
            // Compares bits and not values, which would take -0.0 for 0.0. No tolerance is
            // allowed: 0.1 + 0.2 + 0.3 must come out with the same last digit as SQLite gives.
            EXPECT_EQ(std::bit_cast<std::uint64_t>(std::get<double>(obtenida)),
                      std::bit_cast<std::uint64_t>(*real))
                << consulta << ": " << std::get<double>(obtenida) << " against " << *real;
        }
    }
}

TEST_F(CampoBusqueda, TheFieldAndTheCountSitJustAboveTheListAndFollowItAsTheWindowGrows)
{
    for (const QSize tamano : {QSize(1000, 600), QSize(1300, 760)}) {
        ventana->resize(tamano);
        // Runs the event loop briefly so that the resize and the layout that follows it are done
        // before anything is measured.
        QTest::qWait(1);
        // The three rectangles are mapped to window coordinates, because widgets with different
        // parents have positions that cannot be compared directly.
        const QRect lista(tree->mapTo(ventana, QPoint(0, 0)), tree->size());
        const QRect campo(busqueda->mapTo(ventana, QPoint(0, 0)), busqueda->size());
        const QRect cuenta(cantidad->mapTo(ventana, QPoint(0, 0)), cantidad->size());
        EXPECT_EQ(campo.right(), lista.right()) << tamano.width();
        // QRect::bottom() is the last row of pixels inside the rectangle, top + height - 1, so a
        // difference of 2 leaves one free pixel: a field ending at 99 has its list starting at
        // 101.
        EXPECT_EQ(campo.bottom() + 2, lista.top()) << tamano.width();
        EXPECT_EQ(cuenta.left(), lista.left()) << tamano.width();
        EXPECT_FALSE(cuenta.intersects(campo));
        for (const char* vecino : {"frame_campos_derecha", "frame_campos_izquierda", "boton_eliminar"}) {
            const auto* w = widget<QWidget>(vecino);
            EXPECT_FALSE(QRect(w->mapTo(ventana, QPoint(0, 0)), w->size()).intersects(campo)) << vecino;
        }
    }
}

// A page pasted into the field by mistake, or on purpose, is answered as typed words are: each word
// once, and once nothing is left nothing more is looked for.
TEST_F(CampoBusqueda, ALongPasteIsAnsweredAsItsWordsSay)
{
    const auto repetir = [](const QString& texto, int veces) { return texto.repeated(veces); };
    struct Caso {
        const char* descripcion;
        QString pegado;
        std::vector<std::int64_t> ids;
        QString cantidad;
    };
    // The pastes run from 28,000 to 40,000 characters. In the third, "xyz" comes after 18,000
    // characters of "perez ". The 40,000 letters "a" are a single word longer than any text of an
    // order, so they find none although "a" alone would. "perez" finds orders 1 and 4 and
    // "celular" 2 and 6, so together they leave nothing.
    const Caso casos[] = {
        {"one word repeated thousands of times finds what the word does",
         repetir("perez ", 5000),
         {1, 4},
         "2 de 8 órdenes"},
        {"an order's own words over and over find that order",
         repetir("José Pérez Televisor Samsung QN55 ", 900),
         {1},
         "1 de 8 órdenes"},
        {"a word no order has, deep in a long paste, leaves none",
         repetir("perez ", 3000) + "xyz " + repetir("celular ", 2000),
         {},
         "0 de 8 órdenes"},
        {"more than the field keeps is cut where the field cuts it",
         repetir("a", 40'000),
         {},
         "0 de 8 órdenes"},
        {"words that each find orders but no order has them all",
         repetir("perez celular ", 2000),
         {},
         "0 de 8 órdenes"},
    };
    for (const auto& caso : casos) {
        pegar(caso.pegado);
        // The expected text is cut at the field's own maxLength(), so the check holds both for
        // pastes that fit and for those that do not.
        EXPECT_EQ(busqueda->text(), caso.pegado.left(busqueda->maxLength())) << caso.descripcion;
        EXPECT_EQ(ids_listados(), caso.ids) << caso.descripcion;
        EXPECT_EQ(cantidad->text(), caso.cantidad) << caso.descripcion;
        EXPECT_EQ(total_entry->text(), total_sql_de_lo_listado()) << caso.descripcion;
    }
}

// Letters that no accent explains and the typographic apostrophes and dashes are found by their plain
// spelling, and the other way round, as accents are.
TEST(CampoBusquedaLetras, LettersWithoutDecompositionFoldToTheirPlainSpelling)
{
    DirectorioTemporal directorio;
    copiar_imagenes();
    dialogos::Guion guion;
    store::sqlite::crear_base_datos("midata.db", {});
    // clang-format off
    store::sqlite::Conexion("midata.db").escribir(
        "INSERT INTO registros (id, nombre) VALUES "
        "(1, 'Łukasz Nowak'), (2, 'lukasz kowalski'), (3, 'Hans Ørsted'), (4, 'Đorđe Petrović'), "
        "(5, 'Ħamrun Spiteri'), (6, 'Işıl Yılmaz'), (7, 'Taller Straße'), (8, 'Taller Strasse'), "
        "(9, 'Ægir Ærø'), (10, 'Œuvre Lumière'), (11, 'Þór Þórsson'), (12, 'Sean O’Brien'), "
        "(13, 'Pat O''Brien'), (14, 'Jean‐Luc Picard'), (15, 'Jean-Luc Godard'), (16, 'José Pérez'), "
        "(17, 'ｌｕｉｓ Gómez'), (18, 'Luis Gómez')");
    // clang-format on
    Escritorio escritorio;
    auto* busqueda = widget_de<QLineEdit>(escritorio, "busqueda_entry");
    const ModeloRegistros& modelo = *modelo_de(escritorio);
    struct Caso {
        const char* descripcion;
        QString consulta;
        std::vector<std::int64_t> ids;
    };
    // Both the query and the stored text must be folded, so most spellings are tried from either
    // side. Some letters become two: ß gives ss, so "straße" and "strasse" both find orders 7 and
    // 8, and Ærø is found as "aero". Order 13 holds the keyboard apostrophe, doubled in the SQL
    // only to escape it, and order 12 the typographic one.
    const Caso casos[] = {
        {"Ł is found as l", "lukasz", {1, 2}},
        {"and l is found by Ł", "ŁUKASZ", {1, 2}},
        {"Ø is found as o", "orsted", {3}},
        {"and by itself in small letters", "ørsted", {3}},
        {"Đ is found as d", "dorde", {4}},
        {"Ħ is found as h", "hamrun", {5}},
        {"the dotless ı is found as i", "isil yilmaz", {6}},
        {"ß is found as ss", "strasse", {7, 8}},
        {"and ss by ß", "straße", {7, 8}},
        {"Æ is found as ae", "aegir aero", {9}},
        {"and ae by æ", "ÆGIR", {9}},
        {"Œ is found as oe", "oeuvre", {10}},
        {"Þ is found as th", "thor thorsson", {11}},
        {"the typographic apostrophe is found as the keyboard's", "o'brien", {12, 13}},
        {"and the keyboard's by the typographic one", "O’Brien", {12, 13}},
        {"an opening quote used as an apostrophe", "o‘brien", {12, 13}},
        {"a modifier letter apostrophe", "oʼbrien", {12, 13}},
        {"the typographic hyphen is found as the keyboard's", "jean-luc", {14, 15}},
        {"and the keyboard's by the typographic one", "jean‐luc", {14, 15}},
        {"a non-breaking hyphen", "jean‑luc", {14, 15}},
        {"an en dash", "jean–luc", {14, 15}},
        {"an em dash", "jean—luc", {14, 15}},
        {"accents as before", "pérez", {16}},
        {"full-width letters as before", "ｌｕｉｓ", {17, 18}},
        {"and the plain ones find them", "luis gomez", {17, 18}},
    };
    for (const auto& caso : casos) {
        busqueda->setText(caso.consulta);
        std::vector<std::int64_t> ids;
        for (int fila = 0; fila < modelo.rowCount(); ++fila)
            ids.push_back(modelo.id(fila));
        EXPECT_EQ(ids, caso.ids) << caso.descripcion;
    }
}

TEST(CantidadOrdenes, ThousandsAreSetApartByDotsAsASpanishReaderExpects)
{
    // The values sit on either side of the first dot, 999 and 1.000, and reach 1.000.000, where a
    // second one is needed.
    const std::pair<std::int64_t, QString> casos[] = {
        {1, "1"}, {999, "999"}, {1'000, "1.000"}, {20'000, "20.000"}, {1'000'000, "1.000.000"},
    };
    for (const auto& [cantidad, texto] : casos)
        EXPECT_EQ(agrupar_miles(cantidad), texto) << cantidad;
}

TEST(CantidadOrdenes, TheCountLineGroupsTheThousandsOfBothNumbers)
{
    DirectorioTemporal directorio;
    copiar_imagenes();
    dialogos::Guion guion;
    store::sqlite::crear_base_datos("midata.db", {});
    // The recursive query adds rows while i is below 20000, so the last one is 20000 itself, and
    // each name ends in its own Id.
    store::sqlite::Conexion("midata.db")
        .escribir("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                  "INSERT INTO registros (id, nombre) SELECT i, 'Cliente ' || i FROM n");
    Escritorio escritorio;
    // The label is read straight afterwards and must already count all 20,000 orders.
    escritorio.terminar_carga();
    auto* cantidad = widget_de<QLabel>(escritorio, "cantidad_label");
    EXPECT_EQ(cantidad->text(), QStringLiteral("20.000 órdenes"));
    // The orders whose number holds a 1: of 1 to 20000, 6561 hold none.
    widget_de<QLineEdit>(escritorio, "busqueda_entry")->setText(QStringLiteral("cliente 1"));
    // Every name has "cliente", so only the 1 narrows. Without a 1 there are 9 choices for each of
    // four digits, less the zero, 9^4 - 1 = 6560 below 10000; none from 10000 to 19999; and 20000
    // itself. That makes 6561, and 20000 - 6561 = 13439.
    EXPECT_EQ(cantidad->text(), QStringLiteral("13.439 de 20.000 órdenes"));
}
