/*
 * Checks what becomes of typing not yet saved when the window is closed, the form is emptied or
 * the list is changed. Each row of a table sets up the form, scripts the answer to the closing
 * question, does one action and compares the boxes shown, the form, the messages and the stored
 * clients. If the window is still open, Ctrl+Z is then pressed from one of three focuses and must
 * bring back what was dropped, or change nothing if nothing was. A second test follows recovered
 * typing one step further. Answers go into guion before the action that opens the box.
 */
#include "escritorio_prueba.h"
#include "partes.h"

#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QLabel>

#include <SQLiteCpp/Database.h>

#include <cctype>
#include <optional>
#include <ostream>
#include <string>
#include <tuple>

namespace {

// What was in the form before the action.
enum class Antes {
    nada,             // a new order's empty form
    nueva,            // a new order typed whole
    nueva_incompleta, // a new order with only the client's name
    cargada,          // order #1 (Ana) chosen and its name changed
};

// nuevo and ctrl_n are two ways to the same end and expect the same results. ver_todos and
// buscar_cliente change what is listed, so the typing stays in the form and only the choice in the
// list can be lost.
enum class Accion { cerrar, nuevo, ctrl_n, ver_todos, buscar_cliente };

// Where the focus is when Ctrl+Z is pressed after the action.
enum class Foco {
    lista,
    busqueda,
    // In the client's name, after typing a letter there: Ctrl+Z undoes that letter first, then the
    // next Ctrl+Z brings back what the action dropped.
    nombre_con_lo_suyo,
};

// One row of the table. que also becomes the test's name through nombre_de, so it must still
// differ from the other rows' when all but its letters and digits is dropped.
struct Caso {
    const char* que;
    Antes antes;
    Accion accion;
    QString respuesta; // the answer to the closing question; empty for none (its default)
    // What follows the action.
    QStringList cajas; // the texts of the boxes shown, in order
    bool abierta;      // whether the window is still there
    QString nombre;    // the client's name in the form
    QString mensaje;
    QString estado;
    std::string guardados; // the clients stored, by Id
    // What Ctrl+Z brings back (when the window is still there).
    QString nombre_recuperado;
    QString estado_recuperado;
};

// GoogleTest finds this through the type's namespace and prints the description in a failure,
// instead of the bytes of the struct.
void PrintTo(const Caso& caso, std::ostream* salida)
{
    *salida << caso.que;
}

// Indexed by the value of Foco, so the order here must follow that of the enum.
const char* const nombre_foco[] = {"FocusInTheList", "FocusInTheSearchField", "FocusInANameWithItsOwnUndo"};

void PrintTo(Foco foco, std::ostream* salida)
{
    *salida << nombre_foco[static_cast<int>(foco)];
}

const QString nueva = QStringLiteral("Nueva orden");
const QString ana_cambiada = QStringLiteral("Orden #1 · cambios sin guardar");
const QString pregunta_nueva = QStringLiteral("¿Guardar los cambios de la orden nueva?");
const QString pregunta_1 = QStringLiteral("¿Guardar los cambios de la orden #1?");
const QString descartada_nueva =
    QStringLiteral("Se descartaron los cambios sin guardar de la orden nueva; Ctrl+Z los recupera.");
const QString descartada_1 =
    QStringLiteral("Se descartaron los cambios sin guardar de la orden #1; Ctrl+Z los recupera.");
const QString sin_elegir_1 =
    QStringLiteral("La orden #1 ya no está elegida en la lista; Guardar sigue guardando "
                   "en ella sus cambios, y Ctrl+Z la vuelve a elegir.");
// Order #1 is still in the form but its row is no longer chosen; Ctrl+Z leads from this state back
// to ana_cambiada.
const QString con_datos_1 = QStringLiteral("Orden #1 · no elegida en la lista · cambios sin guardar");
const QString pregunta_cliente = QStringLiteral("Ingrese el nombre del cliente:");
// What guardados() gives when nothing was saved. Saving the new order adds Dora at the end; saving
// over order #1 changes the first name.
const std::string intactos = "Ana,Beto,Carla";

// clang-format off
const Caso casos[] = {
    {"closing with nothing typed closes at once",
     Antes::nada, Accion::cerrar, "", {}, false, "", "", nueva, intactos, "", ""},
    {"closing over a new order asks and by default keeps the window and the typing",
     Antes::nueva, Accion::cerrar, "", {pregunta_nueva}, true, "Dora", "", nueva, intactos, "Dora", nueva},
    {"Descartar on closing over a chosen order closes without saving",
     Antes::cargada, Accion::cerrar, "Descartar", {pregunta_1}, false, "Ana María", "", ana_cambiada, intactos, "", ""},
    {"Cancelar on closing over a chosen order keeps it chosen with its typing",
     Antes::cargada, Accion::cerrar, "Cancelar", {pregunta_1}, true, "Ana María", "", ana_cambiada, intactos,
     "Ana María", ana_cambiada},
    {"Guardar on closing over a new order saves it and closes",
     Antes::nueva, Accion::cerrar, "Guardar", {pregunta_nueva, "Registro insertado correctamente"}, false, "",
     "Orden #4 guardada", "Nueva orden · Ctrl+P imprime la orden #4", "Ana,Beto,Carla,Dora", "", ""},
    {"Guardar on closing over a chosen order saves its changes and closes",
     Antes::cargada, Accion::cerrar, "Guardar", {pregunta_1, "Registro actualizado correctamente"}, false, "",
     "Orden #1 actualizada", "Nueva orden · Ctrl+P imprime la orden #1", "Ana María,Beto,Carla", "", ""},
    {"a save refused on closing keeps the window and the typing",
     Antes::nueva_incompleta, Accion::cerrar, "Guardar",
     {pregunta_nueva, "Los campos Nombre, Producto y Marca son obligatorios"}, true, "Dora", "", nueva, intactos,
     "Dora", nueva},

    {"Nuevo over an empty form says nothing",
     Antes::nada, Accion::nuevo, "", {}, true, "", "", nueva, intactos, "", nueva},
    {"Nuevo over a new order keeps it for Ctrl+Z",
     Antes::nueva, Accion::nuevo, "", {}, true, "", descartada_nueva, nueva, intactos, "Dora", nueva},
    {"Nuevo over a chosen order keeps its typing and its choice for Ctrl+Z",
     Antes::cargada, Accion::nuevo, "", {}, true, "", descartada_1, nueva, intactos, "Ana María", ana_cambiada},
    {"Ctrl+N over an empty form says nothing",
     Antes::nada, Accion::ctrl_n, "", {}, true, "", "", nueva, intactos, "", nueva},
    {"Ctrl+N over a new order keeps it for Ctrl+Z",
     Antes::nueva, Accion::ctrl_n, "", {}, true, "", descartada_nueva, nueva, intactos, "Dora", nueva},
    {"Ctrl+N over a chosen order keeps its typing and its choice for Ctrl+Z",
     Antes::cargada, Accion::ctrl_n, "", {}, true, "", descartada_1, nueva, intactos, "Ana María", ana_cambiada},

    {"Ver Todos over an empty form says nothing",
     Antes::nada, Accion::ver_todos, "", {}, true, "", "", nueva, intactos, "", nueva},
    {"Ver Todos leaves a new order's typing in the form",
     Antes::nueva, Accion::ver_todos, "", {}, true, "Dora", "", nueva, intactos, "Dora", nueva},
    {"Ver Todos over a chosen order leaves its typing and Ctrl+Z chooses it again",
     Antes::cargada, Accion::ver_todos, "", {}, true, "Ana María", sin_elegir_1, con_datos_1, intactos,
     "Ana María", ana_cambiada},
    {"a search over an empty form says nothing",
     Antes::nada, Accion::buscar_cliente, "", {pregunta_cliente}, true, "", "", nueva, intactos, "", nueva},
    {"a search leaves a new order's typing in the form",
     Antes::nueva, Accion::buscar_cliente, "", {pregunta_cliente}, true, "Dora", "", nueva, intactos, "Dora", nueva},
    {"a search that lists the chosen order out lets Ctrl+Z list every order and choose it again",
     Antes::cargada, Accion::buscar_cliente, "", {pregunta_cliente}, true, "Ana María", sin_elegir_1, con_datos_1,
     intactos, "Ana María", ana_cambiada},
};
// clang-format on

// Three stored orders: #1 Ana, #2 Beto, #3 Carla.
class TresOrdenes : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        store::sqlite::crear_base_datos("midata.db", {});
        // Each order is written over a connection of its own, closed at the end of the statement.
        // In a new base the ids follow the order of writing, and the tests count on it: "Orden #1"
        // is Ana and the next order saved is #4.
        for (const char* nombre : {"Ana", "Beto", "Carla"})
            store::sqlite::Conexion("midata.db")
                .escribir(store::sql::insertar,
                          {std::string("2026-11-30"), std::string(nombre), std::string("Radio"),
                           std::string("Sony"), std::string(""), std::string(""), std::string("REVISADO"),
                           std::string("10")});
        abrir();
    }

    // The window's shortcuts work only while it is the active one.
    void abrir()
    {
        iniciar();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        // Emptied once the window is up, so that mostrados() later lists only the boxes of the
        // action under test.
        guion.olvidar();
    }

    QString texto(const char* etiqueta) const { return widget<QLabel>(etiqueta)->text(); }
};

