/*
 * Works the counter window as a clerk would, with keys, clicks and typed text, then checks what
 * the clerk sees and what the database file holds. Each test starts from the same three orders in
 * a window that is already active. Boxes are played by guion: an answer is queued before the
 * action that opens the box, and the boxes shown are read back afterwards, so guion is emptied
 * whenever a test is about to count them. The state line, the message line and the total are read
 * from their widgets, and stored values straight from midata.db.
 */
#include "escritorio_prueba.h"
#include "partes.h"
#include "visor_falso.h"

#include "desk/orden/montos.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QLabel>

#include <SQLiteCpp/Database.h>

#include <functional>
#include <limits>

namespace {

using dialogos::Mostrado;
using dialogos::Tipo;

// The tests count on the three orders having ids 1, 2 and 3 in the order Ana, Beto, Carla, so row
// 1 of the list is order #2.
class Mostrador : public EscritorioPrueba {
protected:
    // The orders are written before iniciar() so that the window finds them when it starts.
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        store::sqlite::crear_base_datos("midata.db", {});
        for (const char* nombre : {"Ana", "Beto", "Carla"})
            store::sqlite::Conexion("midata.db")
                .escribir(store::sql::insertar,
                          {std::string("2026-11-30"), std::string(nombre), std::string("Radio"),
                           std::string("Sony"), std::string(""), std::string(""), std::string("REVISADO"),
                           std::string("10")});
        iniciar();
        // Focus and shortcuts need an active window: until there is one,
        // QApplication::focusWidget() gives null and the key presses have nowhere to go. The
        // ASSERT keeps the test body from running in that case.
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        // Drops whatever boxes the start may have shown, so a test counts only its own.
        guion.olvidar();
    }

    // Gives the name of the focused widget, or of its nearest named ancestor, and an empty text
    // when nothing has the focus.
    QString enfocado() const
    {
        QWidget* foco = QApplication::focusWidget();
        // The date's editor and the status list's line edit stand for their fields.
        while (foco && foco->objectName().isEmpty())
            foco = foco->parentWidget();
        // The date's editor has a name of its own, so the climb above stops at it and never
        // reaches the field; it is translated here.
        if (foco && foco->objectName() == QLatin1String("fecha_texto"))
            return QStringLiteral("fecha_entry");
        return foco ? foco->objectName() : QString();
    }

