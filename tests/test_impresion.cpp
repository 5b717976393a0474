/*
 * Drives the window as a clerk would, by clicks, typing and shortcuts, and checks what printing an
 * order leaves behind: the PDF, the dialogs shown, the stored row, the message label and what the
 * viewer received. Three orders are stored before the window starts, so row 0 is order 1 and a new
 * order becomes number 4. Dialog answers are queued before the click, because the boxes open while
 * it is being handled. Database checks use a connection of their own, so they see what was really
 * saved and not what the window holds.
 */
#include "escritorio_prueba.h"
#include "pdf_leido.h"
#include "variable_entorno.h"
#include "visor_falso.h"

#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

class Impresion : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        // The base class goes first; the database and its orders must then exist before `iniciar`
        // opens the window on them.
        EscritorioPrueba::SetUp();
        store::sqlite::crear_base_datos("midata.db", {});
        // Insertion order fixes the numbers the tests rely on: Ana Núñez is 1, Beto 2 and Carla 3.
        // Each connection is a temporary, closed before the next insert and before the window
        // starts.
        for (const char* nombre : {"Ana Núñez", "Beto", "Carla"})
            store::sqlite::Conexion("midata.db")
                .escribir(store::sql::insertar,
                          {std::string("2026-11-30"), std::string(nombre), std::string("Licuadora"),
                           std::string("Oster"), std::string("No enciende"), std::string(""),
                           std::string("REVISADO"), std::string("99.5")});
        iniciar();
    }

    // Initialised from the inherited `directorio`, which is complete by then because base classes
    // are built first. It is also in place before `SetUp` starts the window.
    VisorFalso visor{directorio.ruta() / "bin"};
};

} // namespace

TEST_F(Impresion, WithoutASelectionWarnsAndWritesNothing)
{
    // In spite of its name, `boton_editar` is the button that prints.
    boton_editar->click();
    EXPECT_EQ(guion.mostrados(),
              (std::vector<dialogos::Mostrado>{
                  {dialogos::Tipo::advertencia, "Advertencia", "No se ha seleccionado ningún elemento."}}));
    EXPECT_FALSE(std::filesystem::exists("orden_1.pdf"));
}

TEST_F(Impresion, PrintsTheStoredFirstSelectedOrderAndChangesNothing)
{
    elegir_fila(2);
    elegir_fila(1);
    // Typed but not saved, which is what makes the click ask a question; the answer queued below
    // selects the stored version.
    nombre_entry->setText(QStringLiteral("Edición sin guardar"));
    guion.elegir(QStringLiteral("Imprimir lo guardado"));
    testing::internal::CaptureStdout();
    boton_editar->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PDF generado: orden_2.pdf\n");

    // The viewer is a separate process, so its record is waited for. It is compared whole: the
    // file must arrive as a bare name, with the temporary directory on the first line.
    EXPECT_EQ(visor.esperar(10s), directorio.ruta().string() + "\n1\norden_2.pdf\n");
    const PdfLeido pdf("orden_2.pdf");
    const std::string texto = pdf.texto(0);
    EXPECT_NE(texto.find("Beto"), std::string::npos);
    EXPECT_NE(texto.find("$99.50"), std::string::npos);
    EXPECT_EQ(texto.find("Edición sin guardar"), std::string::npos);
    EXPECT_EQ(texto.find("REVISADO"), std::string::npos) << "the status is not printed";

    // Printing the stored version must neither reload the form nor move the selection, or the
    // clerk would lose the typed text.
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Edición sin guardar"));
    EXPECT_EQ(escritorio->fila_elegida(), 1);
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados().front().tipo, dialogos::Tipo::eleccion);
}

