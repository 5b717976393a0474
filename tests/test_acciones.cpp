/*
 * Clicks the desk's buttons in the real window and checks the boxes shown, the form and list left
 * behind, and the rows in midata.db. `Acciones` opens a desk on an empty folder before each test
 * body. Answers are queued in `guion` before the click that asks for them, and `olvidar` is called
 * where earlier boxes must not count. `guardados` reads the file through a connection of its own,
 * so a row counts as stored only when another reader can see it.
 */
#include "escritorio_prueba.h"

#include "desk/orden/campo_fecha.h"
#include "desk/orden/formulario.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <SQLiteCpp/Database.h>

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

using dialogos::Mostrado;
using dialogos::Tipo;

namespace {

// Expected boxes, compared with what the script recorded by kind, title and text. A change of
// wording in the program has to be repeated here. The line naming the order to delete is not part
// of `pregunta`; it is read through `guion.detalles()`.
const Mostrado insertado{Tipo::informacion, "Éxito", "Registro insertado correctamente"};
const Mostrado actualizado{Tipo::informacion, "Éxito", "Registro actualizado correctamente"};
const Mostrado eliminado{Tipo::informacion, "Éxito", "Registro eliminado correctamente"};
const Mostrado obligatorios{Tipo::advertencia, "Error",
                            "Los campos Nombre, Producto y Marca son obligatorios"};
const Mostrado pregunta{Tipo::pregunta, "Confirmación",
                        "¿Estás seguro de que deseas eliminar este registro?"};
const Mostrado sin_eleccion{Tipo::advertencia, "Advertencia", "Selecciona un registro para eliminar."};

// The stored rows as text, in Id order: what the database file holds.
std::vector<std::vector<std::string>> guardados()
{
    SQLite::Database base("midata.db");
    // The tests index these columns by position: 0 is the Id, 1 the name, 7 the state and 8 the
    // amount. The amount carries its SQLite type, so that a number ("real:12.5") and a text
    // ("text:12,50") cannot be mistaken for each other.
    SQLite::Statement consulta(base, "SELECT id, nombre, producto, fecha, marca, falla, reparacion, estado, "
                                     "typeof(monto) || ':' || monto FROM registros ORDER BY id");
    std::vector<std::vector<std::string>> filas;
    while (consulta.executeStep()) {
        auto& fila = filas.emplace_back();
        for (int columna = 0; columna < 9; ++columna)
            fila.push_back(consulta.getColumn(columna).getString());
    }
    return filas;
}

class Acciones : public EscritorioPrueba {
protected:
    // The base copies the pictures before the desk starts. Forgetting comes last, so that a box
    // shown while starting would not count in a test's list.
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        iniciar();
        guion.olvidar();
    }

    // A desk of its own, in a folder of its own, on orders #1 Ana and #2 Beto, with Ana chosen.
    void empezar_con_ana_elegida()
    {
        // The desk is closed while its folder is still there, and the previous case's folder is
        // given up before the next one is made.
        cerrar();
        propio_.reset();
        propio_.emplace();
        copiar_imagenes();
        // Stored before the desk starts, so that it lists them on opening: row 0 is Ana with Id 1,
        // row 1 is Beto with Id 2.
        guardar_orden("Ana");
        guardar_orden("Beto");
        iniciar();
        elegir_fila(0);
    }

    // Overwrites all eight fields and leaves the selection alone, so it serves both for a new
    // order and for changing the chosen one. State index 2 is REPARADO, and the date is fixed so
    // that the stored row can be compared whole.
    void llenar(const QString& nombre, const QString& producto, const QString& marca,
                const QString& monto = "150")
    {
        nombre_entry->setText(nombre);
        producto_entry->setText(producto);
        marca_entry->setText(marca);
        falla_entry->setText(QStringLiteral("No enciende"));
        reparacion_entry->setText(QStringLiteral("Cambio de fusible"));
        estado_combobox->setCurrentIndex(2);
        monto_entry->setText(monto);
        fecha_entry->setText(QStringLiteral("2026-12-01"));
    }

    // Set only by `empezar_con_ana_elegida`, for tests that need a fresh folder per case. It is
    // destroyed ahead of the base's members, but `TearDown` has closed the desk by then.
    std::optional<DirectorioTemporal> propio_;
};

} // namespace

