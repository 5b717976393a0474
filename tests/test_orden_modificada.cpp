// Saving an order another desk changed since this one chose it: the clerk hears of it and decides.
#include "escritorio_prueba.h"
#include "servidor_postgres.h"

#include "desk/apoyo/dialogos.h"
#include "desk/ventana/linea_mensaje.h"

#include <QLabel>
#include <SQLiteCpp/Database.h>

#include <functional>
#include <optional>
#include <ostream>
#include <string>
#include <string_view>

namespace {

// Where the desks keep their orders: the file in the working directory, or a database on the server.
struct Backend {
    // This name does two jobs. It ends the generated test names, so it may hold only letters,
    // digits and underscores, and escribir_por_fuera compares it with "PostgreSQL" to choose how
    // to connect.
    const char* nombre;
    // The SQLite entry returns the same file name on each call and creates nothing itself, so its
    // store is empty only when the working directory is new.
    std::function<std::string()> crear; // a fresh, empty store's setting
    // No value means the store can be used. The SQLite entry leaves this default in place and so
    // is not skipped.
    std::function<std::optional<std::string>()> explicar_ausencia = [] { return std::nullopt; };
};

const Backend backends[] = {
    {"SQLite", [] { return std::string(store::base_predeterminada); }},
    {"PostgreSQL", [] { return servidor_postgres::crear_base(); }, servidor_postgres::explicar_ausencia},
};

// googletest finds this by argument-dependent lookup, so it has to stay in the namespace of
// Backend. Without it, a failure would print the parameter as raw bytes.
void PrintTo(const Backend& backend, std::ostream* salida)
{
    *salida << backend.nombre;
}

class OrdenModificada : public EscritorioPrueba, public testing::WithParamInterface<Backend> {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // An unreachable server skips the test, unless exigir_servidor() says that one is
        // required, and then it is a failure. Both macros return from SetUp, and googletest does
        // not run the test body after either.
        if (const auto ausencia = GetParam().explicar_ausencia()) {
            if (servidor_postgres::exigir_servidor())
                FAIL() << GetParam().nombre << ": " << *ausencia;
            GTEST_SKIP() << GetParam().nombre << ": " << *ausencia;
        }
    }

    // A store holding order #1, for Ana's radio, and a desk on it with that order chosen.
    void iniciar_con_orden_elegida()
    {
        ajuste = GetParam().crear();
        // The number must be 1: guardado, the SQL of the tests and the expected "orden #1" all
        // name that order, and elegir_fila(0) counts on it being the first row.
        ASSERT_EQ(guardar_radio_de_ana(ajuste), 1);
        iniciar(ajuste);
        // Ctrl+Z is a shortcut of the window: only an active one hears it.
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        elegir_fila(0);
    }

    // Another desk's write, through a connection of its own.
    void escribir_por_fuera(const std::string& sql) const
    {
        // The name is wrapped in a string_view because == between two const char* would compare
        // addresses, not text.
        if (std::string_view(GetParam().nombre) == "PostgreSQL") {
            servidor_postgres::ejecutar_sql(ajuste, sql);
            return;
        }
        // Opened without the create flag, so a wrong path throws here instead of leaving a new,
        // empty database that the test would write to.
        SQLite::Database base(ajuste, SQLite::OPEN_READWRITE);
        // The desk may hold a lock on the same file. The write then waits up to five seconds
        // instead of failing at once as busy.
        base.setBusyTimeout(5000);
        base.exec(sql);
    }

    // Order #1's status and repair as stored, "estado / reparacion"; none when it is gone.
    std::optional<std::string> guardado() const
    {
        // Opens the store anew on each call, so the answer is what was written to it and not what
        // the desk under test holds in memory.
        const auto leida = store::abrir_almacen(ajuste)->leer(1);
        if (!leida)
            return std::nullopt;
        // An order without a repair gives "REPARADO / ", with the trailing space the expected
        // values also carry.
        return leida->estado + " / " + leida->reparacion;
    }