class CambiosSinGuardar : public TresOrdenes, public testing::WithParamInterface<std::tuple<Caso, Foco>> {
protected:
    void preparar(Antes antes)
    {
        switch (antes) {
        case Antes::nada:
            break;
        case Antes::nueva:
            // setText clears the field's own undo history, so a later Ctrl+Z finds nothing to undo
            // in the field and is left for the window. The three fields filled are the obligatory
            // ones, so Guardar is accepted; with the name alone, as in the next case, it is
            // refused.
            nombre_entry->setText(QStringLiteral("Dora"));
            producto_entry->setText(QStringLiteral("Tostadora"));
            marca_entry->setText(QStringLiteral("Philips"));
            break;
        case Antes::nueva_incompleta:
            nombre_entry->setText(QStringLiteral("Dora"));
            break;
        case Antes::cargada:
            // The row is chosen first, since choosing it loads the order into the form and would
            // replace a name written before.
            elegir_fila(0);
            nombre_entry->setText(QStringLiteral("Ana María"));
            break;
        }
    }

    void hacer(Accion accion)
    {
        switch (accion) {
        case Accion::cerrar:
            ventana->close();
            break;
        case Accion::nuevo:
            boton_nuevo->click();
            break;
        case Accion::ctrl_n:
            tree->setFocus();
            QTest::keyClick(tree, Qt::Key_N, Qt::ControlModifier);
            break;
        case Accion::ver_todos:
            widget<QPushButton>("ver_todos_button")->click();
            break;
        case Accion::buscar_cliente:
            // The prompt's answer is given before the click that opens it. Searching for Beto
            // lists Ana's order out, which is how the chosen order loses its row.
            guion.responder(std::optional<QString>("Beto"));
            widget<QPushButton>("buscar_cliente_button")->click();
            break;
        }
    }

