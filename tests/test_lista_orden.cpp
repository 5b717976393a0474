/*
 * Clicks and drags on the list window as a user would, then reads the outcome back from modelo,
 * tree and the form. The fixture writes nine fixed orders to midata.db before it starts the
 * window, so an order's id is its position in that list, from 1 to 9, and expected results are
 * given as ids. Tests that change the database later go round the window and must call
 * cargar_registros() before the model shows the change.
 */
#include "escritorio_prueba.h"

#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QColor>
#include <QHeaderView>
#include <QScrollBar>

#include <string>
#include <vector>

namespace {

struct Orden {
    const char* nombre;
    const char* producto;
    const char* fecha;
    const char* marca;
    const char* monto;
};

void guardar(const std::vector<Orden>& ordenes)
{
    store::sqlite::crear_base_datos("midata.db", {});
    // Rows are inserted one by one in list order, which is what gives them ids 1, 2, 3 and so on.
    // The values follow the parameters of store::sql::insertar, date first, and not the field
    // order of Orden.
    for (const auto& orden : ordenes)
        store::sqlite::Conexion("midata.db")
            .escribir(store::sql::insertar,
                      {std::string(orden.fecha), std::string(orden.nombre), std::string(orden.producto),
                       std::string(orden.marca), std::string("falla"), std::string(""),
                       std::string("REVISADO"), std::string(orden.monto)});
}

class ListaOrden : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // The rows collide on purpose: 2 and 5 differ only in case, 1 and 4 share a date, 1, 6 and
        // 9 share a product, and the amounts mix numbers, texts and a blank. Reordering them
        // changes the ids the tests expect.
        guardar({
            {"Óscar", "Radio", "2026-01-05", "Sony", "150"},
            {"ana", "Licuadora", "2025-12-31", "Oster", "99.5"},
            {"Ángel", "Televisor", "2026-02-01", "LG", "12,50"},
            {"Bruno", "Celular", "2026-01-05", "Apple", ""},
            {"ANA", "Plancha", "2024-06-30", "Philips", "1000"},
            {"", "Radio", "2026-03-01", "Sony", "a convenir"},
            {"Zoë", "Horno", "2026-01-01", "Mabe", "-20"},
            {"ñandú", "Laptop", "2026-01-02", "HP", "9"},
            {"Nadia", "Radio", "2026-01-03", "Sony", "0"},
        });
        // guardar() can only pass strings, so the null amount is set afterwards, and before
        // iniciar() so that the first listing already has it.
        store::sqlite::Conexion("midata.db").escribir("UPDATE registros SET monto = NULL WHERE id = 9");
        iniciar();
    }

    // A real click on a heading, in the middle of its section.
    void pulsar_encabezado(int columna)
    {
        QHeaderView* encabezado = tree->horizontalHeader();
        const QPoint centro(encabezado->sectionViewportPosition(columna) +
                                encabezado->sectionSize(columna) / 2,
                            encabezado->height() / 2);
        QTest::mouseClick(encabezado->viewport(), Qt::LeftButton, Qt::NoModifier, centro);
    }

    std::vector<std::int64_t> ids_listados() const
    {
        std::vector<std::int64_t> ids;
        for (int fila = 0; fila < modelo->rowCount(); ++fila)
            ids.push_back(modelo->id(fila));
        return ids;
    }

    // The id must be in the list, because the result is dereferenced without a check.
    int fila_de(std::int64_t id) const { return *modelo->fila_de_id(id); }
};

} // namespace

