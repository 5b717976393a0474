/*
 * Exercises the undoing of a delete and the history of an order, from the store up to the lines a
 * user reads. The tests on the Historial fixture run a real window over midata.db and work it with
 * Ctrl+Z and Ctrl+H; where they need earlier changes, they make them through the store before the
 * window starts. The HistorialDetalles tests need neither window nor database: they give made-up
 * changes and notes, at fixed times, to describir_nota() and describir_historial() and compare the
 * text.
 */
#include "escritorio_prueba.h"

#include "desk/dialogos/historial.h"
#include "store/almacen.h"

#include <QApplication>
#include <QDateTime>
#include <QLabel>
#include <QListWidget>

#include <SQLiteCpp/Database.h>

#include <unistd.h>

#include <chrono>
#include <thread>

namespace {

// The stored row as text, amount with its kind: what the database file holds of one order.
std::string guardada(std::int64_t id)
{
    SQLite::Database base("midata.db");
    // In SQL, joining with a null gives null, so a null in one of these fields would blank the
    // whole text rather than one part of it.
    SQLite::Statement consulta(base,
                               "SELECT id || '|' || nombre || '|' || producto || '|' || estado || '|' || "
                               "typeof(monto) || ':' || monto FROM registros WHERE id = ?");
    consulta.bind(1, static_cast<std::int64_t>(id));
    return consulta.executeStep() ? consulta.getColumn(0).getString() : "";
}

// Each line of the history ends with the desk's name, which in the dialog tests is that of the
// machine they run on.
QString nombre_maquina()
{
    // The zeroed buffer and the length one short keep a terminator at the end even if the name is
    // cut.
    char nombre[256] = {};
    gethostname(nombre, sizeof nombre - 1);
    return QString::fromLocal8Bit(nombre);
}

class Historial : public EscritorioPrueba {
protected:
    // Shortcuts reach only the active window.
    void iniciar_activa()
    {
        iniciar();
        // This only asks the window system for activation, which may come later, so the wait has
        // to follow.
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    }

    QString mensaje() const { return widget<QLabel>("mensaje_label")->text(); }

    // Chooses the order on this row and deletes it, answering yes.
    void eliminar_fila(int fila)
    {
        tree->selectRow(fila);
        // Given before the click, because the question is put while the click is being handled.
        guion.responder(true);
        boton_eliminar->click();
    }

    // The texts of the list with this object name, from top to bottom. A list that isn't there
    // gives no lines, just as an empty one does, so the tests first assert that the dialog exists.
    QStringList lineas(const char* lista) const
    {
        QStringList textos;
        const auto* widget_lista = ventana->findChild<QListWidget*>(QString::fromLatin1(lista));
        for (int i = 0; widget_lista && i < widget_lista->count(); ++i)
            textos << widget_lista->item(i)->text();
        return textos;
    }
};

} // namespace

// Ctrl+Z brings the deleted order back wherever the focus went after the delete.
TEST_F(Historial, CtrlZBringsBackTheOrderJustDeletedWithItsIdAndValues)
{
    struct Caso {
        const char* descripcion;
        // The object name of the widget that receives both the focus and the keys.
        const char* foco;
    };
    const Caso casos[] = {
        {"with the focus in the list", "tree"},
        {"with the focus in the search field", "busqueda_entry"},
        {"with the focus in the client's field", "nombre_entry"},
    };
    for (const Caso& caso : casos) {
        // A folder for each case, so its database starts anew and Ana's order gets id 1 again. It
        // lasts until the end of the pass, after cerrar() has closed the window.
        DirectorioTemporal propio;
        copiar_imagenes();
        guardar_orden("Ana", "Licuadora", "REPARADO", "12,50");
        guardar_orden("Beto", "Radio");
        iniciar_activa();
        // Taken while the order still exists; the recovered row must equal it, id and kind of
        // amount included.
        const std::string antes = guardada(1);
        guion.olvidar();
        // Row 0 is Ana's order; Beto's stays, so the list goes from 2 rows to 1 and back to 2.
        eliminar_fila(0);
        ASSERT_EQ(guion.detalles().front(), QStringLiteral("Orden #1 · Ana · Licuadora")) << caso.descripcion;
        EXPECT_EQ(guion.mostrados().front().texto,
                  QStringLiteral("¿Estás seguro de que deseas eliminar este registro?"))
            << caso.descripcion;
        EXPECT_EQ(mensaje(), QStringLiteral("Orden #1 eliminada · Ctrl+Z la recupera")) << caso.descripcion;
        ASSERT_EQ(modelo->rowCount(), 1) << caso.descripcion;

        QWidget* foco = widget<QWidget>(caso.foco);
        foco->setFocus();
        // A text field has an undo of its own on Ctrl+Z. The order must come back even when the
        // keys go to such a field.
        QTest::keyClick(foco, Qt::Key_Z, Qt::ControlModifier);

        EXPECT_EQ(guardada(1), antes) << caso.descripcion;
        EXPECT_EQ(modelo->rowCount(), 2) << caso.descripcion;
        // The recovered order is also chosen and shown in the form, not just put back in the list.
        EXPECT_EQ(escritorio->fila_elegida().has_value(), true) << caso.descripcion;
        EXPECT_EQ(nombre_entry->text(), QStringLiteral("Ana")) << caso.descripcion;
        EXPECT_EQ(mensaje(), QStringLiteral("Orden #1 recuperada")) << caso.descripcion;
        // Nothing left to undo: a second Ctrl+Z changes nothing.
        QTest::keyClick(tree, Qt::Key_Z, Qt::ControlModifier);
        EXPECT_EQ(modelo->rowCount(), 2) << caso.descripcion;
        cerrar();
    }
}