// A clerk's session may hold the server's password in the environment; the viewer, and whatever it
// starts, gets none of it. A password file is only a path, and is kept.
TEST_F(Impresion, TheViewerGetsNoneOfTheServersPasswordFromTheEnvironment)
{
    // Both variables are set before the click, since a child process receives its environment when
    // it is started.
    const VariableEntorno contrasena("PGPASSWORD", "clave-del-servidor");
    const VariableEntorno archivo("PGPASSFILE", "/home/caja/.pgpass");
    elegir_fila(0);
    testing::internal::CaptureStdout();
    boton_editar->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PDF generado: orden_1.pdf\n");
    // The viewer's variables can be read only once it has run, hence the fatal wait.
    ASSERT_TRUE(visor.esperar(10s));
    EXPECT_EQ(visor.variable("PGPASSWORD"), std::nullopt);
    EXPECT_EQ(visor.variable("PGPASSFILE"), "/home/caja/.pgpass");
    // Shows that the environment was passed on and merely filtered; with an empty one, the missing
    // password would prove nothing.
    EXPECT_TRUE(visor.variable("PATH"));
}

TEST_F(Impresion, UnsavedTypingIsSavedFirstOrLeftOrThePrintingCancelledAsTheClerkAnswers)
{
    using dialogos::Tipo;
    const QString pregunta_elegida = QStringLiteral("La orden #2 tiene cambios sin guardar, que no saldrían "
                                                    "en el documento. ¿Guardarlos antes de imprimir?");
    const QString pregunta_nueva =
        QStringLiteral("La orden nueva aún no está guardada. ¿Guardarla e imprimirla?");
    // The boxes are listed in the order they must appear, the question first and then the outcome
    // of the save. Order 4 is the number a new order gets after the three stored ones; when it is
    // cancelled, `guardado` and `impreso` are both empty.
    struct Caso {
        const char* que;
        bool elegida;          // the second order chosen, else a new one typed
        const char* nombre;    // typed as the client's name
        const char* respuesta; // none: the box's default
        std::vector<dialogos::Mostrado> cajas;
        std::int64_t id;      // the order looked at afterwards
        std::string guardado; // its stored name; empty when it is not stored
        std::string impreso;  // the client the PDF names; empty when no PDF was written
        QString mensaje;
    };
    const Caso casos[] = {
        {"a chosen order's changes saved, then printed",
         true,
         "Beto Ruiz",
         "Guardar e imprimir",
         {{Tipo::eleccion, "Imprimir", pregunta_elegida},
          {Tipo::informacion, "Éxito", "Registro actualizado correctamente"}},
         2,
         "Beto Ruiz",
         "Beto Ruiz",
         "Orden #2 actualizada. PDF generado: orden_2.pdf"},
        {"a chosen order printed as stored, its changes kept in the form",
         true,
         "Beto Ruiz",
         "Imprimir lo guardado",
         {{Tipo::eleccion, "Imprimir", pregunta_elegida}},
         2,
         "Beto",
         "Beto",
         "PDF generado: orden_2.pdf"},
        {"cancelled: nothing saved, nothing printed",
         true,
         "Beto Ruiz",
         "Cancelar",
         {{Tipo::eleccion, "Imprimir", pregunta_elegida}},
         2,
         "Beto",
         "",
         "No se imprimió la orden."},
        {"the default answer cancels",
         true,
         "Beto Ruiz",
         nullptr,
         {{Tipo::eleccion, "Imprimir", pregunta_elegida}},
         2,
         "Beto",
         "",
         "No se imprimió la orden."},
        {"a new order saved, then printed",
         false,
         "Dora",
         "Guardar e imprimir",
         {{Tipo::eleccion, "Imprimir", pregunta_nueva},
          {Tipo::informacion, "Éxito", "Registro insertado correctamente"}},
         4,
         "Dora",
         "Dora",
         "Orden #4 guardada. PDF generado: orden_4.pdf"},
        {"a new order cancelled",
         false,
         "Dora",
         "Cancelar",
         {{Tipo::eleccion, "Imprimir", pregunta_nueva}},
         4,
         "",
         "",
         "No se imprimió la orden."},
        {"a save refused prints nothing",
         true,
         "",
         "Guardar e imprimir",
         {{Tipo::eleccion, "Imprimir", pregunta_elegida},
          {Tipo::advertencia, "Error", "Los campos Nombre, Producto y Marca son obligatorios"}},
         2,
         "Beto",
         "",
         ""},
    };
    for (const Caso& caso : casos) {
        // The window is closed before its database file is removed. Starting from a new file
        // restarts the numbering, so a new order is number 4 in every case, and removing the old
        // PDFs keeps one case's output from satisfying the next.
        cerrar();
        for (const char* archivo : {"midata.db", "orden_2.pdf", "orden_4.pdf"})
            std::filesystem::remove(archivo);
        for (const char* nombre : {"Ana Núñez", "Beto", "Carla"})
            guardar_orden(nombre);
        iniciar();
        if (caso.elegida) {
            elegir_fila(1);
        } else {
            // A new order needs a product and a brand as well as a name, or saving it would be
            // refused as in the last case.
            producto_entry->setText(QStringLiteral("Radio"));
            marca_entry->setText(QStringLiteral("Sony"));
        }
        nombre_entry->setText(QString::fromUtf8(caso.nombre));
        // Drops the boxes recorded so far, so that only those caused by the click are compared.
        guion.olvidar();
        // With nothing queued, the box takes its default answer, which has to cancel.
        if (caso.respuesta)
            guion.elegir(QString::fromUtf8(caso.respuesta));
        testing::internal::CaptureStderr();
        boton_editar->click();
        testing::internal::GetCapturedStderr();

        EXPECT_EQ(guion.mostrados(), caso.cajas) << caso.que;
        const auto guardado =
            store::sqlite::Conexion("midata.db")
                .consultar_valor("SELECT nombre FROM registros WHERE id = " + std::to_string(caso.id));
        // A query that finds no row gives no string and is read as empty, the value the cases use
        // for an order that is not stored.
        EXPECT_EQ(std::holds_alternative<std::string>(guardado) ? std::get<std::string>(guardado) : "",
                  caso.guardado)
            << caso.que;
        const std::string pdf = "orden_" + std::to_string(caso.id) + ".pdf";
        // Fatal in both directions, because the lines below open the PDF whenever one is expected.
        ASSERT_EQ(std::filesystem::exists(pdf), !caso.impreso.empty()) << caso.que;
        if (!caso.impreso.empty()) {
            const std::string texto = PdfLeido(pdf).texto(0);
            EXPECT_NE(texto.find(caso.impreso), std::string::npos) << caso.que << ": " << texto;
            // "Beto" is also found inside "Beto Ruiz", so finding the stored name does not prove
            // the stored version was printed. The typed name must be absent as well.
            if (caso.impreso != caso.nombre) {
                EXPECT_EQ(texto.find(caso.nombre), std::string::npos) << caso.que << ": " << texto;
            }
        }
        EXPECT_EQ(widget<QLabel>("mensaje_label")->text(), caso.mensaje) << caso.que;
    }
}

