// What waits for someone over the list, and the orders found by the digits of a phone or serial.
#include "escritorio_prueba.h"
#include "pdf_leido.h"
#include "visor_falso.h"

#include "desk/lista/seguimiento_lista.h"
#include "store/almacen.h"
#include "store/detalles.h"

#include <QAction>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QTimer>
#include <QToolButton>

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

using namespace std::chrono;

namespace {

// Builds a record with just what a test searches by. Without a serial the imei stays empty, and a
// test that needs a notice or a promised date sets it on the returned value.
store::Seguimiento seguido(std::int64_t id, std::string telefono, std::string imei = {})
{
    store::Seguimiento seguimiento;
    seguimiento.id = id;
    seguimiento.telefono = std::move(telefono);
    seguimiento.imei = std::move(imei);
    return seguimiento;
}

} // namespace

// The list's own search over the details read: the same rule as the store's, found in one pass.
TEST(SeguimientoLista, FindsAPhoneOrSerialHoweverItIsTyped)
{
    // Four orders share digits on purpose: 1 and 3 hold one phone written two ways, and 4 holds
    // only the last four digits of it. As in the next test, terminar is called after the last
    // agregar and before the first question.
    SeguimientoLista seguimiento;
    seguimiento.agregar(seguido(1, "11 2233-4455"));
    seguimiento.agregar(seguido(2, "+34 612 34 56 78", "35-693803-564380-9"));
    seguimiento.agregar(seguido(3, "(011) 2233-4455"));
    seguimiento.agregar(seguido(4, "4455"));
    seguimiento.terminar();
    struct Caso {
        const char* tecleado;
        std::vector<std::int64_t> halladas;
    };
    // Separators and the prefixes +54 9, 0034 and 011 make no difference, so "+54 9 11 2233 4455"
    // finds orders 1 and 3. Six digits from the middle of a serial are enough (693803), but four
    // find nothing, not even order 4, whose whole phone is 4455. Text without digits gives an
    // empty list.
    const Caso casos[] = {
        {"11 2233-4455", {1, 3}},
        {"+54 9 11 2233 4455", {1, 3}},
        {"1122334455", {1, 3}},
        {"011 2233 4455", {1, 3}},
        {"2233", {}},
        {"612345678", {2}},
        {"0034 612 345 678", {2}},
        {"356938035643809", {2}},
        {"693803", {2}},
        {"4455", {}},
        {"11 2233-4456", {}},
        {"sin cifras", {}},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(seguimiento.por_digitos(caso.tecleado), caso.halladas) << caso.tecleado;
}

TEST(SeguimientoLista, TellsWhatWaitsForSomeone)
{
    // A fixed day, passed to each question, keeps the results independent of the clock.
    const sys_days hoy = 2026y / December / 18;
    SeguimientoLista seguimiento;
    // Adds an order with a notice given at 15:00 UTC on the chosen day. The estado kept in the
    // notice is the one the customer was told, which may differ from the order's status asked
    // about later.
    const auto con_aviso = [&](std::int64_t id, const char* estado, sys_days cuando,
                               std::string prometida = {}) {
        store::Seguimiento leido = seguido(id, "");
        leido.aviso =
            store::Aviso{time_point_cast<milliseconds>(cuando + hours(15)), "WhatsApp", estado, "caja-1"};
        leido.prometida = std::move(prometida);
        seguimiento.agregar(leido);
    };
    con_aviso(2, "REPARADO", hoy - days(12));
    con_aviso(3, "REPARADO", hoy - days(1), "10/12/2026");
    // Orders 4 and 5 have no notice and differ by one day in the promised date, the day before hoy
    // and hoy itself, to fix where lateness begins. Order 1 is never added, so its cases cover an
    // order without details.
    store::Seguimiento vencida = seguido(4, "");
    vencida.prometida = "17/12/2026";
    seguimiento.agregar(vencida);
    store::Seguimiento a_tiempo = seguido(5, "");
    a_tiempo.prometida = "18/12/2026";
    seguimiento.agregar(a_tiempo);
    seguimiento.terminar();

    using P = SeguimientoLista::Pendiente;
    struct Caso {
        const char* descripcion;
        std::int64_t id;
        const char* estado;
        bool por_avisar, sin_retirar, vencida;
    };
    // The three answers are independent, so one order may wait in two ways. Order 2 was told
    // REPARADO: if its status is now SIN REPARACION it has to be told again, and it still counts
    // as not collected. ENTREGADO clears all three, even for order 3 with its notice and its past
    // date.
    const Caso casos[] = {
        {"repaired, no details, never told", 1, "REPARADO", true, false, false},
        {"not repairable, never told", 1, "SIN REPARACION", true, false, false},
        {"being repaired waits for nobody", 1, "EN REPARACION", false, false, false},
        {"told it was repaired", 2, "REPARADO", false, true, false},
        {"told it was repaired, then found not repairable", 2, "SIN REPARACION", true, true, false},
        {"told, and past its promised date", 3, "REPARADO", false, true, true},
        {"delivered waits for nobody", 3, "ENTREGADO", false, false, false},
        {"promised yesterday", 4, "EN REPARACION", false, false, true},
        {"promised today is not late yet", 5, "EN REPARACION", false, false, false},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(seguimiento.pendiente(P::por_avisar, caso.id, caso.estado, hoy), caso.por_avisar)
            << caso.descripcion;
        EXPECT_EQ(seguimiento.pendiente(P::sin_retirar, caso.id, caso.estado, hoy), caso.sin_retirar)
            << caso.descripcion;
        EXPECT_EQ(seguimiento.pendiente(P::vencida, caso.id, caso.estado, hoy), caso.vencida)
            << caso.descripcion;
    }
    // The notice of 6 December seen from the 18th gives 12 days. An order with no notice gives
    // nullopt, so it can't be taken for one told today, which gives 0.
    EXPECT_EQ(seguimiento.dias_desde_aviso(2, hoy), 12);
    EXPECT_EQ(seguimiento.dias_desde_aviso(1, hoy), std::nullopt);
    // Told at 15:00 UTC: in a zone ten hours ahead that was already the next day.
    EXPECT_EQ(seguimiento.dias_desde_aviso(3, hoy, hours(10)), 0);
}

namespace {

// Prepares four orders whose waiting is known beforehand. preparar has to run before iniciar, so
// that the window finds the orders, their details and the notices already in the database.
class QuienEspera : public EscritorioPrueba {
protected:
    // Ana's radio repaired and never told, Beto's phone told 5 days ago, Carla's told 20 days ago and
    // promised long ago, Dora's delivered.
    void preparar()
    {
        const auto almacen = store::abrir_almacen("midata.db");
        almacen->crear_si_falta({});
        // The details are stored under the id that insertar returns, so the order has to be
        // inserted first. An empty phone or promised date stands for one not given.
        const auto guardar = [&](const char* nombre, const char* estado, const char* telefono,
                                 const char* prometida = "") {
            store::Registro registro;
            registro.nombre = nombre;
            registro.producto = "Celular";
            registro.estado = estado;
            registro.monto = std::string("100");
            const std::int64_t id = almacen->insertar(registro);
            store::Detalles detalles;
            detalles.telefono = telefono;
            detalles.prometida = prometida;
            almacen->guardar_detalles(id, detalles);
            return id;
        };
        ana = guardar("Ana", "REPARADO", "11 2233-4455");
        beto = guardar("Beto", "REPARADO", "351 444-5555");
        carla = guardar("Carla", "REPARADO", "", "01/01/2020");
        guardar("Dora", "ENTREGADO", "");
        almacen->anotar_aviso(beto, "WhatsApp");
        almacen->anotar_aviso(carla, "WhatsApp");
        // Gives the moment so many days ago as milliseconds since the epoch, written as text to go
        // straight into the SQL.
        const auto hace = [](int dias) {
            return std::to_string(
                duration_cast<milliseconds>((system_clock::now() - days(dias)).time_since_epoch()).count());
        };
        // anotar_aviso comes first and these updates then move the notice into the past; the other
        // way round, the new notice would replace the old hour. Beto ends at 5 days and Carla at
        // 20, which fixes their order in the list.
        store::sqlite::Conexion("midata.db")
            .escribir("UPDATE detalles SET aviso_hora = " + hace(5) + " WHERE id = " + std::to_string(beto));
        store::sqlite::Conexion("midata.db")
            .escribir("UPDATE detalles SET aviso_hora = " + hace(20) +
                      " WHERE id = " + std::to_string(carla));
    }

    QToolButton* boton(const char* nombre) { return widget<QToolButton>(nombre); }
    // The ids come in row order, so comparing them checks the sorting as well as which orders are
    // shown.
    std::vector<std::int64_t> ids_mostrados() const
    {
        std::vector<std::int64_t> ids;
        for (int fila = 0; fila < modelo->rowCount(); ++fila)
            ids.push_back(modelo->id(fila));
        return ids;
    }

    // Filled in by preparar and 0 until then. Dora's id isn't kept, as no test asks for her by it.
    std::int64_t ana = 0, beto = 0, carla = 0;
};

} // namespace

TEST_F(QuienEspera, EachButtonCountsAndShowsWhatWaitsAndASearchLetsItGo)
{
    // The counts reach the buttons some time after iniciar, so the first comparison is retried
    // until it holds. Ana is the one to tell, Beto and Carla haven't collected, and Carla is also
    // late by her date of 01/01/2020.
    preparar();
    iniciar();
    QTRY_COMPARE(boton("por_avisar_button")->text(), QStringLiteral("Por &avisar 1"));
    EXPECT_EQ(boton("sin_retirar_button")->text(), QStringLiteral("Sin &retirar 2"));
    EXPECT_EQ(boton("vencidas_button")->text(), QStringLiteral("&Vencidas 1"));
    EXPECT_TRUE(tree->isColumnHidden(ModeloRegistros::columna_aviso));

    boton("sin_retirar_button")->click();
    EXPECT_EQ(ids_mostrados(), (std::vector<std::int64_t>{carla, beto})) << "the longest waiting first";
    EXPECT_TRUE(boton("sin_retirar_button")->isChecked());
    EXPECT_FALSE(tree->isColumnHidden(ModeloRegistros::columna_aviso))
        << "the days since the notice in sight";
    EXPECT_EQ(modelo->texto(0, ModeloRegistros::columna_aviso), QStringLiteral("20 días"));
    EXPECT_TRUE(widget<QLabel>("cantidad_label")->text().contains(QStringLiteral("Sin retirar")));

    boton("vencidas_button")->click();
    EXPECT_EQ(ids_mostrados(), std::vector<std::int64_t>{carla});
    EXPECT_FALSE(boton("sin_retirar_button")->isChecked()) << "one at a time";
    EXPECT_TRUE(tree->isColumnHidden(ModeloRegistros::columna_aviso));

    boton("por_avisar_button")->click();
    EXPECT_EQ(ids_mostrados(), std::vector<std::int64_t>{ana});
    // Pressing the checked button again removes the narrowing, and all four orders return, Dora's
    // delivered one included.
    boton("por_avisar_button")->click();
    EXPECT_EQ(modelo->rowCount(), 4) << "the same button again lets it go";

    // The list is narrowed again so that the search has something to release. Beto isn't overdue,
    // so he can appear only if the search looks beyond the orders that Vencidas had left.
    boton("vencidas_button")->click();
    auto* busqueda = widget<QLineEdit>("busqueda_entry");
    escribir(busqueda, QStringLiteral("Beto"));
    QTRY_COMPARE(ids_mostrados(), std::vector<std::int64_t>{beto});
    EXPECT_FALSE(boton("vencidas_button")->isChecked()) << "a search takes the list's narrowing";
    EXPECT_FALSE(widget<QLabel>("cantidad_label")->text().contains(QStringLiteral("Vencidas")));
}

TEST_F(QuienEspera, ThePhoneFindsItsOrderHoweverTypedAndItsColumnShowsOnRequest)
{
    preparar();
    iniciar();
    // Phones belong to the details, so the test waits until the model has them before searching by
    // one.
    QTRY_VERIFY(modelo->seguimiento() != nullptr);
    auto* busqueda = widget<QLineEdit>("busqueda_entry");
    for (const QString& tecleado : {QStringLiteral("11 2233-4455"), QStringLiteral("+54 9 11 2233 4455"),
                                    QStringLiteral("1122334455")}) {
        busqueda->clear();
        escribir(busqueda, tecleado);
        QTRY_COMPARE(ids_mostrados(), std::vector<std::int64_t>{ana});
    }

    EXPECT_TRUE(tree->isColumnHidden(ModeloRegistros::columna_telefono)) << "off by default";
    busqueda->clear();
    QHeaderView* encabezado = tree->horizontalHeader();
    // The timer is set before the menu is asked for, because its callback has to run while the
    // menu is open. It takes the active popup, triggers the first action, which shows the phone
    // column, and closes the menu so that the emit below can return.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        ASSERT_NE(menu, nullptr);
        menu->actions().front()->trigger();
        menu->close();
    });
    emit encabezado->customContextMenuRequested(QPoint(10, 5));
    EXPECT_FALSE(tree->isColumnHidden(ModeloRegistros::columna_telefono));
    // The row is looked up by id, so the check doesn't depend on where Beto stands in the list.
    const std::optional<int> fila = modelo->fila_de_id(beto);
    ASSERT_TRUE(fila);
    EXPECT_EQ(modelo->texto(*fila, ModeloRegistros::columna_telefono), QStringLiteral("351 444-5555"));
    EXPECT_EQ(modelo->headerData(ModeloRegistros::columna_telefono, Qt::Horizontal).toString(),
              QStringLiteral("Teléfono"));
}