// The history says each change in plain words, newest first, and brings a deleted order back.
TEST_F(Historial, ShowsAnOrdersChangesNewestFirstAndRecoversADeletedOne)
{
    {
        // The block ends the store's life before the window opens the same file.
        const auto almacen = store::abrir_almacen("midata.db");
        almacen->crear_si_falta({});
        store::Registro registro{0,  "Ana",         "Licuadora",        "2026-11-30", "Oster", "No enciende",
                                 "", "POR REVISAR", std::string("99.5")};
        // The id 0 given above is only a placeholder; the update below needs the one the store
        // assigned.
        registro.id = almacen->insertar(registro);
        registro.estado = "REPARADO";
        // Status and amount change in a single update, which the history tells as two lines.
        registro.monto = std::string("150");
        almacen->actualizar(registro);
    }
    iniciar_activa();
    eliminar_fila(0);
    ASSERT_EQ(modelo->rowCount(), 0);
    QTest::keyClick(tree, Qt::Key_H, Qt::ControlModifier);
    // The key press returns with the dialog still open, so the test can go on working in it.
    auto* dialogo = ventana->findChild<DialogoHistorial*>();
    ASSERT_TRUE(dialogo);
    EXPECT_EQ(lineas("eliminadas_lista").size(), 1);
    EXPECT_TRUE(
        lineas("eliminadas_lista").value(0).startsWith(QStringLiteral("#1 · Ana · Licuadora · eliminada")));

    // No line is picked first: the list has a single deleted order, and that is the one recovered.
    widget<QPushButton>("boton_recuperar")->click();

    // Four changes make five lines, because the update gives one for each field it touched, status
    // before amount.
    const QStringList esperadas = {
        QStringLiteral("Orden recuperada"),
        QStringLiteral("Orden eliminada"),
        QStringLiteral("Estado: POR REVISAR → REPARADO"),
        QStringLiteral("Monto: 99.5 → 150"),
        QStringLiteral("Orden creada"),
    };
    const QStringList vistas = lineas("historial_lista");
    ASSERT_EQ(vistas.size(), esperadas.size()) << vistas.join('\n').toStdString();
    for (qsizetype i = 0; i < esperadas.size(); ++i) {
        // Only the start and the end of a line are compared; the time between them depends on when
        // the test runs.
        EXPECT_TRUE(vistas[i].startsWith(esperadas[i] + QStringLiteral(" · "))) << vistas[i].toStdString();
        EXPECT_TRUE(vistas[i].endsWith(QStringLiteral(" · ") + nombre_maquina())) << vistas[i].toStdString();
    }
    EXPECT_TRUE(lineas("eliminadas_lista").isEmpty());
    EXPECT_EQ(modelo->rowCount(), 1);
    // The main window reports the recovery too, in the same words as after Ctrl+Z.
    EXPECT_EQ(mensaje(), QStringLiteral("Orden #1 recuperada"));
}

namespace {

// Handed to the describing functions as the current day, so the expected texts don't depend on the
// date of the run.
const QDate hoy(2026, 12, 18);

// Takes day and time as local time, so 14:32 is the local clock's 14:32 in whatever time zone the
// test runs.
store::Hora a_las(QDate dia, int hora, int minuto)
{
    return store::Hora(std::chrono::milliseconds(QDateTime(dia, QTime(hora, minuto)).toMSecsSinceEpoch()));
}

// The field and its two texts come first and the desk last, unlike in the struct, so that most
// cases can leave the desk at "caja-1".
store::NotaDetalle nota(const char* campo, const char* antes, const char* despues, store::Hora hora,
                        const char* puesto = "caja-1")
{
    return {0, 1, hora, puesto, campo, antes, despues};
}

} // namespace