TEST_F(Acciones, ThePanelHasItsFourButtons)
{
    const std::pair<const char*, const char*> botones[] = {{"boton_nuevo", "Nuevo"},
                                                           {"boton_guardar", "Guardar"},
                                                           {"boton_editar", "Imprimir"},
                                                           {"boton_eliminar", "Eliminar"}};
    // Below any expected position, so that a first button at y = 0 still passes.
    int y_anterior = -1;
    for (const auto& [nombre, texto] : botones) {
        auto* boton = widget<QPushButton>(nombre);
        ASSERT_NE(boton, nullptr) << nombre;
        EXPECT_EQ(boton->text(), QString::fromLatin1(texto));
        EXPECT_EQ(boton->width(), 120);
        EXPECT_GT(boton->y(), y_anterior) << "stacked top to bottom";
        y_anterior = boton->y();
    }
}

TEST_F(Acciones, RequiredFieldsAreCheckedBeforeTheStoreIsOpened)
{
    struct Caso {
        const char* descripcion;
        QString nombre, producto, marca;
        bool guarda;
    };
    // The last case shows that the check looks for an empty text and does not trim: one blank is
    // enough for a name.
    const Caso casos[] = {
        {"no client name", "", "Radio", "Sony", false},
        {"no product", "Ana", "", "Sony", false},
        {"no brand", "Ana", "Radio", "", false},
        {"a single blank is a value", " ", "Radio", "Sony", true},
    };
    for (const auto& caso : casos) {
        guion.olvidar();
        llenar(caso.nombre, caso.producto, caso.marca);
        boton_guardar->click();
        EXPECT_EQ(guion.mostrados(), std::vector{caso.guarda ? insertado : obligatorios}) << caso.descripcion;
        if (!caso.guarda) {
            // A refused save must not empty the form; an accepted one does, so the check is for
            // refusals only.
            EXPECT_EQ(nombre_entry->text(), caso.nombre)
                << "the form is left as it was: " << caso.descripcion;
        }
    }
    // Of the four clicks just the last one stored a row; a refusal that wrote anyway would make
    // the count larger.
    ASSERT_EQ(guardados().size(), 1u);
    EXPECT_EQ(guardados()[0][1], " ");
}

TEST_F(Acciones, InsertThenUpdateThenDeleteReachTheFile)
{
    llenar(QStringLiteral("José Núñez"), QStringLiteral("Licuadora"), QStringLiteral("Oster"),
           QStringLiteral("12,50"));
    // The comma keeps "12,50" from being read as a number, so saving asks first. The answer has to
    // be queued before the click; this one keeps the text as typed.
    guion.elegir(QStringLiteral("Guardar el texto «12,50»"));
    boton_guardar->click();
    EXPECT_EQ(guardados(), (std::vector<std::vector<std::string>>{
                               {"1", "José Núñez", "Licuadora", "2026-12-01", "Oster", "No enciende",
                                "Cambio de fusible", "REPARADO", "text:12,50"}}));
    // A save lists the new order, leaves no row chosen and empties the form, so the update below
    // has to choose the row again.
    EXPECT_EQ(modelo->rowCount(), 1);
    EXPECT_FALSE(escritorio->fila_elegida());
    EXPECT_EQ(nombre_entry->text(), QString());

    elegir_fila(0);
    // With a point the amount is a number: the same column now holds the real 12.5, while the
    // total shows it with two decimals.
    monto_entry->setText(QStringLiteral("12.50"));
    estado_combobox->setCurrentIndex(3);
    boton_guardar->click();
    EXPECT_EQ(guardados()[0][7], "ENTREGADO");
    EXPECT_EQ(guardados()[0][8], "real:12.5");
    EXPECT_EQ(total_entry->text(), QStringLiteral("12.50"));

    elegir_fila(0);
    guion.responder(true);
    boton_eliminar->click();
    EXPECT_TRUE(guardados().empty());
    EXPECT_EQ(modelo->rowCount(), 0);
    EXPECT_EQ(total_entry->text(), QStringLiteral("0.00"));

    const Mostrado monto{
        Tipo::eleccion, "Monto a Pagar",
        "El monto «12,50» no es un número tal como está escrito: guardado así queda como texto "
        "y el total lo suma como 12. ¿Guardar 12.50?"};
    // Three clicks give five boxes in this order: the amount's choice and the insertion, then the
    // update, then the question and the deletion.
    EXPECT_EQ(guion.mostrados(), (std::vector{monto, insertado, actualizado, pregunta, eliminado}));
}

