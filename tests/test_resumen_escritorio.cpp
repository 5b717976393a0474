/*
 * Drives the period summary dialog as its user would, checks what it shows, draws and prints, and
 * separately checks the two functions that choose the chart's amount scale and label spacing. The
 * fixture writes five orders to midata.db, starts the desktop and opens the dialog by shortcut, so
 * the orders have to be stored before iniciar runs. Tests then pick a period through the widgets
 * and read the results back through the fixture's helpers, which find widgets by object name. The
 * expected figures derive from those five orders, so changing one order changes numbers in several
 * tests.
 */
#include "escritorio_prueba.h"
#include "pdf_leido.h"
#include "visor_falso.h"

#include "desk/dialogos/resumen.h"
#include "store/almacen.h"

#include <QBarSeries>
#include <QBarSet>
#include <QCategoryAxis>
#include <QChartView>
#include <QDateEdit>
#include <QDialog>
#include <QGraphicsTextItem>
#include <QLabel>
#include <QListWidget>

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>

using namespace std::chrono_literals;

namespace {

// If an ASSERT in SetUp fails, gtest skips the test body, so the tests use dialogo without
// checking it again. The helpers look their widget up anew on each call and keep no pointer
// between calls.
class Resumen : public EscritorioPrueba {
protected:
    // Today's orders go through the store, so the history sees them; one delivered before the history
    // existed is set to ENTREGADO straight in the file.
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        const QDate hoy = QDate::currentDate();
        auto almacen = store::abrir_almacen("midata.db");
        almacen->crear_si_falta({});
        // Ana, Beto and Carla are received today; Ana and Beto are delivered, giving 1234567.5 +
        // 2500 = 1237067.5. Dora adds 500 once yesterday is in the period, for 1237567.5. Carla's
        // amount is text and adds nothing. Eva's date cannot be read, so no period counts her as
        // received, but she is still listed as waiting.
        const auto guardar = [&](const char* nombre, const QString& fecha, const char* estado,
                                 const char* monto) {
            store::Registro registro;
            registro.nombre = nombre;
            registro.fecha = fecha.toStdString();
            registro.estado = estado;
            registro.monto = std::string(monto);
            // The store gives the number, and both the later actualizar and the raw UPDATE need it
            // to reach the right row. Carla is the third order saved, which is why the tests
            // expect her as #3.
            registro.id = almacen->insertar(registro);
            return registro;
        };
        const QString dia = QStringLiteral("yyyy-MM-dd");
        guardar("Ana", hoy.toString(dia), "ENTREGADO", "1234567.5");
        store::Registro beto = guardar("Beto", hoy.toString(dia), "POR REVISAR", "2500");
        // Delivered by a later update, while Ana is saved as delivered from the start; today's
        // figure of 2 needs both ways to count.
        beto.estado = "ENTREGADO";
        almacen->actualizar(beto);
        guardar("Carla", hoy.toString(dia), "REPARADO", "ochenta");
        const store::Registro dora = guardar("Dora", hoy.addDays(-1).toString(dia), "REVISADO", "500");
        guardar("Eva", QStringLiteral("ayer"), "POR REVISAR", "300");
        // Lets go of the store before a second connection writes to the same file.
        almacen.reset();
        SQLite::Database("midata.db", SQLite::OPEN_READWRITE)
            .exec("UPDATE registros SET Estado = 'ENTREGADO' WHERE Id = " + std::to_string(dora.id));
        iniciar();
        ventana->activateWindow();
        // A shortcut is matched only in the active window, so Ctrl+R sent before activation could
        // be lost.
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        QTest::keyClick(ventana, Qt::Key_R, Qt::ControlModifier);
        // Looking the dialog up right after the key press works only because opening it does not
        // block; a dialog running its own event loop would keep keyClick from returning.
        dialogo = widget<QDialog>("dialogo_resumen");
        ASSERT_TRUE(dialogo);
        ASSERT_TRUE(dialogo->isVisible());
    }

    QString texto(const char* nombre) const { return widget<QLabel>(nombre)->text(); }

    QStringList lineas(const char* nombre) const
    {
        QStringList textos;
        const auto* lista = widget<QListWidget>(nombre);
        for (int i = 0; i < lista->count(); ++i)
            textos << lista->item(i)->text();
        return textos;
    }