    // A click on another row: the choice moves in one step.
    void cambiar_a_fila(int fila)
    {
        // Clearing and selecting in a single call avoids a moment with no row chosen, which two
        // calls would pass through. select() by itself leaves the current index where it was.
        tree->selectionModel()->select(modelo->index(fila, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    QString estado() const { return widget_de<QLabel>(*escritorio, "orden_actual_label")->text(); }
    QString mensaje() const { return widget_de<QLabel>(*escritorio, "mensaje_label")->text(); }

    // What the file holds for an order: "text:12,50", "real:12.5".
    static std::string guardado(const char* columna, std::int64_t id)
    {
        // A separate connection, read-only by default, sees what was really committed to the file
        // and not what the window has in memory.
        SQLite::Database base("midata.db");
        // The type goes in front because the text "12.5" and the real 12.5 would otherwise read
        // the same. The column name is pasted into the SQL, as a name cannot be bound like a
        // value.
        return base
            .execAndGet(std::string("SELECT typeof(") + columna + ") || ':' || " + columna +
                        " FROM registros WHERE id = " + std::to_string(id))
            .getString();
    }

    // Takes its folder from directorio, a member of the base class and therefore already built.
    // Being a member, it is in place before SetUp starts the window.
    VisorFalso visor{directorio.ruta() / "bin"};
};

} // namespace

// The round closes on the date: whatever else the window holds is reached by its own key.
TEST_F(Mostrador, TabWalksTheFormThenThePanelThenTheListThenTheSearches)
{
    // The stops in order after the date, 18 presses in all; the last entry is the date again,
    // which proves that the round closes.
    const QStringList cadena = {"nombre_entry",          "producto_entry",       "marca_entry",
                                "falla_entry",           "reparacion_entry",     "estado_combobox",
                                "monto_entry",           "boton_guardar",        "boton_nuevo",
                                "boton_editar",          "boton_eliminar",       "tree",
                                "buscar_cliente_button", "buscar_equipo_button", "buscar_estado_button",
                                "ver_todos_button",      "busqueda_entry",       "fecha_entry"};
    fecha_entry->setFocus();
    ASSERT_EQ(enfocado(), QStringLiteral("fecha_entry"));
    for (const QString& siguiente : cadena) {
        // Each Tab goes to whatever has the focus at that moment, so a stop in the wrong place
        // also shifts the ones after it.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(enfocado(), siguiente);
    }
    // The total is only for reading and must not be a stop.
    EXPECT_EQ(total_entry->focusPolicy(), Qt::NoFocus);

    // Tabbing into the list chooses nothing and leaves the form alone; Tab leaves it in one press.
    nombre_entry->setText(QStringLiteral("escrito"));
    // Goes into the list a second time, now with text in the form that choosing a row would
    // overwrite.
    boton_eliminar->setFocus();
    QTest::keyClick(boton_eliminar, Qt::Key_Tab);
    EXPECT_EQ(enfocado(), QStringLiteral("tree"));
    EXPECT_FALSE(escritorio->fila_elegida());
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("escrito"));
    QTest::keyClick(tree, Qt::Key_Tab);
    EXPECT_EQ(enfocado(), QStringLiteral("buscar_cliente_button"));
}

// With an empty form and no row chosen each shortcut can only produce its own warning, so the box
// shown tells which action the key reached and no order is changed.
TEST_F(Mostrador, ShortcutsReachTheirButtons)
{
    struct Caso {
        const char* que;
        const char* desde;
        int tecla;
        Qt::KeyboardModifiers modificadores;
        // The one box the action must show, compared whole: type, title and text.
        Mostrado caja;
    };
    const Caso casos[] = {
        {"Ctrl+S saves",
         "nombre_entry",
         Qt::Key_S,
         Qt::ControlModifier,
         {Tipo::advertencia, "Error", "Los campos Nombre, Producto y Marca son obligatorios"}},
        {"Ctrl+P prints",
         "nombre_entry",
         Qt::Key_P,
         Qt::ControlModifier,
         {Tipo::advertencia, "Advertencia", "No se ha seleccionado ningún elemento."}},
        {"Supr in the list deletes",
         "tree",
         Qt::Key_Delete,
         Qt::NoModifier,
         {Tipo::advertencia, "Advertencia", "Selecciona un registro para eliminar."}},
    };
    for (const Caso& caso : casos) {
        guion.olvidar();
        // Found by name, as the shortcut has to work from the widget that has the focus.
        QWidget* desde = widget<QWidget>(caso.desde);
        desde->setFocus();
        QTest::keyClick(desde, static_cast<Qt::Key>(caso.tecla), caso.modificadores);
        // Compares the full list, so a second box fails as much as a missing one.
        EXPECT_EQ(guion.mostrados(), std::vector{caso.caja}) << caso.que;
    }

    // Supr in a field is the field's own key.
    guion.olvidar();
    nombre_entry->setText(QStringLiteral("Ana"));
    nombre_entry->setFocus();
    // At the start of the text there is a letter for the key to delete: "Ana" becomes "na".
    nombre_entry->setCursorPosition(0);
    QTest::keyClick(nombre_entry, Qt::Key_Delete);
    EXPECT_TRUE(guion.mostrados().empty());
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("na"));

    QTest::keyClick(nombre_entry, Qt::Key_N, Qt::ControlModifier);
    EXPECT_EQ(nombre_entry->text(), QString()) << "Ctrl+N empties the form";

    // The tooltips are where a clerk learns the keys, so each button has to name its own.
    for (auto* boton : {boton_guardar, boton_nuevo, boton_editar, boton_eliminar})
        EXPECT_TRUE(boton->toolTip().contains(QStringLiteral("Ctrl+")) ||
                    boton->toolTip().contains(QStringLiteral("Supr")))
            << boton->objectName().toStdString();
}