// A change of the details reads as the order's own do: the field's label, before → after, when and
// where; the unlock code's says only that it changed or was erased, a notice how and of what status.
TEST(HistorialDetalles, EachChangeOfTheDetailsReadsInPlainWordsAndNeverShowsTheCode)
{
    struct Caso {
        const char* que;
        store::NotaDetalle nota;
        QString linea;
    };
    // On the same day as hoy, so the lines show the time alone; the last case, a day earlier,
    // shows 17/12/2026 as well.
    const store::Hora tarde = a_las(hoy, 14, 32);
    // An empty text on either side reads "(vacío)". For the code neither side is copied out: the
    // two erasures have their own words, and a value such as 4827 comes out as "cambiado". A
    // notice has no before and after, so its text follows "Aviso por" directly.
    const Caso casos[] = {
        {"a phone given where there was none", nota("telefono", "", "11 2233-4455", tarde),
         "Teléfono: (vacío) → 11 2233-4455 · 14:32 · caja-1"},
        {"the second phone changed", nota("telefono2", "11 1111-1111", "11 5555-6666", tarde),
         "Otro teléfono: 11 1111-1111 → 11 5555-6666 · 14:32 · caja-1"},
        {"the unlock code changed", nota("codigo", "", "cambiado", tarde),
         "Código de desbloqueo: cambiado · 14:32 · caja-1"},
        {"the unlock code erased", nota("codigo", "", "borrado", tarde),
         "Código de desbloqueo: borrado · 14:32 · caja-1"},
        {"the unlock code erased at delivery", nota("codigo", "", "borrado al entregar", tarde),
         "Código de desbloqueo: borrado al entregar · 14:32 · caja-1"},
        {"a code's value reaching the window is still not shown", nota("codigo", "1234", "4827", tarde),
         "Código de desbloqueo: cambiado · 14:32 · caja-1"},
        {"a notice sent by WhatsApp", nota("aviso", "", "WhatsApp · REPARADO", tarde),
         "Aviso por WhatsApp · REPARADO · 14:32 · caja-1"},
        {"a notice sent by e-mail from another desk",
         nota("aviso", "", "Correo · ENTREGADO", tarde, "caja-2"),
         "Aviso por Correo · ENTREGADO · 14:32 · caja-2"},
        {"the accessories as one text", nota("accesorios", "Cargador", "Cargador, Funda, estuche", tarde),
         "Accesorios: Cargador → Cargador, Funda, estuche · 14:32 · caja-1"},
        {"the warranty's days taken away", nota("garantia", "90", "", tarde),
         "Días de garantía: 90 → (vacío) · 14:32 · caja-1"},
        {"the earlier order of a re-entry", nota("garantia_de", "", "#8", tarde),
         "Garantía de: (vacío) → #8 · 14:32 · caja-1"},
        {"a change of another day says its date",
         nota("correo", "", "ana@ejemplo.com", a_las(hoy.addDays(-1), 9, 5)),
         "Correo: (vacío) → ana@ejemplo.com · 17/12/2026 09:05 · caja-1"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(describir_nota(caso.nota, hoy), caso.linea) << caso.que;
}

// The details' changes stand among the order's by time, newest first; a note made with a change, at the
// same time, stands above it.
TEST(HistorialDetalles, TheDetailsChangesStandAmongTheOrdersByTime)
{
    // The two states of the order differ only in the status, so the update gives exactly one line.
    store::Registro antes{1, "Ana", "Celular", "2026-12-18", "Moto G", "No carga", "", "POR REVISAR", {}};
    store::Registro despues = antes;
    despues.estado = "REPARADO";
    // Newest first, as the notes below are too. The creation has no earlier state, hence the
    // nullopt.
    const std::vector<store::Cambio> cambios = {
        {2, 1, a_las(hoy, 14, 40), "caja-1", store::Accion::actualizar, antes, despues},
        {1, 1, a_las(hoy, 14, 0), "caja-1", store::Accion::insertar, std::nullopt, antes},
    };
    // Two of the notes share their minute with a change, 14:40 and 14:00, to try the rule for
    // equal times; 14:50 and 14:20 fall before and between the changes.
    const std::vector<store::NotaDetalle> notas = {
        nota("aviso", "", "WhatsApp · REPARADO", a_las(hoy, 14, 50)),
        nota("telefono", "", "11 2233-4455", a_las(hoy, 14, 40)),
        nota("correo", "", "ana@ejemplo.com", a_las(hoy, 14, 20), "caja-2"),
        nota("prometida", "", "20/12/2026", a_las(hoy, 14, 0)),
    };
    struct Caso {
        const char* que;
        std::vector<store::Cambio> cambios;
        std::vector<store::NotaDetalle> notas;
        QStringList lineas;
    };
    // With both kinds the times run 14:50, 14:40, 14:40, 14:20, 14:00, 14:00, the note first in
    // each pair. The other two cases leave one side empty.
    const Caso casos[] = {
        {"both kinds, interleaved",
         cambios,
         notas,
         {"Aviso por WhatsApp · REPARADO · 14:50 · caja-1",
          "Teléfono: (vacío) → 11 2233-4455 · 14:40 · caja-1",
          "Estado: POR REVISAR → REPARADO · 14:40 · caja-1",
          "Correo: (vacío) → ana@ejemplo.com · 14:20 · caja-2",
          "Fecha prometida: (vacío) → 20/12/2026 · 14:00 · caja-1", "Orden creada · 14:00 · caja-1"}},
        {"only the order's changes, as before",
         cambios,
         {},
         {"Estado: POR REVISAR → REPARADO · 14:40 · caja-1", "Orden creada · 14:00 · caja-1"}},
        {"only the details' changes", {}, {notas[0]}, {"Aviso por WhatsApp · REPARADO · 14:50 · caja-1"}},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(describir_historial(caso.cambios, caso.notas, hoy), caso.lineas) << caso.que;
}

// The dialog reads both histories from the store: the details kept, the delivery that erased the code
// and the notice sent stand among the order's own changes, and the code itself appears nowhere.
TEST_F(Historial, ShowsTheDetailsChangesAmongTheOrdersWithoutTheCode)
{
    {
        const auto almacen = store::abrir_almacen("midata.db");
        almacen->crear_si_falta({});
        store::Registro registro{0,  "Ana",         "Celular", "2026-11-30", "Moto G", "No carga",
                                 "", "POR REVISAR", {}};
        // Apart in time, so that each step stands in its own place.
        const auto despues_de_un_rato = [] { std::this_thread::sleep_for(std::chrono::milliseconds(5)); };
        registro.id = almacen->insertar(registro);
        despues_de_un_rato();
        store::Detalles detalles;
        detalles.telefono = "11 2233-4455";
        detalles.tipo_codigo = store::TipoCodigo::pin;
        detalles.codigo = "4827";
        // One save that makes two notes, the telephone's and the code's.
        ASSERT_TRUE(almacen->guardar_detalles(registro.id, detalles));
        despues_de_un_rato();
        // Delivery erases the code within the same update, so that note and the change of status
        // belong together and the note stands above.
        registro.estado = store::estado_entregado;
        almacen->actualizar(registro);
        despues_de_un_rato();
        // Only the means is given; the line expected below also has the status the order had by
        // then, ENTREGADO.
        ASSERT_TRUE(almacen->anotar_aviso(registro.id, "WhatsApp"));
    }
    iniciar_activa();
    // The history opened with Ctrl+H is that of the chosen order, so the row is selected first.
    tree->selectRow(0);
    QTest::keyClick(tree, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(ventana->findChild<DialogoHistorial*>());

    // Four calls to the store make six lines: one for the creation, two for the details, two for
    // the delivery and one for the notice.
    const QStringList esperadas = {
        QStringLiteral("Aviso por WhatsApp · ENTREGADO"),
        QStringLiteral("Código de desbloqueo: borrado al entregar"),
        QStringLiteral("Estado: POR REVISAR → ENTREGADO"),
        QStringLiteral("Código de desbloqueo: cambiado"),
        QStringLiteral("Teléfono: (vacío) → 11 2233-4455"),
        QStringLiteral("Orden creada"),
    };
    const QStringList vistas = lineas("historial_lista");
    ASSERT_EQ(vistas.size(), esperadas.size()) << vistas.join('\n').toStdString();
    for (qsizetype i = 0; i < esperadas.size(); ++i) {
        EXPECT_TRUE(vistas[i].startsWith(esperadas[i] + QStringLiteral(" · "))) << vistas[i].toStdString();
        EXPECT_TRUE(vistas[i].endsWith(QStringLiteral(" · ") + nombre_maquina())) << vistas[i].toStdString();
        // Looks through the whole line, so the code would be found in the part between start and
        // end as well.
        EXPECT_FALSE(vistas[i].contains(QStringLiteral("4827"))) << vistas[i].toStdString();
    }
}
