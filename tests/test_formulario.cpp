/*
 * Checks what the order form shows at the start and after choosing, reloading, searching and
 * clearing, and that saving an untouched form gives back the stored text. The fixture writes three
 * orders straight into midata.db and only then starts the window, so the list loads them as rows 0
 * to 2. The tests compare through textos_formulario(), whose order is date, client, product,
 * brand, fault, repair, status and amount; index 0 is therefore the date and 6 the status.
 */
#include "escritorio_prueba.h"

#include "desk/lista/modelo_registros.h"
#include "desk/orden/campo_fecha.h"
#include "desk/orden/formulario.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <SQLiteCpp/Database.h>

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

namespace {

// Inserts past the form, with a connection of its own, so any text can be stored as it is. Takes
// the eight values in the order of the insert statement.
void guardar(std::vector<std::string> valores)
{
    store::Parametros parametros(valores.begin(), valores.end());
    store::sqlite::Conexion("midata.db").escribir(store::sql::insertar, parametros);
}

class Formulario : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // The table has to exist before guardar() can insert into it.
        store::sqlite::crear_base_datos("midata.db", {});
        // fecha, nombre, producto, marca, falla, reparacion, estado, monto
        guardar({"2026-11-30", "José Núñez", "Licuadora", "Oster 450", "No enciende", "Cambio de fusible",
                 "REPARADO", "150"});
        // Row 1 has what a form could be tempted to tidy: no date, blanks around the name, a
        // status outside the list and a decimal comma.
        guardar({"", " Ana ", "Radio", "Sony", "", "", "EN ESPERA DE PIEZA", "12,50"});
        guardar({"30/11/2026", "Beto", "Laptop", "HP", "Pantalla", "", "REVISADO", "0.1"});
        iniciar();
    }
};

} // namespace

TEST_F(Formulario, StartsWithItsDefaults)
{
    EXPECT_EQ(textos_formulario(),
              QStringList({fecha_actual.toString("yyyy-MM-dd"), "", "", "", "", "", "POR REVISAR", ""}));
    EXPECT_EQ(estado_combobox->count(), 5);
    // Index 4 is the last of the five choices.
    EXPECT_EQ(estado_combobox->itemText(4), QStringLiteral("SIN REPARACION"));
    for (const char* nombre :
         {"nombre_entry", "producto_entry", "marca_entry", "falla_entry", "reparacion_entry", "monto_entry"})
        EXPECT_EQ(widget<QLineEdit>(nombre)->width(), 200) << nombre;
}

TEST_F(Formulario, ChoosingARowFillsTheFormByColumnUnchanged)
{
    struct Caso {
        int fila;
        QStringList valores; // in the order the form is read for saving
    };
    const Caso casos[] = {
        {0,
         {"2026-11-30", "José Núñez", "Licuadora", "Oster 450", "No enciende", "Cambio de fusible",
          "REPARADO", "150"}},
        // an empty date stays empty; a status outside the choices shows as it is; blanks are kept
        {1, {"", " Ana ", "Radio", "Sony", "", "", "EN ESPERA DE PIEZA", "12,50"}},
        // a date text that is not in the pattern is kept as stored, so saving it loses nothing
        {2, {"30/11/2026", "Beto", "Laptop", "HP", "Pantalla", "", "REVISADO", "0.1"}},
    };
    for (const auto& caso : casos) {
        // Each case starts with nothing selected, so that its row is a new choice.
        tree->selectionModel()->clearSelection();
        elegir_fila(caso.fila);
        EXPECT_EQ(textos_formulario(), caso.valores) << "row " << caso.fila;
    }
}

TEST_F(Formulario, AReloadKeepsTheTextsAndSelectsNothing)
{
    elegir_fila(0);
    // Taken before the reload, as the texts to compare with afterwards.
    const QStringList elegidos = textos_formulario();
    escritorio->cargar_registros();
    EXPECT_FALSE(escritorio->fila_elegida());
    EXPECT_EQ(textos_formulario(), elegidos);

    // The search leaves Beto's order in the list while the form still holds the texts of José's,
    // chosen from row 0.
    guion.responder(std::optional<QString>("Beto"));
    escritorio->buscar_cliente();
    EXPECT_EQ(textos_formulario(), elegidos);
}