    void deshacer(Foco foco)
    {
        QWidget* destino = tree;
        // This field has an undo of its own but nothing typed in it, so Ctrl+Z must still reach
        // the window from here.
        if (foco == Foco::busqueda)
            destino = widget<QLineEdit>("busqueda_entry");
        if (foco == Foco::nombre_con_lo_suyo) {
            destino = nombre_entry;
            // The letter goes in through escribir and not setText, so that the field can undo it.
            // The first Ctrl+Z must take back that letter and nothing else; the one after the
            // block, sent for every focus, is the one that brings back dropped work.
            const QString antes = nombre_entry->text();
            destino->setFocus();
            escribir(nombre_entry, QStringLiteral("x"));
            QTest::keyClick(destino, Qt::Key_Z, Qt::ControlModifier);
            EXPECT_EQ(nombre_entry->text(), antes) << "the field's own typing is undone first";
        }
        destino->setFocus();
        // Where the action dropped nothing this must change nothing: after Cancelar the name stays
        // "Ana María".
        QTest::keyClick(destino, Qt::Key_Z, Qt::ControlModifier);
    }

    static std::string guardados()
    {
        // Read over a separate connection, so it shows what was stored and not what the window
        // holds. group_concat joins the rows as they reach it, hence the inner select sorted by
        // id.
        SQLite::Database base("midata.db");
        return base
            .execAndGet("SELECT group_concat(nombre, ',') FROM (SELECT nombre FROM registros ORDER BY id)")
            .getString();
    }
};

TEST_P(CambiosSinGuardar, UnsavedTypingIsAskedAboutOrKeptForCtrlZ)
{
    const auto& [caso, foco] = GetParam();
    preparar(caso.antes);
    // With no answer given the box takes its default, which for the closing question keeps the
    // window open.
    if (!caso.respuesta.isEmpty())
        guion.elegir(caso.respuesta);
    hacer(caso.accion);

    QStringList cajas;
    // Saving on closing shows two boxes in turn, the question and then the result of the save, so
    // both texts and their order are compared.
    for (const auto& caja : guion.mostrados())
        cajas << caja.texto;
    EXPECT_EQ(cajas, caso.cajas);
    EXPECT_EQ(ventana->isVisible(), caso.abierta);
    // Read even when the window has closed, since its form outlives it: after Descartar the field
    // still holds "Ana María" though the base is unchanged.
    EXPECT_EQ(nombre_entry->text(), caso.nombre);
    EXPECT_EQ(texto("mensaje_label"), caso.mensaje);
    EXPECT_EQ(texto("orden_actual_label"), caso.estado);
    EXPECT_EQ(guardados(), caso.guardados);
    // The recovery fields of rows that close the window are left empty and never compared.
    if (!caso.abierta)
        return;

    deshacer(foco);
    EXPECT_EQ(nombre_entry->text(), caso.nombre_recuperado);
    EXPECT_EQ(texto("orden_actual_label"), caso.estado_recuperado);
}