// Product and brand are both empty here; the focus has to land on the product, the first of the
// two.
TEST_F(Mostrador, AfterTheRequiredFieldWarningTheFocusIsOnTheFirstEmptyOne)
{
    nombre_entry->setText(QStringLiteral("Ana"));
    QTest::keyClick(nombre_entry, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(enfocado(), QStringLiteral("producto_entry"));
}

// The keys after the opening one go to the focused widget and not to the calendar by name, so the
// test fails if the calendar opens without taking the focus.
TEST_F(Mostrador, TheCalendarTakesTheKeysAsSoonAsItOpens)
{
    struct Caso {
        const char* que;
        Qt::Key abre;
        Qt::KeyboardModifiers con;
        Qt::Key mueve;
        QDate elegida;
    };
    // The date the cases start from; the expected days are counted from it.
    const QDate hoy = fecha_actual;
    const Caso casos[] = {
        {"F4 then Down picks a week later", Qt::Key_F4, Qt::NoModifier, Qt::Key_Down, hoy.addDays(7)},
        {"Alt+Down then Right picks the next day", Qt::Key_Down, Qt::AltModifier, Qt::Key_Right,
         hoy.addDays(1)},
        {"F4 then Up picks a week earlier", Qt::Key_F4, Qt::NoModifier, Qt::Key_Up, hoy.addDays(-7)},
    };
    for (const Caso& caso : casos) {
        // The case before left another date in the field, so each one starts again from hoy.
        fecha_entry->setDate(hoy);
        fecha_entry->setFocus();
        // The focus is in the editor inside the date field, which is where a clerk's key would
        // arrive.
        QTest::keyClick(QApplication::focusWidget(), caso.abre, caso.con);
        ASSERT_TRUE(fecha_entry->calendario()->isVisible()) << caso.que;
        // Down moves one row in the calendar, seven days; Right moves one day.
        QTest::keyClick(QApplication::focusWidget(), caso.mueve);
        // Return both picks the day and closes the calendar.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        EXPECT_FALSE(fecha_entry->calendario()->isVisible()) << caso.que;
        EXPECT_EQ(fecha_entry->text(), caso.elegida.toString("yyyy-MM-dd")) << caso.que;
    }
}

TEST_F(Mostrador, ALetterOnTheFocusedStatusListJumpsToTheNextStatusWithIt)
{
    struct Caso {
        const char* que;
        Qt::Key tecla;
        Qt::KeyboardModifiers con;
        const char* queda;
    };
    // The cases form one sequence, each starting from the status the one before left, so their
    // order matters: the second R reaches REPARADO only because the first stopped at REVISADO.
    const Caso casos[] = {
        {"R goes to the first status with R", Qt::Key_R, Qt::NoModifier, "REVISADO"},
        {"R again to the next one", Qt::Key_R, Qt::NoModifier, "REPARADO"},
        {"E to the one with E", Qt::Key_E, Qt::NoModifier, "ENTREGADO"},
        {"R from the last R round to the first", Qt::Key_R, Qt::NoModifier, "REVISADO"},
        {"s for SIN REPARACION, whatever the case", Qt::Key_S, Qt::NoModifier, "SIN REPARACION"},
        {"a letter no status has changes nothing", Qt::Key_X, Qt::NoModifier, "SIN REPARACION"},
        {"P for POR REVISAR", Qt::Key_P, Qt::NoModifier, "POR REVISAR"},
        {"Ctrl+R is no letter for the list", Qt::Key_R, Qt::ControlModifier, "POR REVISAR"},
    };
    // Reached as the user reaches it: by Tab from the repair field.
    reparacion_entry->setFocus();
    // Also makes sure that Tab gives the list itself the focus, without a click to open it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(enfocado(), QStringLiteral("estado_combobox"));
    for (const Caso& caso : casos) {
        QTest::keyClick(QApplication::focusWidget(), caso.tecla, caso.con);
        EXPECT_EQ(estado_combobox->currentText(), QString::fromLatin1(caso.queda)) << caso.que;
    }
}

// The state line always says what "Guardar" will do.
TEST_F(Mostrador, TheStateLineFollowsChoosingEditingSearchingAndSaving)
{
    EXPECT_EQ(estado(), QStringLiteral("Nueva orden"));
    // Row 1 holds order #2, as the ids start at 1 and the rows at 0.
    elegir_fila(1);
    EXPECT_EQ(estado(), QStringLiteral("Orden #2"));
    nombre_entry->setText(QStringLiteral("Beto Ruiz"));
    EXPECT_EQ(estado(), QStringLiteral("Orden #2 · cambios sin guardar"));
    // Typing the stored name back clears the mark: the line compares the form with the order and
    // does not just remember that something was typed.
    nombre_entry->setText(QStringLiteral("Beto"));
    EXPECT_EQ(estado(), QStringLiteral("Orden #2"));

    // Queued first, because the search asks for the name and waits for the answer within the call
    // below.
    guion.responder(std::optional<QString>("Ana"));
    escritorio->buscar_cliente();
    // The search leaves only Ana in the list, so order #2 is still in the form but no longer
    // chosen in the list.
    EXPECT_EQ(estado(), QStringLiteral("Orden #2 · no elegida en la lista"));
    // Must update order #2 all the same and not create a new one; the row count of 3 below checks
    // that, and that the list is whole again.
    boton_guardar->click();
    EXPECT_EQ(estado(), QStringLiteral("Nueva orden · Ctrl+P imprime la orden #2"));
    EXPECT_EQ(mensaje(), QStringLiteral("Orden #2 actualizada"));
    EXPECT_EQ(modelo->rowCount(), 3) << "no order was made anew";

    elegir_fila(0);
    boton_guardar->click();
    EXPECT_EQ(mensaje(), QStringLiteral("Orden #1 actualizada"));
    elegir_fila(0);
    // Says yes to the question the delete button is about to ask.
    guion.responder(true);
    boton_eliminar->click();
    EXPECT_EQ(mensaje(), QStringLiteral("Orden #1 eliminada · Ctrl+Z la recupera"));
    // With order #1 gone the first row is order #2, hence the orden_2.pdf below.
    elegir_fila(0);
    // Whatever its name suggests, this is the button that makes the PDF.
    boton_editar->click();
    EXPECT_EQ(mensaje(), QStringLiteral("PDF generado: orden_2.pdf"));
}

TEST_F(Mostrador, ChoosingAnotherRowSaysWhatItDroppedAndCtrlZBringsItBack)
{
    elegir_fila(0);
    nombre_entry->setText(QStringLiteral("Ana María"));
    monto_entry->setText(QStringLiteral("99"));
    // Ctrl+Z is sent to the list throughout this test because a focused text field keeps that key
    // for undoing its own typing.
    tree->setFocus();
    cambiar_a_fila(2);
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Carla"));
    EXPECT_EQ(mensaje(),
              QStringLiteral("Se descartaron los cambios sin guardar de la orden #1; Ctrl+Z los recupera."));

    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    // Both halves come back, the chosen row and the unsaved text, and the state line again shows
    // the changes as not saved.
    EXPECT_EQ(escritorio->fila_elegida(), 0);
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Ana María"));
    EXPECT_EQ(monto_entry->text(), QStringLiteral("99"));
    EXPECT_EQ(estado(), QStringLiteral("Orden #1 · cambios sin guardar"));

    // Typing for a new order, then choosing a row: brought back with nothing chosen.
    boton_nuevo->click();
    nombre_entry->setText(QStringLiteral("Dora"));
    cambiar_a_fila(1);
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_FALSE(escritorio->fila_elegida());
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Dora"));
    EXPECT_EQ(estado(), QStringLiteral("Nueva orden"));

    // Only until the next action.
    elegir_fila(1);
    // Making the PDF is that next action: afterwards Ctrl+Z has nothing to bring back, and the
    // form stays on Beto.
    boton_editar->click();
    QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Beto"));
}

// Takes each amount through its whole life: the warning while typing, the question at saving, the
// value and type in the file, the message afterwards and the growth of the total.
TEST_F(Mostrador, AmountsAreStoredAsChosenAndTheWarningSaysWhatTheTotalAdds)
{
    struct Caso {
        const char* que;
        const char* escrito;
        QString aviso;        // while typed; empty for none
        QString eleccion;     // the clerk's answer to "Monto a Pagar" at Guardar; empty when it is not asked
        std::string guardado; // empty when nothing is stored
        QString aviso_guardada; // said after the save, beside "Orden #N guardada"; empty for nothing
        double sumado;          // what the total grows by once it is saved
    };
    // A dot before exactly three digits can mean thousands, so "15.000" is asked about while
    // "15.00" and "0.500" are not. For a text that is no number the question comes only when a
    // number can be offered, as with "12,50"; "doce" is saved as text with just the message.
    const Caso casos[] = {
        {"a plain number counts as it reads", "150", "", "", "real:150.0", "", 150},
        {"decimals after a dot count as they read", "12.50", "", "", "real:12.5", "", 12.5},
        {"two decimals after a dot are no thousands", "15.00", "", "", "real:15.0", "", 15},
        {"a leading zero is no thousands", "0.500", "", "", "real:0.5", "", 0.5},
        {"an empty amount is a price not known yet", "", "", "", "text:", "", 0},
        {"a dot before three digits is asked about, and fifteen thousand chosen", "15.000",
         "¿Quince mil? Escriba 15000; se guardará como 15 y el total lo suma como 15.", "Guardar 15000",
         "real:15000.0", "", 15000},
        {"one and a half chosen over one thousand five hundred", "1.500",
         "¿Mil quinientos? Escriba 1500; se guardará como 1.5 y el total lo suma como 1.5.", "Guardar 1.5",
         "real:1.5", "", 1.5},
        {"twenty-one thousand shortens its one", "21.000",
         "¿Veintiún mil? Escriba 21000; se guardará como 21 y el total lo suma como 21.", "Guardar 21000",
         "real:21000.0", "", 21000},
        {"Corregir stores nothing and goes back to the amount", "250.750",
         "¿Doscientos cincuenta mil setecientos cincuenta? Escriba 250750; se guardará como 250.75 y el "
         "total lo suma como 250.75.",
         "Corregir", "", "", 0},
        {"a decimal comma is asked about and the number chosen", "12,50",
         "El monto «12,50» no es un número: se guardará como texto y el total lo suma como 12. Escriba 12.50",
         "Guardar 12.50", "real:12.5", "", 12.5},
        {"grouping dots and a decimal comma kept as text when the clerk says so", "1.250,00",
         "El monto «1.250,00» no es un número: se guardará como texto y el total lo suma como 1.25. Escriba "
         "1250.00",
         "Guardar el texto «1.250,00»", "text:1.250,00",
         "El monto «1.250,00» no es un número: se guardó como texto y el total lo suma como 1.25. Escriba "
         "1250.00",
         1.25},
        {"full-width digits are asked about", "１５０",
         "El monto «１５０» no es un número: se guardará como texto y el total lo suma como 0. Escriba 150",
         "Guardar 150", "real:150.0", "", 150},
        {"words are no number and nothing is asked", "doce",
         "El monto «doce» no es un número: se guardará como texto y el total lo suma como 0. Escriba solo "
         "cifras, con un punto para los decimales (como 12.50)",
         "", "text:doce",
         "El monto «doce» no es un número: se guardó como texto y el total lo suma como 0. Escriba solo "
         "cifras, con un punto para los decimales (como 12.50)",
         0},
        {"a long text is quoted by its start", "cuarenta y cinco pesos con cincuenta centavos",
         "El monto «cuarenta y cinco pesos con cincuenta cen…» no es un número: se guardará como texto y el "
         "total lo suma como 0. Escriba solo cifras, con un punto para los decimales (como 12.50)",
         "", "text:cuarenta y cinco pesos con cincuenta centavos",
         "El monto «cuarenta y cinco pesos con cincuenta cen…» no es un número: se guardó como texto y el "
         "total lo suma como 0. Escriba solo cifras, con un punto para los decimales (como 12.50)",
         0},
        {"a number past the largest one makes the total infinite", "1e309",
         "El monto «1e309» es demasiado grande: se guardará como infinito y el total lo suma como infinito. "
         "Escriba solo cifras, con un punto para los decimales (como 12.50)",
         "", "real:Inf",
         "El monto «1e309» es demasiado grande: se guardó como infinito y el total lo suma como infinito. "
         "Escriba solo cifras, con un punto para los decimales (como 12.50)",
         std::numeric_limits<double>::infinity()},
    };
    // The three orders from SetUp have ids 1 to 3, so the first one saved here is 4.
    std::int64_t id = 3;
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        // The orders pile up in one database, so each case checks how much the total grows. The
        // infinite amount has to stay last: after it the difference would be infinity minus
        // infinity, a NaN equal to nothing.
        const double antes = total_entry->text().toDouble();
        boton_nuevo->click();
        // The required fields are filled so that only the amount can hold up the save.
        nombre_entry->setText(QStringLiteral("Zoe"));
        producto_entry->setText(QStringLiteral("Radio"));
        marca_entry->setText(QStringLiteral("Sony"));
        monto_entry->setText(QString::fromUtf8(caso.escrito));
        EXPECT_EQ(mensaje(), caso.aviso);
        EXPECT_EQ(monto_entry->property("invalido").toBool(), !caso.aviso.isEmpty());
        EXPECT_EQ(monto_entry->toolTip(), caso.aviso) << "a warning the line may cut is whole on hover";
        guion.olvidar();
        // An answer is queued only where a question is expected.
        if (!caso.eleccion.isEmpty())
            guion.elegir(caso.eleccion);
        boton_guardar->click();
        // The question, when there is one, comes before the success box, so looking at the first
        // box is enough.
        const bool preguntado =
            !guion.mostrados().empty() && guion.mostrados().front().titulo == "Monto a Pagar";
        EXPECT_EQ(preguntado, !caso.eleccion.isEmpty());
        // The clerk chose to correct: the question is the only box, the typed text is still in the
        // field with the focus on it, and the total has not moved.
        if (caso.guardado.empty()) {
            EXPECT_EQ(guion.mostrados().size(), 1u) << "no success box";
            EXPECT_EQ(mensaje(),
                      QStringLiteral("No se guardó la orden: corrija el monto y vuelva a guardar."));
            EXPECT_EQ(monto_entry->text(), QString::fromUtf8(caso.escrito));
            EXPECT_TRUE(monto_entry->hasFocus());
            EXPECT_EQ(total_entry->text().toDouble(), antes);
            // Nothing was stored, so id must not advance, or every later case would look for the
            // wrong order.
            continue;
        }
        ++id;
        EXPECT_EQ(guardado("monto", id), caso.guardado);
        const QString hecho = QStringLiteral("Orden #%1 guardada").arg(id);
        EXPECT_EQ(mensaje(),
                  caso.aviso_guardada.isEmpty() ? hecho : hecho + QStringLiteral(". ") + caso.aviso_guardada);
        // Exact equality holds because all the finite amounts added are multiples of 0.25, which
        // doubles add without rounding.
        EXPECT_EQ(total_entry->text().toDouble() - antes, caso.sumado);
        // Typed again and emptied, the field takes its own warning off the line, and only that.
        monto_entry->setText(QString::fromUtf8(caso.escrito));
        // Where the amount had no warning the line still says the order was saved; where it had
        // one, typing put the warning on the line and emptying the field leaves it blank.
        monto_entry->clear();
        EXPECT_EQ(mensaje(), caso.aviso.isEmpty() ? hecho : QString());
    }
}