TEST_F(Impresion, RightAfterSavingANewOrderCtrlPPrintsItUntilSomethingElseIsTypedOrChosen)
{
    // Reads the label anew on each call, so one lambda serves before and after the text changes.
    const auto estado = [&] { return widget<QLabel>("orden_actual_label")->text(); };
    ventana->activateWindow();
    // Keyboard shortcuts reach only an active window, and activation is asynchronous, so the test
    // waits for it before sending keys.
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    nombre_entry->setFocus();
    nombre_entry->setText(QStringLiteral("Dora"));
    producto_entry->setText(QStringLiteral("Radio"));
    marca_entry->setText(QStringLiteral("Sony"));
    QTest::keyClick(nombre_entry, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(guion.mostrados(), (std::vector<dialogos::Mostrado>{{dialogos::Tipo::informacion, "Éxito",
                                                                   "Registro insertado correctamente"}}));
    EXPECT_EQ(estado(), QStringLiteral("Nueva orden · Ctrl+P imprime la orden #4"));
    // No row is selected after the save, so the next Ctrl+P depends on the window remembering the
    // order just saved.
    EXPECT_FALSE(escritorio->fila_elegida());

    guion.olvidar();
    // Sent to whichever widget has the focus, because saving may have moved it away from the name
    // field.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(guion.mostrados().empty());
    ASSERT_TRUE(std::filesystem::exists("orden_4.pdf"));
    EXPECT_NE(PdfLeido("orden_4.pdf").texto(0).find("Dora"), std::string::npos);
    EXPECT_EQ(widget<QLabel>("mensaje_label")->text(), QStringLiteral("PDF generado: orden_4.pdf"));

    // Typing the next order: Ctrl+P is about that one now.
    nombre_entry->setText(QStringLiteral("Eva"));
    EXPECT_EQ(estado(), QStringLiteral("Nueva orden"));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    // One question shows that Ctrl+P now concerns the unsaved order. No answer is queued, so the
    // default cancels and Eva is not stored.
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados().front().tipo, dialogos::Tipo::eleccion);

    // Choosing another order: Ctrl+P prints the chosen one.
    elegir_fila(0);
    // Removed so that its absence at the end proves the saved order was not printed again.
    std::filesystem::remove("orden_4.pdf");
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_P, Qt::ControlModifier);
    EXPECT_TRUE(std::filesystem::exists("orden_1.pdf"));
    EXPECT_FALSE(std::filesystem::exists("orden_4.pdf"));
}