TEST_F(Formulario, ClearingRestoresTheDefaultsTheFocusAndNoSelection)
{
    // Chosen twice, so that clearing is also tried after a repeated choice.
    elegir_fila(1);
    elegir_fila(1);
    // Moves the focus off the client's field, so that finding it there at the end is the work of
    // limpiar_campos().
    monto_entry->setFocus();
    escritorio->limpiar_campos();
    EXPECT_EQ(textos_formulario(),
              QStringList({fecha_actual.toString("yyyy-MM-dd"), "", "", "", "", "", "POR REVISAR", ""}));
    EXPECT_FALSE(escritorio->fila_elegida());
    // A focus change may only take effect once events are handled, hence the wait of up to a
    // second.
    ASSERT_TRUE(QTest::qWaitFor([this] { return QApplication::focusWidget() == nombre_entry; }, 1000));
}

TEST_F(Formulario, StatusListOnlyOffersTheChoicesButShowsAnyText)
{
    // The box has a line edit so it can show a text that is not among its items, such as "EN
    // ESPERA DE PIEZA"; being read-only, it takes no typing.
    EXPECT_TRUE(estado_combobox->lineEdit()->isReadOnly());
    estado_combobox->lineEdit()->setFocus();
    QTest::keyClicks(estado_combobox->lineEdit(), "XYZ");
    EXPECT_EQ(estado_combobox->currentText(), QStringLiteral("POR REVISAR"));
    estado_combobox->setCurrentIndex(3);
    EXPECT_EQ(textos_formulario()[6], QStringLiteral("ENTREGADO"));
    EXPECT_EQ(estado_combobox->count(), 5);
}

TEST_F(Formulario, DateFieldTakesTheCalendarsPickAndKeepsTypedText)
{
    // With the field empty there is no date to open on, so the calendar starts at fecha_actual.
    fecha_entry->clear();
    fecha_entry->abrir_calendario();
    EXPECT_EQ(fecha_entry->calendario()->selectedDate(), fecha_actual);
    EXPECT_EQ(fecha_entry->calendario()->locale().language(), QLocale::Spanish);
    // Sends the signal a click on a day gives, with no need to find the day's cell on the screen.
    Q_EMIT fecha_entry->calendario()->clicked(QDate(2027, 2, 3));
    EXPECT_EQ(textos_formulario()[0], QStringLiteral("2027-02-03"));

    fecha_entry->abrir_calendario();
    EXPECT_EQ(fecha_entry->calendario()->selectedDate(), QDate(2027, 2, 3));
    // Closes the calendar opened just above, so that the typing below meets only the field.
    fecha_entry->calendario()->parentWidget()->hide();

    fecha_entry->editor()->clear();
    // Not a date at all, and still kept as typed.
    escribir(fecha_entry->editor(), QStringLiteral("mañana"));
    EXPECT_EQ(textos_formulario()[0], QStringLiteral("mañana"));
}

// Qt's line edits cut what they are given at 32,767 characters by default, and saving the form
// unchanged would then store the cut text.
TEST_F(Formulario, AStoredTextLongerThanALineEditsDefaultLimitIsSavedBackWhole)
{
    const std::string largo(40000, 'x');
    // Without the fixture's three orders, row numbers match the turns of the loop below.
    store::sqlite::Conexion("midata.db").escribir("DELETE FROM registros");
    // One order for each value column, with the long text there and "v" in the other seven. The
    // field valor turns a column's position in the table into its place among the eight inserted
    // values.
    for (int posicion : store::orden_valores) {
        std::vector<std::string> valores(8, "v");
        valores[static_cast<std::size_t>(store::columnas[static_cast<std::size_t>(posicion)].valor)] = largo;
        guardar(valores);
    }
    // The rows were changed behind the window's back, so the list has to be read again.
    escritorio->cargar_registros();
    for (int fila = 0; fila < store::columnas_valores; ++fila) {
        // Row fila was inserted on the same turn of the first loop, so this is the column that
        // holds its long text.
        const int posicion = store::orden_valores[static_cast<std::size_t>(fila)];
        const char* columna = store::columnas[static_cast<std::size_t>(posicion)].nombre;
        // Taken before saving, so that the check doesn't depend on what the list does afterwards.
        const std::int64_t id = modelo->id(fila);
        elegir_fila(fila);
        boton_guardar->click();
        SQLite::Database base("midata.db");
        // A column name can't be bound as a parameter, so it is joined into the query; it comes
        // from the table of columns, not from input.
        const std::string sql =
            std::string("SELECT length(") + columna + ") FROM registros WHERE id = " + std::to_string(id);
        EXPECT_EQ(base.execAndGet(sql).getInt(), 40000) << columna;
    }
}