// The question names both readings and Return takes the local one.
TEST_F(Mostrador, AnAmountThatReadsTwoWaysIsAskedOnceWithBothReadings)
{
    // The second text has a single sensible reading as a number, so its question sets that number
    // against keeping the text.
    struct Caso {
        const char* escrito;
        QString texto;
    };
    const Caso casos[] = {
        {"15.000", "El monto «15.000» puede leerse como quince mil (15000) o como 15, según se lea el punto. "
                   "¿Cuál se guarda?"},
        {"8500,50",
         "El monto «8500,50» no es un número tal como está escrito: guardado así queda como texto y "
         "el total lo suma como 8500. ¿Guardar 8500.50?"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.escrito);
        boton_nuevo->click();
        nombre_entry->setText(QStringLiteral("Zoe"));
        producto_entry->setText(QStringLiteral("Radio"));
        marca_entry->setText(QStringLiteral("Sony"));
        monto_entry->setText(QString::fromUtf8(caso.escrito));
        guion.olvidar();
        // Whatever is not the local reading: the text stays as typed.
        guion.elegir(QString::fromUtf8(caso.escrito) == "15.000"
                         ? QStringLiteral("Guardar 15")
                         : QStringLiteral("Guardar el texto «8500,50»"));
        // Leads to two boxes, the question about the amount and then the success one.
        boton_guardar->click();
        ASSERT_EQ(guion.mostrados().size(), 2u);
        EXPECT_EQ(guion.mostrados()[0].texto, caso.texto);
        EXPECT_EQ(guion.mostrados()[1].titulo, QStringLiteral("Éxito"));

        // Saved again with the amount left as stored, it is not asked about again.
        elegir_fila(modelo->rowCount() - 1);
        // Changes another field so that there is something to save while the amount stays
        // untouched.
        falla_entry->setText(QStringLiteral("Otra falla"));
        guion.olvidar();
        boton_guardar->click();
        // Only the success box this time. For "8500,50" the form holds a text that would be asked
        // about if newly typed, so it is the match with the stored amount that spares the
        // question.
        ASSERT_EQ(guion.mostrados().size(), 1u);
        EXPECT_EQ(guion.mostrados()[0].titulo, QStringLiteral("Éxito"));
    }
}