TEST_F(Impresion, AnOrderDeletedMeanwhilePrintsNothing)
{
    elegir_fila(0);
    // Deleted through another connection after the row was chosen, so the window still shows an
    // order that is gone. Printing has to consult the database and not the list.
    store::sqlite::Conexion("midata.db").escribir(store::sql::eliminar, {std::int64_t{1}});
    testing::internal::CaptureStdout();
    boton_editar->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists("orden_1.pdf"));
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(Impresion, AMissingLogoEndsThePrintingAndTheWindowGoesOn)
{
    elegir_fila(0);
    // Removed once the window is running, so the failure comes from printing and not from starting
    // up.
    std::filesystem::remove("imagenes/logo.jpg");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    boton_editar->click();
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists("orden_1.pdf"));
    EXPECT_NE(error.find("Imprimir"), std::string::npos) << error;
    // A successful run spends this whole wait, since the viewer must not start at all; that is why
    // it is much shorter than the 10 seconds used elsewhere.
    EXPECT_FALSE(visor.esperar(300ms));
    EXPECT_EQ(escritorio->fila_elegida(), 0);
}

// The sheet carries the details stored for the order, read afresh when printing, and never its
// unlock code; another order without details prints none.
TEST_F(Impresion, PrintsTheStoredDetailsOfTheOrderButNeverItsUnlockCode)
{
    {
        // The inner block closes this store before anything is printed. The window was already
        // open when the details were written, so they can reach the sheet only by being read at
        // print time.
        const auto almacen = store::abrir_almacen("midata.db");
        store::Detalles detalles;
        detalles.telefono = "11 2233-4455";
        detalles.imei = "356938035643809";
        detalles.accesorios = store::cargador;
        detalles.tipo_codigo = store::TipoCodigo::pin;
        detalles.codigo = "4827";
        ASSERT_TRUE(almacen->guardar_detalles(2, detalles));
    }
    // The order with details is printed first, so any detail carried over from it would show up on
    // the sheet of the order that has none.
    for (const int fila : {1, 0}) {
        elegir_fila(fila);
        testing::internal::CaptureStdout();
        boton_editar->click();
        // The text is not needed, but fetching it ends the capture; the next round could not start
        // another otherwise.
        testing::internal::GetCapturedStdout();
    }
    ASSERT_TRUE(visor.esperar(10s));

    const std::string con_detalles = PdfLeido("orden_2.pdf").texto(0);
    for (const char* impreso : {"Teléfono:", "11 2233-4455", "356938035643809", "Cargador"})
        EXPECT_NE(con_detalles.find(impreso), std::string::npos) << impreso;
    // Searches for the digits alone, so the code is found whatever label it might be printed
    // under.
    EXPECT_EQ(con_detalles.find("4827"), std::string::npos);
    // Without details the label itself must be missing too, not just its value.
    EXPECT_EQ(PdfLeido("orden_1.pdf").texto(0).find("Teléfono"), std::string::npos);
}