    QString mensaje() const { return widget<QLabel>("mensaje_label")->text(); }

    // Set by iniciar_con_orden_elegida. escribir_por_fuera and guardado open the store through it,
    // so neither can be called earlier.
    std::string ajuste;
};

} // namespace

TEST_P(OrdenModificada, SavingOverAnotherDesksChangeAsksAndDoesWhatTheClerkAnswers)
{
    // Touches the status and the amount but not the repair, which is the field this desk types.
    // The two changes therefore share no field and can be merged without a second question.
    const std::string reparada = "UPDATE registros SET estado = 'REPARADO', monto = 38000 WHERE id = 1";
    const QString ver = QStringLiteral("Ver cambios");
    const QString igual = QStringLiteral("Guardar de todos modos");
    const QString cancelar = QStringLiteral("Cancelar");
    const QString modificada = QStringLiteral("Orden modificada");
    const QString exito = QStringLiteral("Éxito");
    struct Caso {
        const char* descripcion;
        std::string por_fuera; // between choosing the order and saving it; empty for nothing
        // In the Esc row the question does appear with nothing queued, and it has to count as a
        // cancel.
        QString respuesta;     // to "Orden modificada"; empty to queue nothing
        QStringList cajas;     // the titles of the boxes shown, in order
        std::optional<std::string> guardado;
        // Tells a cleared form from a kept one: a completed save leaves "POR REVISAR" and no
        // repair, while a cancelled one leaves the order's "REVISADO" and the typed repair.
        QString estado_formulario;     // after the save
        QString reparacion_formulario; // after the save
        // Ctrl+Z matters most in the "Ver cambios" row, where the repair goes from empty back to
        // "Fuente nueva". After a completed save it must bring nothing back.
        QString reparacion_tras_deshacer;
    };
    const Caso casos[] = {
        {"an order nobody else changed is saved plainly",
         "",
         {},
         {exito},
         "REVISADO / Fuente nueva",
         QStringLiteral("POR REVISAR"),
         {},
         {}},
        {"a changed order is left as the other desk stored it on Cancelar",
         reparada,
         cancelar,
         {modificada},
         "REPARADO / ",
         QStringLiteral("REVISADO"),
         QStringLiteral("Fuente nueva"),
         QStringLiteral("Fuente nueva")},
        {"Esc on the question cancels too",
         reparada,
         {},
         {modificada},
         "REPARADO / ",
         QStringLiteral("REVISADO"),
         QStringLiteral("Fuente nueva"),
         QStringLiteral("Fuente nueva")},
        {"Guardar de todos modos writes what this desk changed and keeps what the other desk changed",
         reparada,
         igual,
         {modificada, exito},
         "REPARADO / Fuente nueva",
         QStringLiteral("POR REVISAR"),
         {},
         {}},
        {"Ver cambios shows the stored order, the typing kept for Ctrl+Z",
         reparada,
         ver,
         {modificada},
         "REPARADO / ",
         QStringLiteral("REPARADO"),
         {},
         QStringLiteral("Fuente nueva")},
        {"an order deleted meanwhile is said to be gone",
         "DELETE FROM registros WHERE id = 1",
         {},
         {QStringLiteral("Advertencia")},
         std::nullopt,
         QStringLiteral("REVISADO"),
         QStringLiteral("Fuente nueva"),
         QStringLiteral("Fuente nueva")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        // Each row needs a directory of its own. The SQLite setting is the same file name every
        // time, and an order left by the row before would keep the new one from being number 1.
        DirectorioTemporal propio;
        copiar_imagenes();
        iniciar_con_orden_elegida();
        reparacion_entry->setText(QStringLiteral("Fuente nueva"));
        if (!caso.por_fuera.empty())
            escribir_por_fuera(caso.por_fuera);
        if (!caso.respuesta.isEmpty())
            guion.elegir(caso.respuesta);
        // Drops the boxes recorded so far, so that mostrados() holds those of this save alone. The
        // answer queued above survives it.
        guion.olvidar();
        boton_guardar->click();

        QStringList cajas;
        for (const auto& mostrado : guion.mostrados())
            cajas << mostrado.titulo;
        EXPECT_EQ(cajas, caso.cajas);
        EXPECT_EQ(guardado(), caso.guardado);
        EXPECT_EQ(estado_combobox->currentText(), caso.estado_formulario);
        EXPECT_EQ(reparacion_entry->text(), caso.reparacion_formulario);
        // Every row expects at least one box, so front() is valid on the expected list.
        if (caso.cajas.front() == modificada) {
            const dialogos::Mostrado& pregunta = guion.mostrados().front();
            EXPECT_EQ(pregunta.tipo, dialogos::Tipo::eleccion);
            EXPECT_TRUE(pregunta.texto.contains(QStringLiteral("orden #1")));
            EXPECT_TRUE(pregunta.texto.contains(QStringLiteral("Estado Producto: REPARADO")));
            EXPECT_TRUE(pregunta.texto.contains(QStringLiteral("Monto a Pagar: 38000")));
            // The question lists what differs from the order as this desk loaded it. The name was
            // not touched, so it must not appear.
            EXPECT_FALSE(pregunta.texto.contains(QStringLiteral("Nombre"))) << "an unchanged field";
        }
        // Until the clerk saves, the order stays chosen.
        if (caso.cajas == QStringList{modificada}) {
            EXPECT_EQ(escritorio->fila_elegida(), 0);
        }
        // With the focus in a line edit, Ctrl+Z would be taken as that field's own undo. From the
        // tree it reaches the window's shortcut.
        tree->setFocus();
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(reparacion_entry->text(), caso.reparacion_tras_deshacer);
        cerrar();
    }
}

// A field both desks changed is the clerk's to settle, and a change made while a box waits is asked
// about in turn: nothing another desk wrote is overwritten unseen.
TEST_P(OrdenModificada, AFieldChangedAtBothDesksIsAskedAboutAndAThirdChangeIsNeverOverwritten)
{
    const QString igual = QStringLiteral("Guardar de todos modos");
    const QString modificada = QStringLiteral("Orden modificada");
    const QString disputa = QStringLiteral("Cambiado en los dos equipos");
    const QString exito = QStringLiteral("Éxito");
    struct Caso {
        const char* descripcion;
        // A status counts as this desk's change when it differs from the loaded REVISADO.
        // ENTREGADO does, and collides with the other desk's REPARADO; typing REVISADO again
        // changes nothing, so no dispute follows.
        QString estado_escrito; // this desk's status; the repair is always typed
        std::string tercera;    // written while the first box waits; empty for none
        QStringList respuestas; // in order
        QStringList cajas;      // the titles shown, in order
        std::optional<std::string> guardado;
    };
    const Caso casos[] = {
        {"the clerk's own value of a field both changed",
         QStringLiteral("ENTREGADO"),
         "",
         {igual, QStringLiteral("Lo que escribí yo")},
         {modificada, disputa, exito},
         "ENTREGADO / Fuente nueva"},
        {"the other desk's value of a field both changed",
         QStringLiteral("ENTREGADO"),
         "",
         {igual, QStringLiteral("Lo del otro equipo")},
         {modificada, disputa, exito},
         "REPARADO / Fuente nueva"},
        {"Cancelar on a field both changed saves nothing",
         QStringLiteral("ENTREGADO"),
         "",
         {igual, QStringLiteral("Cancelar")},
         {modificada, disputa},
         "REPARADO / "},
        {"a third change while the box waits is shown and kept",
         QStringLiteral("REVISADO"),
         "UPDATE registros SET estado = 'ENTREGADO' WHERE id = 1",
         {igual, igual},
         {modificada, modificada, exito},
         "ENTREGADO / Fuente nueva"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        DirectorioTemporal propio;
        copiar_imagenes();
        iniciar_con_orden_elegida();
        estado_combobox->setEditText(caso.estado_escrito);
        reparacion_entry->setText(QStringLiteral("Fuente nueva"));
        escribir_por_fuera("UPDATE registros SET estado = 'REPARADO', monto = 38000 WHERE id = 1");
        for (const QString& respuesta : caso.respuestas)
            guion.elegir(respuesta);
        // Starts out true when the row has no third write, so the hook below then does nothing.
        bool tercera_hecha = caso.tercera.empty();
        guion.al_mostrar([&](const dialogos::Mostrado&) {
            if (!tercera_hecha) {
                // The hook runs for each box shown, so the flag is what limits the write to the
                // first one. A write at every box would change the order again before each answer.
                tercera_hecha = true;
                escribir_por_fuera(caso.tercera);
            }
        });
        guion.olvidar();
        boton_guardar->click();
        // The hook refers to variables of this pass of the loop, so it is removed before they go
        // out of scope.
        guion.al_mostrar({});

        QStringList cajas;
        for (const auto& mostrado : guion.mostrados())
            cajas << mostrado.titulo;
        EXPECT_EQ(cajas, caso.cajas);
        EXPECT_EQ(guardado(), caso.guardado);
        // The size is tested first because a row may end with fewer boxes than expected, and the
        // index would then be out of range.
        if (cajas.size() > 1 && cajas[1] == disputa) {
            // The first box already sets the clerk's value beside the stored one, before the
            // second box asks which of them to keep.
            EXPECT_TRUE(guion.mostrados()[0].texto.contains(
                QStringLiteral("Estado Producto: REPARADO (usted escribió: ENTREGADO)")));
            EXPECT_TRUE(guion.mostrados()[1].texto.contains(QStringLiteral("Usted escribió: ENTREGADO")));
            EXPECT_TRUE(
                guion.mostrados()[1].texto.contains(QStringLiteral("El otro equipo guardó: REPARADO")));
        }
        // The repeated question has to show the newest stored value, ENTREGADO, and not the
        // REPARADO of the first box.
        if (cajas.size() > 1 && cajas[1] == modificada) {
            EXPECT_TRUE(guion.mostrados()[1].texto.contains(QStringLiteral("Estado Producto: ENTREGADO")));
        }
        cerrar();
    }
}

// After looking at the other desk's values, the next save goes over them without asking again.
TEST_P(OrdenModificada, ASaveAfterSeeingTheChangesIsPlain)
{
    iniciar_con_orden_elegida();
    reparacion_entry->setText(QStringLiteral("Fuente nueva"));
    escribir_por_fuera("UPDATE registros SET estado = 'REPARADO', monto = 38000 WHERE id = 1");
    guion.elegir(QStringLiteral("Ver cambios"));
    boton_guardar->click();
    EXPECT_EQ(mensaje(),
              QStringLiteral("La orden #1 muestra lo que guardó el otro equipo; Ctrl+Z recupera lo "
                             "que usted había escrito."));

    // The values on view are now the ones this save is compared with. Going from REPARADO to
    // ENTREGADO is therefore this desk's change alone, and one "Éxito" box is expected.
    estado_combobox->setEditText(QStringLiteral("ENTREGADO"));
    guion.olvidar();
    boton_guardar->click();
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados().front().titulo, QStringLiteral("Éxito"));
    // The repair is empty because "Ver cambios" replaced the typed text and no Ctrl+Z brought it
    // back.
    EXPECT_EQ(guardado(), "ENTREGADO / ");
}

// Runs each test once per store and ends its name with the store's, as in ".../SQLite".
INSTANTIATE_TEST_SUITE_P(Backends, OrdenModificada, testing::ValuesIn(backends),
                         [](const testing::TestParamInfo<Backend>& caso) { return caso.param.nombre; });