// Ctrl+R tells, beside the period's figures, what waits for someone as the buttons over the list count it,
// counted afresh each time it opens, and prints it.
TEST_F(QuienEspera, TheSummaryShowsTheButtonsCountsEachTimeItOpensAndPrintsThem)
{
    preparar();
    iniciar();
    // Ctrl+R is a window shortcut, and Qt delivers shortcuts only to the active window.
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    QTRY_COMPARE(boton("por_avisar_button")->text(), QStringLiteral("Por &avisar 1"));
    struct Cuenta {
        const char* boton;
        const char* etiqueta;
        QString nombre;
    };
    const Cuenta cuentas[] = {
        {"por_avisar_button", "por_avisar_resumen", QStringLiteral("Por avisar")},
        {"sin_retirar_button", "sin_retirar_resumen", QStringLiteral("Sin retirar")},
        {"vencidas_button", "vencidas_resumen", QStringLiteral("Vencidas")},
    };
    // The count a button shows, after its name.
    const auto cuenta_boton = [&](const char* nombre) { return boton(nombre)->text().section(' ', -1); };
    QTest::keyClick(ventana, Qt::Key_R, Qt::ControlModifier);
    auto* dialogo = widget<QDialog>("dialogo_resumen");
    ASSERT_TRUE(dialogo && dialogo->isVisible());
    // The expected text is built from the button itself: "Sin &retirar 2" ends in "2", which gives
    // "Sin retirar: 2". The name is written apart in each Cuenta because the button's text carries
    // the & of its shortcut key.
    for (const Cuenta& cuenta : cuentas)
        EXPECT_EQ(widget<QLabel>(cuenta.etiqueta)->text(), cuenta.nombre + ": " + cuenta_boton(cuenta.boton))
            << cuenta.boton;
    EXPECT_EQ(widget<QLabel>("sin_retirar_resumen")->text(), QStringLiteral("Sin retirar: 2"));

    // Ana is told and the list read afresh: the same window, opened again from the list's menu, counts anew.
    const auto almacen = store::abrir_almacen("midata.db");
    // The notice moves Ana from one count to another: Por avisar falls from 1 to 0 and Sin retirar
    // rises from 2 to 3. Vencidas stays at 1.
    ASSERT_TRUE(almacen->anotar_aviso(ana, "WhatsApp"));
    widget<QPushButton>("ver_todos_button")->click();
    QTRY_COMPARE(boton("por_avisar_button")->text(), QStringLiteral("Por &avisar 0"));
    tree->findChild<QAction*>(QStringLiteral("accion_resumen"))->trigger();
    ASSERT_EQ(widget<QDialog>("dialogo_resumen"), dialogo);
    for (const Cuenta& cuenta : cuentas)
        EXPECT_EQ(widget<QLabel>(cuenta.etiqueta)->text(), cuenta.nombre + ": " + cuenta_boton(cuenta.boton))
            << cuenta.boton;
    EXPECT_EQ(widget<QLabel>("sin_retirar_resumen")->text(), QStringLiteral("Sin retirar: 3"));

    const VisorFalso visor{directorio.ruta() / "bin"};
    // What printing writes to standard output is captured and dropped, to keep it out of the
    // test's own output.
    testing::internal::CaptureStdout();
    widget<QPushButton>("boton_imprimir_resumen")->click();
    testing::internal::GetCapturedStdout();
    const QString hecho = widget<QLabel>("mensaje_label")->text();
    ASSERT_TRUE(hecho.startsWith(QStringLiteral("PDF generado: resumen_"))) << hecho.toStdString();
    // The message is the only place the test learns the file's name, so the prefix is cut off and
    // the rest is opened as the PDF.
    const std::string archivo = hecho.mid(QStringLiteral("PDF generado: ").size()).toStdString();
    const std::string leido = PdfLeido(archivo).texto(0);
    EXPECT_NE(leido.find("Por avisar: 0 · Sin retirar: 3 · Vencidas: 1"), std::string::npos) << leido;
}

// Details the list could not read are not counted as none: the summary says it does not know.
TEST_F(QuienEspera, TheSummarySaysADashForCountsTheListCouldNotRead)
{
    guardar_orden("Ana", "Celular", "REPARADO");
    // Both tables are made before the program starts, with a single column it doesn't use. Reading
    // the details then fails while the orders themselves can still be listed.
    for (const char* tabla : {"detalles", "historial_detalles"})
        store::sqlite::Conexion("midata.db").escribir("CREATE TABLE " + std::string(tabla) + " (otra TEXT)");
    iniciar();
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    // The read aside fails meanwhile, and says so on standard error only.
    QTest::qWait(200);
    QTest::keyClick(ventana, Qt::Key_R, Qt::ControlModifier);
    // Ana is repaired and has no notice, so a list that took unread details for absent ones would
    // show 1 here instead of the dash.
    EXPECT_EQ(widget<QLabel>("por_avisar_resumen")->text(), QStringLiteral("Por avisar: —"));
    EXPECT_EQ(widget<QLabel>("sin_retirar_resumen")->text(), QStringLiteral("Sin retirar: —"));
    EXPECT_EQ(widget<QLabel>("vencidas_resumen")->text(), QStringLiteral("Vencidas: —"));
}