    // Flattens the bars by series, set and index, so that one comparison covers both their heights
    // and their number. The static_cast is unchecked: the chart must hold bar series only.
    std::vector<double> barras() const
    {
        std::vector<double> valores;
        const auto* vista = widget<QChartView>("grafico_resumen");
        for (QAbstractSeries* serie : vista->chart()->series())
            for (QBarSet* conjunto : static_cast<QBarSeries*>(serie)->barSets())
                for (int i = 0; i < conjunto->count(); ++i)
                    valores.push_back(conjunto->at(i));
        return valores;
    }

    // The texts the chart draws once laid out, as a reader sees them (elided ones included).
    QStringList textos_dibujados() const
    {
        auto* vista = widget<QChartView>("grafico_resumen");
        // Axes replaced are deleted later; their labels stay in the scene until then.
        for (int i = 0; i < 5; ++i) {
            // Layout and deletion can post further events, hence several rounds. processEvents
            // alone can leave deferred deletions pending, so they are sent by hand.
            QCoreApplication::processEvents();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
        QStringList textos;
        // The scene holds other kinds of items too, so the cast picks out the texts. The order
        // matters: the day and month labels found here are compared with the axis's own list in
        // sequence.
        for (QGraphicsItem* elemento : vista->scene()->items(Qt::AscendingOrder))
            if (const auto* texto = dynamic_cast<QGraphicsTextItem*>(elemento); texto && texto->isVisible())
                textos << texto->toPlainText();
        return textos;
    }

    // Gives null when that side has no axis, more than one, or one that is not a QCategoryAxis, so
    // an ASSERT_TRUE on it also catches an old axis left in the chart after a change of period.
    QCategoryAxis* eje(Qt::Orientation orientacion) const
    {
        const auto ejes = widget<QChartView>("grafico_resumen")->chart()->axes(orientacion);
        return ejes.size() == 1 ? qobject_cast<QCategoryAxis*>(ejes.front()) : nullptr;
    }

    void elegir_periodo(const QString& texto) const
    {
        auto* periodo = widget<QComboBox>("periodo_combobox");
        // A text the list does not hold gives -1, which selects nothing.
        periodo->setCurrentIndex(periodo->findText(texto));
    }

    QDialog* dialogo = nullptr;
    // The initializer can use directorio because the base class is constructed first; the member
    // therefore exists before SetUp starts the desktop.
    VisorFalso visor{directorio.ruta() / "bin"};
};

} // namespace

// What the owner reads for each period, the amounts written as a Spanish reader writes them.
TEST_F(Resumen, ShowsThePeriodsFiguresWithTheirNotesListsAndBars)
{
    const QDate hoy = fecha_actual;
    struct Caso {
        const char* descripcion;
        std::function<void()> elegir;
        QString recibidas;
        QString entregadas;
        QString monto;
        QString notas;
        std::vector<double> barras;
    };
    const QString ilegible = QStringLiteral("1 orden con una fecha de recepción ilegible no se cuenta");
    // The cases run one after another in the same dialog, so each sets the widgets its own period
    // depends on. The unreadable date is noted in all three, even for the month without orders,
    // and the waiting and text-amount lists do not follow the period either.
    const Caso casos[] = {
        {"today, the odd date said apart",
         [&] { elegir_periodo(QStringLiteral("Hoy")); },
         "3",
         "2",
         "$ 1.237.067,50",
         ilegible,
         {1237067.5}},
        {"yesterday and today, the order delivered before the history counted by its received date",
         [&] {
             elegir_periodo(QStringLiteral("Entre dos fechas"));
             widget<QDateEdit>("desde_resumen")->setDate(hoy.addDays(-1));
             widget<QDateEdit>("hasta_resumen")->setDate(hoy);
         },
         "4",
         "3",
         "$ 1.237.567,50",
         QStringLiteral("1 entregada antes del historial, contada por su fecha de recepción\n") + ilegible,
         {500, 1237067.5}},
        {"next month, nothing yet: a bar of nothing for each of its days",
         [&] {
             elegir_periodo(QStringLiteral("Un mes"));
             // addMonths clamps the day, so from 31 January it lands on the last of February and
             // not in March. The number of zero bars expected comes from the same sum.
             widget<QDateEdit>("mes_resumen")->setDate(hoy.addMonths(1));
         },
         "0", "0", "$ 0,00", ilegible,
         std::vector<double>(static_cast<std::size_t>(hoy.addMonths(1).daysInMonth()), 0.0)},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        caso.elegir();
        EXPECT_EQ(texto("recibidas_resumen"), caso.recibidas);
        EXPECT_EQ(texto("entregadas_resumen"), caso.entregadas);
        EXPECT_EQ(texto("monto_resumen"), caso.monto);
        EXPECT_EQ(texto("notas_resumen"), caso.notas);
        // Comparing doubles exactly holds here: amounts that are whole or end in .5 are
        // represented exactly at this size, and so are their sums.
        EXPECT_EQ(barras(), caso.barras);
        EXPECT_EQ(lineas("en_espera_resumen"), (QStringList{QStringLiteral("POR REVISAR: 1 orden · $ 300,00"),
                                                            QStringLiteral("REPARADO: 1 orden · $ 0,00")}));
        EXPECT_EQ(lineas("montos_texto_resumen"), QStringList{QStringLiteral("#3: «ochenta» (en espera)")});
    }
}