TEST_F(Mostrador, AThousandsAmountIsNamedInWords)
{
    // Picks the numbers where Spanish is irregular: 1000 is "mil" without "uno", 21 shortens to
    // "veintiún" before "mil", and 100 is "cien" alone but "ciento" in 101. The last two rows mark
    // the limit: 999999999999 is still in words, one more is written in digits with dots.
    const std::pair<std::int64_t, const char*> casos[] = {
        {1000, "mil"},
        {1001, "mil uno"},
        {15000, "quince mil"},
        {21000, "veintiún mil"},
        {100000, "cien mil"},
        {101500, "ciento un mil quinientos"},
        {999999, "novecientos noventa y nueve mil novecientos noventa y nueve"},
        {1000000, "un millón"},
        {21000000, "veintiún millones"},
        {1001000000, "mil un millones"},
        {999999999999, "novecientos noventa y nueve mil novecientos noventa y nueve millones novecientos "
                       "noventa y nueve mil novecientos noventa y nueve"},
        {1000000000000, "1.000.000.000.000"},
    };
    for (const auto& [numero, palabras] : casos)
        EXPECT_EQ(escribir_en_palabras(numero), QString::fromUtf8(palabras)) << numero;
}

TEST_F(Mostrador, ADateMustBeARealOneUnlessItIsTheStoredTextLeftAlone)
{
    // The only box a refused date may show.
    const Mostrado aviso{Tipo::advertencia, "Error", "Fecha Recibido: escriba una fecha como 2026-02-28"};
    struct Caso {
        const char* fecha;
        bool guarda;
    };
    // 2024-02-29 is real because 2024 is a leap year, and an empty date is allowed. 2026-02-31 has
    // the right shape but no such day, 2026-2-28 lacks a zero, and a leading blank is enough for a
    // refusal.
    const Caso casos[] = {
        {"2026-02-28", true}, {"", true},      {"2024-02-29", true}, {"2026-02-31", false},
        {"31/02/26", false},  {"ayer", false}, {"2026-2-28", false}, {" 2026-02-28", false}};
    for (const Caso& caso : casos) {
        // A refused case leaves its text in the form, so each case begins with a new order.
        boton_nuevo->click();
        guion.olvidar();
        nombre_entry->setText(QStringLiteral("Zoe"));
        producto_entry->setText(QStringLiteral("Radio"));
        marca_entry->setText(QStringLiteral("Sony"));
        fecha_entry->setText(QString::fromUtf8(caso.fecha));
        boton_guardar->click();
        if (caso.guarda) {
            // The single box is the one for the successful save.
            EXPECT_EQ(guion.mostrados().size(), 1u) << caso.fecha;
        } else {
            EXPECT_EQ(guion.mostrados(), std::vector{aviso}) << caso.fecha;
            // After a refusal the clerk is put back on the date to correct it.
            EXPECT_EQ(enfocado(), QStringLiteral("fecha_entry")) << caso.fecha;
        }
    }

    // A stored odd date, chosen and saved untouched, goes back as it was.
    store::sqlite::Conexion("midata.db").escribir("UPDATE registros SET fecha = '30/11/2026' WHERE id = 1");
    // The update above went past the window, which has to load the orders again to show it.
    escritorio->cargar_registros();
    guion.olvidar();
    elegir_fila(0);
    boton_guardar->click();
    EXPECT_EQ(guion.mostrados().size(), 1u);
    // Neither refused nor rewritten in the usual form: the stored text passes because it was not
    // touched.
    EXPECT_EQ(guardado("fecha", 1), "text:30/11/2026");
}