TEST_F(Acciones, SuccessIsReportedOnlyOnceTheOrderIsStoredAndTheFileFree)
{
    std::vector<std::size_t> guardados_al_avisar;
    // Runs while a box is being shown, which is what lets the test look at the file at that moment
    // and not after the click returns.
    guion.al_mostrar([&](const Mostrado&) {
        guardados_al_avisar.push_back(guardados().size());
        // Another program can write while the box waits: no transaction holds the file.
        SQLite::Database otro("midata.db", SQLite::OPEN_READWRITE);
        // With no waiting time, a lock still held makes BEGIN IMMEDIATE throw at once instead of
        // passing after a delay.
        otro.exec("PRAGMA busy_timeout = 0");
        otro.exec("BEGIN IMMEDIATE; COMMIT");
    });
    llenar("Ana", "Radio", "Sony");
    boton_guardar->click();
    elegir_fila(0);
    llenar("Ana María", "Radio", "Sony");
    boton_guardar->click();
    EXPECT_EQ(guion.mostrados(), (std::vector{insertado, actualizado}));
    // One row at both boxes: the insertion was already in the file when announced, and the update
    // added no second row.
    EXPECT_EQ(guardados_al_avisar, (std::vector<std::size_t>{1, 1}));
    EXPECT_EQ(guardados()[0][1], "Ana María");
}

TEST_F(Acciones, AnAmountCopiedFromTheListSavesAsTheSameNumber)
{
    llenar("Ana", "Radio", "Sony", "0.30000000000000004");
    boton_guardar->click();
    elegir_fila(0);
    // Saved again untouched: the amount goes from number to form text and back. A form that
    // rounded to two decimals would store 0.3 here.
    boton_guardar->click();
    // 0.1 + 0.2 is not the double 0.3 but the one written 0.30000000000000004, so the comparison
    // must be exact.
    EXPECT_EQ(store::sqlite::Conexion("midata.db").consultar("SELECT * FROM registros")[0].monto,
              store::Valor(0.1 + 0.2));
}

TEST_F(Acciones, DeletingAsksAndTouchesOnlyTheFirstSelectedRow)
{
    for (const char* nombre : {"Ana", "Beto", "Carla"}) {
        llenar(nombre, "Radio", "Sony");
        boton_guardar->click();
    }
    guion.olvidar();

    // Carla's row is selected first and Beto's is added to it. The row acted on is the topmost
    // selected, 1, not the one selected earliest.
    elegir_fila(2);
    elegir_fila(1);
    guion.responder(false);
    boton_eliminar->click();
    EXPECT_EQ(guardados().size(), 3u);
    EXPECT_EQ(escritorio->fila_elegida(), 1) << "answering no leaves the selection";

    guion.responder(true);
    boton_eliminar->click();
    ASSERT_EQ(guardados().size(), 2u);
    EXPECT_EQ(guardados()[0][1], "Ana");
    EXPECT_EQ(guardados()[1][1], "Carla");
    EXPECT_FALSE(escritorio->fila_elegida());

    // The deletion left nothing chosen and no order in the form, so this click warns instead of
    // asking, and the file stays as it was.
    boton_eliminar->click();
    EXPECT_EQ(guardados().size(), 2u);
    EXPECT_EQ(guion.mostrados(), (std::vector{pregunta, pregunta, eliminado, sin_eleccion}));
}