std::string nombre_de(const testing::TestParamInfo<std::tuple<Caso, Foco>>& fila)
{
    const auto& [caso, foco] = fila.param;
    std::string nombre;
    bool mayuscula = true;
    // Test names may hold only letters, digits and underscores, so anything else is dropped and
    // the next character kept is made a capital: "Ctrl+N over an empty form" begins
    // CtrlNOverAnEmptyForm, and "order's" gives OrderS. The focus is added at the end, so the same
    // row has three different names.
    for (const char* c = caso.que; *c; ++c) {
        // The cast is needed because std::isalnum is undefined for a negative char.
        if (std::isalnum(static_cast<unsigned char>(*c))) {
            nombre += mayuscula ? static_cast<char>(std::toupper(static_cast<unsigned char>(*c))) : *c;
            mayuscula = false;
        } else {
            mayuscula = true;
        }
    }
    return nombre + "_" + nombre_foco[static_cast<int>(foco)];
}

// Nineteen rows by three focuses make 57 tests. In the four rows that close the window the focus
// changes only the name, as Ctrl+Z is not reached.
INSTANTIATE_TEST_SUITE_P(Mostrador, CambiosSinGuardar,
                         testing::Combine(testing::ValuesIn(casos),
                                          testing::Values(Foco::lista, Foco::busqueda,
                                                          Foco::nombre_con_lo_suyo)),
                         nombre_de);

// Bringing dropped typing back never drops what the form holds instead, and the order it belonged to
// is chosen again as if the user had chosen it.
TEST_F(TresOrdenes, BringingTypingBackKeepsWhatItReplaces)
{
    // The step after the first Ctrl+Z: press it again, or choose Beto's row.
    enum class Luego { otro_ctrl_z, elegir_beto };
    struct Recuperacion {
        const char* que;
        QString escrito_despues; // typed into the emptied form before Ctrl+Z; empty for nothing
        QString mensaje;         // after Ctrl+Z
        Luego luego;
        QString nombre_final;
        QString mensaje_final;
    };
    const QString recuperados = QStringLiteral("Se recuperaron los cambios sin guardar.");
    const QString recuperados_con_vuelta = QStringLiteral(
        "Se recuperaron los cambios sin guardar. Ctrl+Z vuelve a lo que había en el formulario.");
    const Recuperacion recuperaciones[] = {
        {"with nothing typed since, a second Ctrl+Z has nothing more to bring", "", recuperados,
         Luego::otro_ctrl_z, "Ana María", recuperados},
        {"a new order typed since comes back with the next Ctrl+Z", "Dora", recuperados_con_vuelta,
         Luego::otro_ctrl_z, "Dora", recuperados_con_vuelta},
        {"choosing another row then drops the typing as order #1's", "", recuperados, Luego::elegir_beto,
         "Beto",
         QStringLiteral("Se descartaron los cambios sin guardar de la orden #1; Ctrl+Z los recupera.")},
    };
    for (const Recuperacion& caso : recuperaciones) {
        SCOPED_TRACE(caso.que);
        // The window SetUp opened, or the one of the case before, is replaced by a new one, so
        // that no dropped typing is carried over. The base is shared, which works because no case
        // saves anything.
        cerrar();
        abrir();
        elegir_fila(0);
        nombre_entry->setText(QStringLiteral("Ana María"));
        boton_nuevo->click();
        // Typed between the drop and Ctrl+Z, this is what the recovery has to set aside instead of
        // losing; the message then offers the way back.
        if (!caso.escrito_despues.isEmpty())
            nombre_entry->setText(caso.escrito_despues);
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(nombre_entry->text(), QStringLiteral("Ana María"));
        EXPECT_EQ(texto("mensaje_label"), caso.mensaje);

        // With "Dora" typed, the second Ctrl+Z exchanges the two again: "Dora" returns and the
        // message still offers a way back, now to "Ana María". With nothing typed it leaves "Ana
        // María" and the message as they are. Choosing row 1 loads Beto and drops the typing under
        // order #1's name, which shows that the first Ctrl+Z had brought back the choice of the
        // order as well as its text.
        if (caso.luego == Luego::otro_ctrl_z)
            QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        else
            tree->selectionModel()->select(modelo->index(1, 0),
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        EXPECT_EQ(nombre_entry->text(), caso.nombre_final);
        EXPECT_EQ(texto("mensaje_label"), caso.mensaje_final);
    }
}

} // namespace