TEST_F(Mostrador, AChosenRowShowsEveryFieldFromItsStart)
{
    // Longer than the field can show. Setting a field's text leaves its cursor at the end, so
    // without a move back to 0 only the tail would be visible.
    store::sqlite::Conexion("midata.db")
        .escribir("UPDATE registros SET falla = '" + std::string(300, 'f') + "' WHERE id = 1");
    escritorio->cargar_registros();
    elegir_fila(0);
    EXPECT_EQ(falla_entry->cursorPosition(), 0);
    EXPECT_EQ(nombre_entry->cursorPosition(), 0);
    EXPECT_EQ(widget<QLabel>("orden_actual_label")->text(), QStringLiteral("Orden #1"));
    // Each label is tied to its field, for a screen reader.
    for (QLabel* etiqueta : widget_de<QFrame>(*escritorio, "frame_campos_izquierda")->findChildren<QLabel*>())
        EXPECT_NE(etiqueta->buddy(), nullptr) << etiqueta->text().toStdString();
    // A screen reader speaks this name when the focus enters the field.
    EXPECT_EQ(nombre_entry->accessibleName(), QStringLiteral("Nombre Cliente"));
    EXPECT_FALSE(tree->accessibleName().isEmpty());
}

// Whatever rows are chosen together, the order the form shows is the one every action concerns.
TEST_F(Mostrador, WithSeveralRowsChosenTheFormAndTheActionsFollowTheCurrentRow)
{
    struct Caso {
        const char* que;
        // Runs only once the case has its own new window.
        std::function<void()> elegir;
        QString mostrado;     // the client the form shows
        std::int64_t borrada; // the order Supr deletes
    };
    // Reads tree and modelo when called and not when written, because every case starts the window
    // again and the old widgets are gone by then.
    const auto clic = [this](int fila, Qt::KeyboardModifiers con = Qt::NoModifier) {
        // The rectangle is in the viewport's coordinates, so the click has to go to the viewport
        // and not to the tree itself.
        const QRect celda = tree->visualRect(modelo->index(fila, 1));
        QTest::mouseClick(tree->viewport(), Qt::LeftButton, con, celda.center());
    };
    const Caso casos[] = {
        {"Ctrl+A after a click keeps the clicked row",
         [&] {
             // The click makes row 1 the current one; choosing all the rows afterwards does not
             // move it.
             clic(1);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_A, Qt::ControlModifier);
         },
         "Beto", 2},
        {"a ctrl-click adds its row and makes it the one",
         [&] {
             clic(0);
             clic(2, Qt::ControlModifier);
         },
         "Carla", 3},
        {"Shift+Up from the last row reaches up and moves the choice with it",
         [&] {
             // Starts on Carla in row 2; Shift+Up adds row 1 to the choice and makes it the
             // current one, so the form moves to Beto.
             clic(2);
             QTest::keyClick(QApplication::focusWidget(), Qt::Key_Up, Qt::ShiftModifier);
         },
         "Beto", 2},
        {"a ctrl-click taking a row off leaves the topmost of the others",
         [&] {
             // The second ctrl-click takes row 2 off again. The row last clicked is then no longer
             // chosen, so the form has to fall back on row 1, which still is.
             clic(1);
             clic(2, Qt::ControlModifier);
             clic(2, Qt::ControlModifier);
         },
         "Beto", 2},
    };
    for (const Caso& caso : casos) {
        // Every case deletes an order, so each gets a new file and a new window. The window is
        // closed before its database is removed.
        cerrar();
        std::filesystem::remove("midata.db");
        // Saved again in the same order into an empty database, they get the ids 1 to 3 that the
        // cases expect.
        for (const char* nombre : {"Ana", "Beto", "Carla"})
            guardar_orden(nombre);
        iniciar();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        caso.elegir();
        EXPECT_EQ(nombre_entry->text(), caso.mostrado) << caso.que;
        EXPECT_EQ(estado(), QStringLiteral("Orden #%1").arg(caso.borrada)) << caso.que;

        // Agrees in advance to the deletion.
        guion.responder(true);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Delete);
        // Lives only until the end of the round, so it no longer holds the file when the next case
        // removes it.
        SQLite::Database base("midata.db");
        // Lists the ids left, in order. Exactly one may be missing however many rows were chosen:
        // after Ctrl+A on all three, deleting order 2 leaves "1,3".
        EXPECT_EQ(base.execAndGet("SELECT group_concat(id) FROM (SELECT id FROM registros ORDER BY id)")
                      .getString(),
                  std::string(caso.borrada == 2 ? "1,3" : "1,2"))
            << caso.que;
    }
}