TEST_F(Acciones, UpdatingTouchesOnlyTheFirstSelectedRow)
{
    for (const char* nombre : {"Ana", "Beto", "Carla"}) {
        llenar(nombre, "Radio", "Sony");
        boton_guardar->click();
    }
    elegir_fila(2);
    elegir_fila(1);
    // Filled after choosing, because choosing a row loads its order into the form and would
    // overwrite the typing.
    llenar("Bernardo", "Radio", "Sony");
    boton_guardar->click();
    const auto filas = guardados();
    // Ana and Carla are checked too: Carla's row was also selected, and must not receive the
    // form's values.
    EXPECT_EQ(filas[0][1], "Ana");
    EXPECT_EQ(filas[1][1], "Bernardo");
    EXPECT_EQ(filas[2][1], "Carla");
}

TEST_F(Acciones, SavingDuringASearchListsEveryOrderAgain)
{
    for (const char* nombre : {"Ana", "Beto"}) {
        llenar(nombre, "Radio", "Sony");
        boton_guardar->click();
    }
    // Answers the search's request for a name, so that the list shows Beto alone before the save.
    guion.responder(std::optional<QString>("Beto"));
    escritorio->buscar_cliente();
    ASSERT_EQ(modelo->rowCount(), 1);

    // The save before emptied the form: what is typed now is a new order, whatever the search lists.
    llenar("Carla", "Radio", "Sony");
    boton_guardar->click();
    // All three orders are listed, not just those matching "Beto": saving ends the search.
    EXPECT_EQ(modelo->rowCount(), 3);
    EXPECT_EQ(guardados().size(), 3u);
}

// Whatever the list showed before, the order just saved is in full sight in it afterwards.
TEST_F(Acciones, TheSavedOrderIsWhollyInSightInALongList)
{
    // Many more rows than the list can show at once, so that the saved order may well start out of
    // sight.
    for (int i = 0; i < 60; ++i)
        guardar_orden("Cliente " + std::to_string(i));
    struct Caso {
        const char* descripcion;
        std::optional<int> elegida; // the row updated; a new order otherwise
        int arriba;                 // the row at the top of the list before saving
    };
    const Caso casos[] = {
        {"a new order saved with the list at its top", std::nullopt, 0},
        {"a new order saved with the list in its middle", std::nullopt, 25},
        {"an order near the end updated with the list at its top", 50, 0},
        {"an order near the start updated with the list at its end", 3, 59},
        {"an order just below what is in sight updated", 20, 8},
    };
    for (const Caso& caso : casos) {
        // Cases share one desk and one file. Reading the list again and clearing the form drops
        // the order left by the case before, so that a new order is not saved over it.
        escritorio->cargar_registros();
        escritorio->limpiar_campos();
        tree->scrollTo(modelo->index(caso.arriba, 0), QAbstractItemView::PositionAtTop);
        QCoreApplication::processEvents();
        std::int64_t id = 0;
        if (caso.elegida) {
            // Taken before saving: the row's number may differ once the list is read again, but
            // the Id does not.
            id = modelo->id(*caso.elegida);
            elegir_fila(*caso.elegida);
            // Scrolled again after choosing, so that the save starts from the case's position
            // whatever the choice did to the list.
            tree->scrollTo(modelo->index(caso.arriba, 0), QAbstractItemView::PositionAtTop);
            QCoreApplication::processEvents();
            falla_entry->setText(QStringLiteral("Otra falla"));
        } else {
            llenar("Nueva", "Radio", "Sony");
        }
        boton_guardar->click();
        // `guardados` is in Id order and nothing is deleted in this test, so the last row is the
        // order just inserted.
        if (!caso.elegida)
            id = std::stoll(guardados().back()[0]);
        QCoreApplication::processEvents();
        const auto fila = modelo->fila_de_id(id);
        ASSERT_TRUE(fila) << caso.descripcion;
        const QRect celda = tree->visualRect(modelo->index(*fila, 0));
        // The whole cell must lie inside the viewport; a row cut by the top or bottom edge fails.
        EXPECT_TRUE(tree->viewport()->rect().contains(celda))
            << caso.descripcion << ": row " << *fila << " at " << celda.top() << ".." << celda.bottom()
            << " of " << tree->viewport()->height();
    }
}