TEST_F(ListaOrden, AClickOnAHeadingSortsByItsColumnAndTheThirdReturnsToTheStoresOrder)
{
    struct Caso {
        const char* descripcion;
        int columna;
        int clics;
        std::vector<std::int64_t> ids;
    };
    const std::vector<std::int64_t> guardado = {1, 2, 3, 4, 5, 6, 7, 8, 9};
    // Names 2 and 5 both fold to "ana", and the stored "ANA" goes first because capitals come
    // before small letters in byte order. Amounts run -20, 9, 99.5, 150, 1000, which is 7, 8, 2,
    // 1, 5, then the texts 3 and 6, then the blanks 4 and 9. Downwards, numbers and texts each
    // reverse within their own group, but the groups keep their places.
    const Caso casos[] = {
        {"names fold case and accents, the stored text breaks ties, the empty name goes last",
         store::Nombre,
         1,
         {5, 2, 3, 4, 9, 8, 1, 7, 6}},
        {"a second click reverses the names, the empty one still last",
         store::Nombre,
         2,
         {7, 1, 8, 9, 4, 3, 2, 5, 6}},
        {"a third click returns to the store's order", store::Nombre, 3, guardado},
        {"Ids sort by value", store::Id, 2, {9, 8, 7, 6, 5, 4, 3, 2, 1}},
        {"amounts by value, then the texts, then the empty and null ones in the store's order",
         store::Monto,
         1,
         {7, 8, 2, 1, 5, 3, 6, 4, 9}},
        {"amounts downwards keep texts after numbers and blanks last",
         store::Monto,
         2,
         {5, 1, 2, 8, 7, 6, 3, 4, 9}},
        {"equal dates keep the store's order", store::Fecha, 1, {5, 2, 7, 8, 9, 1, 4, 3, 6}},
        {"equal dates keep the store's order downwards too", store::Fecha, 2, {6, 3, 1, 4, 9, 8, 7, 2, 5}},
        {"equal products keep the store's order", store::Producto, 1, {4, 7, 8, 2, 5, 1, 6, 9, 3}},
    };
    for (const auto& caso : casos) {
        for (int clic = 0; clic < caso.clics; ++clic)
            pulsar_encabezado(caso.columna);
        EXPECT_EQ(ids_listados(), caso.ids) << caso.descripcion;
        // The reload also clears the sort, so the next case counts its clicks from an unsorted
        // list; without it, a case on the same column would go on from the previous one's state.
        escritorio->cargar_registros();
        EXPECT_EQ(ids_listados(), guardado)
            << "a reload returns to the store's order after: " << caso.descripcion;
        EXPECT_EQ(tree->horizontalHeader()->sortIndicatorSection(), -1);
    }
}

TEST_F(ListaOrden, TheChosenOrderStaysChosenAndTheFormUntouchedAcrossASort)
{
    elegir_fila(fila_de(3));
    ASSERT_EQ(nombre_entry->text(), QStringLiteral("Ángel"));
    nombre_entry->setText(QStringLiteral("Ángel Ruiz"));
    // Counting from 0, order 3 is at row 2 by name, at rows 5 and 6 by amount, and back at row 2
    // after the third amount click, so the selection has to follow the id and not the row number.
    for (int columna : {store::Nombre, store::Monto, store::Monto, store::Monto}) {
        pulsar_encabezado(columna);
        ASSERT_TRUE(escritorio->fila_elegida());
        EXPECT_EQ(modelo->id(*escritorio->fila_elegida()), 3);
        EXPECT_EQ(tree->selectionModel()->selectedRows().size(), 1);
    }
    // The edit was never saved, so a form refilled from the model during a sort would show "Ángel"
    // again.
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Ángel Ruiz"));
}

TEST_F(ListaOrden, EveryCellHasItsWholeTextAsTooltipUpToALimit)
{
    // 3000 characters exceed both limits: the cell cuts at 500 and the tooltip at 2000, each
    // followed by an ellipsis (U+2026).
    const std::string largo(3000, 'x');
    store::sqlite::Conexion("midata.db").escribir("UPDATE registros SET falla = ? WHERE id = 2", {largo});
    escritorio->cargar_registros();
    const auto aviso = [&](std::int64_t id, int columna) {
        return modelo->index(fila_de(id), columna).data(Qt::ToolTipRole).toString();
    };
    EXPECT_EQ(aviso(1, store::Nombre), QStringLiteral("Óscar"));
    EXPECT_EQ(aviso(1, store::Id), QStringLiteral("1"));
    EXPECT_EQ(aviso(1, store::Monto), QStringLiteral("150"));
    EXPECT_EQ(aviso(6, store::Nombre), QString());
    EXPECT_EQ(aviso(2, store::Falla), QString(2000, QLatin1Char('x')) + QChar(0x2026));
    EXPECT_EQ(modelo->index(fila_de(2), store::Falla).data().toString(),
              QString(500, QLatin1Char('x')) + QChar(0x2026));
}

TEST_F(ListaOrden, AmountsKeptAsTextAreMarkedWithTheReason)
{
    struct Caso {
        std::int64_t id;
        bool marcado;
        QString aviso;
    };
    // The two texts get different advice: "12,50" can be rewritten as 12.50, while "a convenir"
    // holds no number to suggest. An empty or null amount is neither marked nor explained.
    const Caso casos[] = {
        {3, true,
         "Monto guardado como texto («12,50»): el total lo suma como 12. Escriba 12.50 y guarde la orden."},
        {6, true,
         "Monto guardado como texto («a convenir»): el total lo suma como 0. Escriba solo el número, con "
         "punto para los decimales, y guarde la orden."},
        {1, false, "150"},
        {4, false, QString()},
        {9, false, QString()},
    };
    const QColor rojo(0xc6, 0x28, 0x28);
    for (const auto& caso : casos) {
        const QModelIndex celda = modelo->index(fila_de(caso.id), store::Monto);
        // A cell without a foreground gives a default QColor, which is invalid and so differs from
        // rojo.
        EXPECT_EQ(celda.data(Qt::ForegroundRole).value<QColor>() == rojo, caso.marcado) << caso.id;
        EXPECT_EQ(celda.data(Qt::ToolTipRole).toString(), caso.aviso) << caso.id;
        EXPECT_FALSE(modelo->index(fila_de(caso.id), store::Nombre).data(Qt::ForegroundRole).isValid());
    }
}