// "Imprimir" writes the shown figures to one page, however many bars the period has.
TEST_F(Resumen, PrintsTheFiguresOnOnePage)
{
    const QDate hoy = fecha_actual;
    struct Caso {
        const char* descripcion;
        QDate desde;
        QDate hasta;
        std::vector<std::string> textos;
    };
    // Both cases go through the two date fields, even for a single day. Ten years take in Dora's
    // 500 as well, hence 1.237.567,50 against today's 1.237.067,50.
    const Caso casos[] = {
        {"today",
         hoy,
         hoy,
         {"Resumen del " + hoy.toString(QStringLiteral("dd/MM/yyyy")).toStdString(), "$ 1.237.067,50",
          "#3: «ochenta» (en espera)", "POR REVISAR: 1 orden · $ 300,00",
          "1 orden con una fecha de recepción ilegible no se cuenta"}},
        {"ten years, a bar a month",
         hoy.addYears(-10),
         hoy,
         {"$ 1.237.567,50", hoy.toString(QStringLiteral("MM/yyyy")).toStdString(),
          hoy.addYears(-10).toString(QStringLiteral("MM/yyyy")).toStdString()}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        elegir_periodo(QStringLiteral("Entre dos fechas"));
        widget<QDateEdit>("desde_resumen")->setDate(caso.desde);
        widget<QDateEdit>("hasta_resumen")->setDate(caso.hasta);
        // Keeps what printing writes to standard output out of the test's own output; the captured
        // text is dropped. gtest allows one capture at a time, so each has to end before the next
        // case starts another.
        testing::internal::CaptureStdout();
        widget<QPushButton>("boton_imprimir_resumen")->click();
        testing::internal::GetCapturedStdout();
        // The name carries both ends of the period in ISO form, so the two cases write different
        // files; for today alone the same date stands twice.
        const std::string archivo = "resumen_" + caso.desde.toString(Qt::ISODate).toStdString() + "_" +
                                    caso.hasta.toString(Qt::ISODate).toStdString() + ".pdf";
        EXPECT_EQ(widget<QLabel>("mensaje_label")->text().toStdString(), "PDF generado: " + archivo);
        const PdfLeido pdf(archivo);
        EXPECT_EQ(pdf.paginas(), 1);
        const std::string leido = pdf.texto(0);
        for (const std::string& esperado : caso.textos)
            EXPECT_NE(leido.find(esperado), std::string::npos) << esperado << " in:\n" << leido;
    }
}

// The amounts axis steps by round amounts, whole pesos only, so that no two labels read alike.
TEST(GraficoResumen, ChoosesRoundStepsUpToTheTallestBar)
{
    struct Caso {
        const char* descripcion;
        double mayor;
        double maximo;
        double paso;
        QStringList etiquetas;
    };
    const QStringList hasta_mil{"$ 0", "$ 250", "$ 500", "$ 750", "$ 1.000"};
    const double infinito = std::numeric_limits<double>::infinity();
    // In the rows with a positive, finite amount, maximo is the smallest multiple of paso not
    // below mayor, reached in at most four steps: 1237067.5 in steps of 500000 takes three and
    // ends at 1500000. Zero, negative, infinite and not-a-number amounts share the scale up to
    // 1.000, so the axis never has zero height.
    const Caso casos[] = {
        {"nothing delivered still reads 0 to 1.000", 0, 1000, 250, hasta_mil},
        {"a negative tallest bar reads as nothing", -500, 1000, 250, hasta_mil},
        {"an amount that is not a number reads as nothing", std::nan(""), 1000, 250, hasta_mil},
        {"an infinite amount reads as nothing", infinito, 1000, 250, hasta_mil},
        {"177.301 rounds up to 200.000 in steps of 50.000",
         177301,
         200000,
         50000,
         {"$ 0", "$ 50.000", "$ 100.000", "$ 150.000", "$ 200.000"}},
        {"a tallest bar right on a step takes no step more",
         200000,
         200000,
         50000,
         {"$ 0", "$ 50.000", "$ 100.000", "$ 150.000", "$ 200.000"}},
        {"999 rounds up to 1.000 in steps of 250", 999, 1000, 250, hasta_mil},
        {"one peso steps by a whole peso, not by fractions that would all read $ 0", 1, 1, 1, {"$ 0", "$ 1"}},
        {"12,50 steps by 5, not by 2,50, which would read $ 3 at 2,50",
         12.5,
         15,
         5,
         {"$ 0", "$ 5", "$ 10", "$ 15"}},
        {"31 steps by 10", 31, 40, 10, {"$ 0", "$ 10", "$ 20", "$ 30", "$ 40"}},
        {"millions set apart twice",
         1237067.5,
         1500000,
         500000,
         {"$ 0", "$ 500.000", "$ 1.000.000", "$ 1.500.000"}},
        {"past what 64 bits count, still grouped",
         3.1e19,
         4e19,
         1e19,
         {"$ 0", "$ 10.000.000.000.000.000.000", "$ 20.000.000.000.000.000.000",
          "$ 30.000.000.000.000.000.000", "$ 40.000.000.000.000.000.000"}},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        const EscalaMontos escala = elegir_escala_montos(caso.mayor);
        EXPECT_EQ(escala.maximo, caso.maximo);
        EXPECT_EQ(escala.paso, caso.paso);
        // The last row has labels above 2^64, about 1.8e19, so grouping the digits through a
        // 64-bit integer would not give them.
        EXPECT_EQ(escala.etiquetas, caso.etiquetas);
    }
}

// Under the bars a label goes every so many bars, as few left out as fit.
TEST(GraficoResumen, LeavesOutBarLabelsOnlyWhenTheyCrowd)
{
    struct Caso {
        const char* descripcion;
        int barras;
        double ancho_disponible;
        double ancho_etiqueta;
        bool por_mes;
        int salto;
    };
    // The expected steps agree with keeping one label's width spare: 220 / 20 - 1 leaves 10
    // labels, and 31 bars over 10 round up to 4. Months then go up to a step that suits the
    // calendar. With 290 / 60 - 1, 3 whole labels fit, 13 over 3 rounds up to 5, and 6 is taken.
    // In 620, 9 fit, 121 over 9 rounds up to 14, and 24 is taken. The step is never below 1 nor
    // above the number of bars.
    const Caso casos[] = {
        {"31 days that fit get a label each", 31, 640, 20, false, 1},
        {"31 days in half the room get every other one", 31, 400, 20, false, 2},
        {"31 days in a third of the room get one in four", 31, 220, 20, false, 4},
        {"before the chart is laid out, every bar gets its label", 31, 0, 20, false, 1},
        {"a single bar gets its label", 1, 10, 20, false, 1},
        {"where not even two fit, only the first bar gets one", 3, 30, 20, false, 3},
        {"13 months that fit get a label each", 13, 840, 60, true, 1},
        {"13 months where one in five would fit go by half-years, not by fives", 13, 290, 60, true, 6},
        {"ten years of months in a dialog's width go by every other year", 121, 620, 60, true, 24},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        EXPECT_EQ(
            elegir_salto_etiquetas(caso.barras, caso.ancho_disponible, caso.ancho_etiqueta, caso.por_mes),
            caso.salto);
    }
}

// The chart as drawn in the dialog: amounts as money at round steps, a month's 31 days by number, level.
TEST_F(Resumen, DrawsTheChartsAxesAsMoneyAndDayNumbers)
{
    elegir_periodo(QStringLiteral("Hoy"));
    // The tallest bar is today's 1237067.5, so the axis takes three steps of 500000.
    const QStringList montos{"$ 0", "$ 500.000", "$ 1.000.000", "$ 1.500.000"};
    ASSERT_TRUE(eje(Qt::Vertical));
    EXPECT_EQ(eje(Qt::Vertical)->categoriesLabels(), montos);
    EXPECT_EQ(eje(Qt::Vertical)->max(), 1500000);
    QStringList dibujados = textos_dibujados();
    for (const QString& monto : montos)
        EXPECT_TRUE(dibujados.contains(monto))
            << monto.toStdString() << " not in " << dibujados.join(QStringLiteral(" | ")).toStdString();

    // December has 31 days; last year's has nothing delivered.
    elegir_periodo(QStringLiteral("Un mes"));
    widget<QDateEdit>("mes_resumen")->setDate(QDate(fecha_actual.year() - 1, 12, 1));
    QStringList dias;
    for (int dia = 1; dia <= 31; ++dia)
        dias << QString::number(dia);
    // Lays the chart out again on each call and keeps the texts that are exactly a number from 1
    // to 31. Amount labels start with "$ " and so drop out by themselves.
    const auto dias_dibujados = [&] {
        QStringList vistos;
        for (const QString& texto : textos_dibujados()) {
            // EXPECT and not ASSERT, because gtest's ASSERT macros return without a value and this
            // lambda returns a list.
            EXPECT_FALSE(texto.contains(QStringLiteral("..."))) << texto.toStdString();
            if (dias.contains(texto))
                vistos << texto;
        }
        return vistos;
    };
    ASSERT_TRUE(eje(Qt::Horizontal));
    EXPECT_EQ(eje(Qt::Horizontal)->labelsAngle(), 0);
    EXPECT_EQ(eje(Qt::Vertical)->categoriesLabels(),
              (QStringList{"$ 0", "$ 250", "$ 500", "$ 750", "$ 1.000"}));
    // At the dialog's first width some days may go unlabelled, but what is drawn is whole and starts at 1.
    const int ancho = dialogo->width();
    const QStringList vistos = dias_dibujados();
    // The axis must hold the drawn labels and no others; a category with an empty or cut label
    // would make the lists differ.
    EXPECT_EQ(vistos, eje(Qt::Horizontal)->categoriesLabels());
    ASSERT_FALSE(vistos.isEmpty());
    EXPECT_EQ(vistos.front(), QStringLiteral("1"));
    // Wide enough for a label under each of the 31 days, so a step still kept from the narrower
    // width would show here.
    dialogo->resize(1400, dialogo->height());
    EXPECT_EQ(dias_dibujados(), dias);
    EXPECT_EQ(eje(Qt::Horizontal)->categoriesLabels(), dias);

    // Ten years in the dialog's first width: a bar a month, the months labelled whole, a year apart or more.
    dialogo->resize(ancho, dialogo->height());
    elegir_periodo(QStringLiteral("Entre dos fechas"));
    widget<QDateEdit>("desde_resumen")->setDate(fecha_actual.addYears(-10));
    widget<QDateEdit>("hasta_resumen")->setDate(fecha_actual);
    QStringList meses;
    for (const QString& texto : textos_dibujados()) {
        EXPECT_FALSE(texto.contains(QStringLiteral("..."))) << texto.toStdString();
        // Putting a first day in front tells months from other texts: "03/2021" becomes a valid
        // date, "$ 250" does not.
        if (QDate::fromString(QStringLiteral("01/") + texto, QStringLiteral("dd/MM/yyyy")).isValid())
            meses << texto;
    }
    // Fatal, since the lines below read the first two entries.
    ASSERT_GE(meses.size(), 2);
    EXPECT_EQ(meses, eje(Qt::Horizontal)->categoriesLabels());
    EXPECT_EQ(meses.front(), fecha_actual.addYears(-10).toString(QStringLiteral("MM/yyyy")));
    // The same two month digits on neighbouring labels mean that the step is a whole number of
    // years.
    EXPECT_EQ(meses[1].left(2), meses.front().left(2));
}