// A search, "Ver Todos" or another desk's listing drops the row's choice, never the form's order: the
// clerk saves, deletes or prints the order the form shows, and no duplicate is made.
TEST_F(Acciones, TheOrderInTheFormIsTheOneSavedDeletedOrPrintedWhateverTheListShows)
{
    enum class Accion { guardar, eliminar, imprimir };
    struct Caso {
        const char* que;
        const char* buscado; // what "Buscar Cliente" asks for; nullptr for "Ver Todos"
        Accion accion;
        // {"Ana María", "Beto"} means order #1 was overwritten in place; a duplicate would appear
        // as a third name.
        std::vector<std::string> nombres; // stored afterwards, in Id order
        std::string archivo;              // the PDF written; empty for none
    };
    const Caso casos[] = {
        {"a search that hides the chosen order saves over it",
         "Beto",
         Accion::guardar,
         {"Ana María", "Beto"},
         ""},
        {"a search that still lists it saves over it", "Ana", Accion::guardar, {"Ana María", "Beto"}, ""},
        {"Ver Todos saves over it", nullptr, Accion::guardar, {"Ana María", "Beto"}, ""},
        {"a search that hides it deletes it after its question", "Beto", Accion::eliminar, {"Beto"}, ""},
        {"a search that hides it prints it", "Beto", Accion::imprimir, {"Ana", "Beto"}, "orden_1.pdf"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        // A desk and a folder per case, as the actions change or delete the very orders the next
        // case needs.
        empezar_con_ana_elegida();
        if (caso.buscado) {
            guion.responder(std::optional<QString>(caso.buscado));
            escritorio->buscar_cliente();
        } else {
            escritorio->buscar_todos();
        }
        // The starting point of each case: no row is chosen any more, yet the form still belongs
        // to order #1. Without the first half, the action could simply be following the selection.
        ASSERT_FALSE(escritorio->fila_elegida());
        EXPECT_EQ(escritorio->orden_del_formulario(), 1);
        EXPECT_TRUE(
            widget<QLabel>("orden_actual_label")->text().startsWith(QStringLiteral("Orden #1 · no elegida")));
        // Drops the boxes of the search, so that the checks below see only those of the action.
        guion.olvidar();
        switch (caso.accion) {
        case Accion::guardar:
            nombre_entry->setText(QStringLiteral("Ana María"));
            boton_guardar->click();
            EXPECT_EQ(guion.mostrados(), std::vector{actualizado});
            break;
        case Accion::eliminar:
            guion.responder(true);
            boton_eliminar->click();
            EXPECT_EQ(guion.mostrados(), (std::vector{pregunta, eliminado}));
            // With no row highlighted, the question itself has to say which order will go.
            EXPECT_EQ(guion.detalles().front(), QStringLiteral("Orden #1 · Ana · Licuadora"));
            break;
        case Accion::imprimir:
            boton_editar->click();
            EXPECT_TRUE(guion.mostrados().empty());
            break;
        }
        std::vector<std::string> nombres;
        for (const auto& fila : guardados())
            nombres.push_back(fila[1]);
        EXPECT_EQ(nombres, caso.nombres);
        if (!caso.archivo.empty()) {
            // The name carries the Id of the form's order. The path is relative, so the file is
            // looked for in the case's own folder.
            EXPECT_TRUE(std::filesystem::exists(caso.archivo));
        }
        cerrar();
    }
}

// Another program deleted the order the form shows: neither a save nor a delete claims success, the
// typing stays, and only the next "Guardar" stores it, as a new order that says so.
TEST_F(Acciones, AnOrderDeletedElsewhereIsSaidGoneAndTheTypingSavedAnewOnlyAfterwards)
{
    const Mostrado no_existe{Tipo::advertencia, "Advertencia", "El registro ya no existe."};
    struct Caso {
        const char* que;
        bool listar_de_nuevo; // whether the list was read afresh after the delete, dropping the row
        bool eliminar;        // "Eliminar" instead of "Guardar"
        // The boxes of the first click alone. A delete still asks its question first, and learns
        // that the order is gone only after the yes.
        std::vector<Mostrado> cajas;
    };
    const Caso casos[] = {
        {"a save over a row still listed", false, false, {no_existe}},
        {"a save over a row the list dropped", true, false, {no_existe}},
        {"a delete of a row still listed", false, true, {pregunta, no_existe}},
        {"a delete of a row the list dropped", true, true, {pregunta, no_existe}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        empezar_con_ana_elegida();
        // Deleted through another connection: the desk is not told, and still has order #1 in the
        // form.
        store::sqlite::Conexion("midata.db").escribir("DELETE FROM registros WHERE id = 1");
        if (caso.listar_de_nuevo)
            escritorio->buscar_todos();
        guion.olvidar();
        nombre_entry->setText(QStringLiteral("Ana María"));
        if (caso.eliminar) {
            guion.responder(true);
            boton_eliminar->click();
        } else {
            boton_guardar->click();
        }
        EXPECT_EQ(guion.mostrados(), caso.cajas);
        // Only Beto is left: the first click neither brought order #1 back nor inserted the typing
        // as a new order.
        ASSERT_EQ(guardados().size(), 1u);
        EXPECT_EQ(nombre_entry->text(), QStringLiteral("Ana María"));
        // From here on the form holds a new order, though it still remembers the number it came
        // from; that is why the next save inserts and can mention #1.
        EXPECT_EQ(widget<QLabel>("orden_actual_label")->text(),
                  QStringLiteral("Nueva orden · con los datos de la orden #1, que ya no existe"));

        guion.olvidar();
        boton_guardar->click();
        ASSERT_EQ(guion.mostrados().size(), 1u);
        // Ids 1 and 2 were already given out, so the new order is #3. The text is longer than
        // `insertado`, hence the comparison by hand.
        EXPECT_EQ(
            guion.mostrados().front().texto,
            QStringLiteral("Registro insertado correctamente\n\nLa orden #1 ya no existía: se guardó como "
                           "la orden nueva #3."));
        EXPECT_EQ(widget<QLabel>("mensaje_label")->text(),
                  QStringLiteral("Orden #3 guardada como nueva (la #1 ya no existía)"));
        ASSERT_EQ(guardados().size(), 2u);
        EXPECT_EQ(guardados()[1][1], "Ana María");
        cerrar();
    }
}

TEST_F(Acciones, UpdatingAnOrderDeletedMeanwhileKeepsTheTyping)
{
    llenar("Ana", "Radio", "Sony");
    boton_guardar->click();
    elegir_fila(0);
    // Empties the table while the row is still listed and chosen, so the save below goes out as an
    // update that finds no row.
    store::sqlite::Conexion("midata.db").escribir("DELETE FROM registros");
    guion.olvidar();

    llenar("Ana María", "Radio", "Sony", "99");
    boton_guardar->click();
    EXPECT_EQ(guion.mostrados(),
              (std::vector<Mostrado>{{Tipo::advertencia, "Advertencia", "El registro ya no existe."}}));
    EXPECT_TRUE(guardados().empty());
    // The list was read again after the failed update, so the vanished order is no longer offered.
    EXPECT_EQ(modelo->rowCount(), 0);
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Ana María"));
    EXPECT_EQ(monto_entry->text(), QStringLiteral("99"));

    // The second click inserts: the first one detached the form from the deleted order and kept
    // what was typed.
    boton_guardar->click();
    ASSERT_EQ(guardados().size(), 1u);
    EXPECT_EQ(guardados()[0][1], "Ana María");
}

TEST_F(Acciones, AFailedSaveShowsNoBoxAndKeepsTheForm)
{
    llenar("Ana", "Radio", "Sony");
    // Another program holds the file's write lock for longer than the action waits.
    SQLite::Database otro("midata.db", SQLite::OPEN_READWRITE);
    otro.exec("PRAGMA busy_timeout = 0");
    otro.exec("BEGIN EXCLUSIVE");
    // The failure is reported on standard error and not in a box, so the output is captured around
    // the click.
    testing::internal::CaptureStderr();
    boton_guardar->click();
    const std::string error = testing::internal::GetCapturedStderr();
    // Released before the checks, because `guardados` has to read the same file and the exclusive
    // lock could keep it out.
    otro.exec("ROLLBACK");

    EXPECT_TRUE(guion.mostrados().empty());
    // The report names the action that failed, by the text of its button.
    EXPECT_NE(error.find("Guardar"), std::string::npos) << error;
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Ana"));
    EXPECT_TRUE(guardados().empty());
}