TEST_F(ListaOrden, ShowingAnOrderScrollsToItWithoutChoosingIt)
{
    // Three hundred more rows make the list taller than its viewport, so the last one starts out
    // of sight.
    store::sqlite::Conexion("midata.db")
        .escribir("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
                  "INSERT INTO registros (fecha, nombre, producto, marca, falla, reparacion, estado, monto) "
                  "SELECT '2026-01-01', 'Cliente ' || i, 'Radio', 'Sony', '', '', 'REVISADO', 1 FROM n");
    escritorio->cargar_registros();
    const std::int64_t ultima = modelo->id(modelo->rowCount() - 1);
    const auto a_la_vista = [&](std::int64_t id) {
        const QRect celda = tree->visualRect(modelo->index(fila_de(id), 0));
        return tree->viewport()->rect().contains(celda);
    };
    ASSERT_FALSE(a_la_vista(ultima));
    escritorio->mostrar_orden(ultima);
    EXPECT_TRUE(a_la_vista(ultima));
    escritorio->mostrar_orden(5);
    EXPECT_TRUE(a_la_vista(5));
    EXPECT_FALSE(escritorio->fila_elegida());
    escritorio->mostrar_orden(123456); // not listed: nothing happens
    EXPECT_TRUE(a_la_vista(5));
}

TEST_F(ListaOrden, AtTheFirstSizeNothingMovesAndALargerWindowWidensTheList)
{
    struct Lugar {
        const char* nombre;
        QRect rect;
    };
    // Where the widgets were before the list could be sorted, widened or searched.
    const Lugar lugares[] = {
        {"tree", {42, 212, 916, 192}},
        {"tree_frame", {22, 192, 956, 242}},
        {"frame_principal", {8, 20, 984, 544}},
        {"total_entry", {827, 471, 150, 22}},
        {"ver_todos_button", {581, 487, 130, 28}},
        {"boton_nuevo", {821, 35, 120, 28}},
        {"nombre_entry", {152, 79, 200, 22}},
        {"logo_label", {90, 462, 40, 40}},
        {"frame_mensaje", {8, 530, 984, 34}},
    };
    // Lets the event loop run so that pending layout work is done before positions are read.
    QTest::qWait(1);
    for (const auto& lugar : lugares) {
        const auto* w = widget<QWidget>(lugar.nombre);
        ASSERT_TRUE(w) << lugar.nombre;
        EXPECT_EQ(QRect(w->mapTo(ventana, QPoint(0, 0)), w->size()), lugar.rect) << lugar.nombre;
    }
    for (int columna = 0; columna < store::columnas_registro; ++columna)
        EXPECT_EQ(tree->columnWidth(columna), 100);

    ventana->resize(1300, 760);
    QTest::qWait(1);
    // The extra 300 and 160 are the window's growth over 1000 by 600, and the list takes all of
    // it.
    EXPECT_EQ(tree->size(), QSize(916 + 300, 192 + 160));
    ventana->resize(900, 500);
    QTest::qWait(1);
    EXPECT_EQ(tree->size(), QSize(916, 192));
}

TEST_F(ListaOrden, AColumnIsWidenedByDraggingItsEdge)
{
    QHeaderView* encabezado = tree->horizontalHeader();
    QWidget* vista = encabezado->viewport();
    // The last pixel inside the Falla section, close enough to the edge for the header to take the
    // press as a resize and not as a click.
    const int borde =
        encabezado->sectionViewportPosition(store::Falla) + encabezado->sectionSize(store::Falla) - 1;
    const int y = encabezado->height() / 2;
    QTest::mousePress(vista, Qt::LeftButton, Qt::NoModifier, QPoint(borde, y));
    QTest::mouseMove(vista, QPoint(borde + 40, y));
    QTest::mouseRelease(vista, Qt::LeftButton, Qt::NoModifier, QPoint(borde + 40, y));
    EXPECT_EQ(tree->columnWidth(store::Falla), 140);
    EXPECT_EQ(encabezado->sortIndicatorSection(), -1) << "dragging an edge is not a click";
}
