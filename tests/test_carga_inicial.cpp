// A first listing longer than a window's worth shows its first rows at once and the rest as soon as
// they are read, or as soon as an action needs them.
#include "escritorio_prueba.h"
#include "partes.h"

#include "store/numeros.h"

#include <QLabel>
#include <QScrollBar>
#include <SQLiteCpp/SQLiteCpp.h>

#include <string>
#include <variant>

namespace {

constexpr int ordenes = 20'000;

class CargaInicial : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        store::sqlite::crear_base_datos("midata.db", {});
        SQLite::Database base("midata.db", SQLite::OPEN_READWRITE);
        SQLite::Transaction transaccion(base);
        SQLite::Statement insertar(base, std::string(store::sql::insertar));
        for (int i = 1; i <= ordenes; ++i) {
            insertar.bind(1, "2026-11-30");
            insertar.bind(2, "Cliente " + std::to_string(i));
            for (int c = 3; c <= 7; ++c)
                insertar.bind(c, "x");
            insertar.bind(8, i % 7 + 0.25);
            insertar.exec();
            insertar.reset();
        }
        transaccion.commit();
    }

    static QString total_sql()
    {
        const store::Valor suma =
            store::sqlite::Conexion("midata.db").consultar_valor("SELECT SUM(Monto) FROM registros");
        return QString::fromStdString(store::texto_dos_decimales(std::get<double>(suma)));
    }

    QLabel* cantidad() const { return widget_de<QLabel>(*escritorio, "cantidad_label"); }
};

TEST_F(CargaInicial, FirstRowsShowAtOnceAndTheRestWithTheCountAndTotalOnItsOwn)
{
    iniciar();
    ASSERT_GE(modelo->rowCount(), 256);
    EXPECT_EQ(modelo->id(0), 1);
    if (modelo->rowCount() < ordenes) {
        // Nothing known yet is shown as known.
        EXPECT_EQ(cantidad()->text(), QStringLiteral("Cargando órdenes…"));
        EXPECT_TRUE(total_entry->text().isEmpty());
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return modelo->rowCount() == ordenes; }, 10'000));
    EXPECT_EQ(modelo->id(ordenes - 1), ordenes);
    EXPECT_EQ(cantidad()->text(), QStringLiteral("20.000 órdenes"));
    EXPECT_EQ(total_entry->text(), total_sql());
}

TEST_F(CargaInicial, AnActionWhileTheRestIsReadSeesTheWholeListAndKeepsTheChoice)
{
    iniciar();
    // Choosing a row is an action: the rest of the list is shown before it runs.
    elegir_fila(3);
    EXPECT_EQ(modelo->rowCount(), ordenes);
    ASSERT_TRUE(escritorio->fila_elegida().has_value());
    EXPECT_EQ(*escritorio->fila_elegida(), 3);
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Cliente 4"));
    EXPECT_EQ(total_entry->text(), total_sql());

    // The search field narrows the whole list, not its first rows.
    widget_de<QLineEdit>(*escritorio, "busqueda_entry")->setText(QStringLiteral("Cliente 19999"));
    escritorio->aplicar_busqueda();
    ASSERT_EQ(modelo->rowCount(), 1);
    EXPECT_EQ(modelo->id(0), 19'999);
}

TEST_F(CargaInicial, ClosingOrReloadingWhileTheRestIsReadLeavesNothingHalfDone)
{
    // Closed at once, the window does not wait for a list nobody will see; the next start lists it all.
    iniciar();
    cerrar();
    iniciar();
    escritorio->buscar_todos();
    EXPECT_EQ(modelo->rowCount(), ordenes);
    EXPECT_EQ(cantidad()->text(), QStringLiteral("20.000 órdenes"));
    // Nothing left over arrives later to list again.
    QTest::qWait(50);
    EXPECT_EQ(modelo->rowCount(), ordenes);
    EXPECT_EQ(total_entry->text(), total_sql());
}

// The newest orders are at the end of the list, and they are the ones the counter looks for first.
TEST_F(CargaInicial, TheListOpensAtItsNewestOrdersAndStaysThereAsTheRestArrives)
{
    const auto a_la_vista = [&](std::int64_t id) {
        const auto fila = modelo->fila_de_id(id);
        return fila && tree->viewport()->rect().contains(tree->visualRect(modelo->index(*fila, 0)));
    };
    iniciar();
    const std::int64_t ultima_primera = modelo->id(modelo->rowCount() - 1);
    EXPECT_TRUE(QTest::qWaitFor([&] { return a_la_vista(ultima_primera) || modelo->rowCount() == ordenes; }))
        << "the first rows read open at their end";
    ASSERT_TRUE(QTest::qWaitFor([&] { return modelo->rowCount() == ordenes; }, 10'000));
    EXPECT_TRUE(QTest::qWaitFor([&] { return a_la_vista(ordenes); }));
    EXPECT_FALSE(a_la_vista(1));
    EXPECT_FALSE(escritorio->fila_elegida());

    // Scrolled away by the user, a reload lists from the start as it always did.
    tree->scrollToTop();
    escritorio->buscar_todos();
    QTest::qWait(20);
    EXPECT_TRUE(a_la_vista(1));
}

TEST_F(CargaInicial, AListScrolledAwayWhileTheRestIsReadIsLeftWhereTheUserPutIt)
{
    iniciar();
    // The rest is read only once the window has had a turn of the event loop.
    ASSERT_LT(modelo->rowCount(), ordenes);
    tree->scrollToTop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return modelo->rowCount() == ordenes; }, 10'000));
    QTest::qWait(20);
    EXPECT_EQ(tree->verticalScrollBar()->value(), 0);
}

} // namespace
