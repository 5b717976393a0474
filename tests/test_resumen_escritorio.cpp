#include "escritorio_prueba.h"
#include "pdf_leido.h"
#include "visor_falso.h"

#include "store/almacen.h"

#include <QBarSeries>
#include <QBarSet>
#include <QChartView>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QListWidget>

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <filesystem>
#include <functional>

using namespace std::chrono_literals;

namespace {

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
        const auto guardar = [&](const char* nombre, const QString& fecha, const char* estado,
                                 const char* monto) {
            store::Registro registro;
            registro.nombre = nombre;
            registro.fecha = fecha.toStdString();
            registro.estado = estado;
            registro.monto = std::string(monto);
            registro.id = almacen->insertar(registro);
            return registro;
        };
        const QString dia = QStringLiteral("yyyy-MM-dd");
        guardar("Ana", hoy.toString(dia), "ENTREGADO", "1234567.5");
        store::Registro beto = guardar("Beto", hoy.toString(dia), "POR REVISAR", "2500");
        beto.estado = "ENTREGADO";
        almacen->actualizar(beto);
        guardar("Carla", hoy.toString(dia), "REPARADO", "ochenta");
        const store::Registro dora = guardar("Dora", hoy.addDays(-1).toString(dia), "REVISADO", "500");
        guardar("Eva", QStringLiteral("ayer"), "POR REVISAR", "300");
        almacen.reset();
        SQLite::Database("midata.db", SQLite::OPEN_READWRITE)
            .exec("UPDATE registros SET Estado = 'ENTREGADO' WHERE Id = " + std::to_string(dora.id));
        iniciar();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        QTest::keyClick(ventana, Qt::Key_R, Qt::ControlModifier);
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

    void elegir_periodo(const QString& texto) const
    {
        auto* periodo = widget<QComboBox>("periodo_combobox");
        periodo->setCurrentIndex(periodo->findText(texto));
    }

    QDialog* dialogo = nullptr;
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
        testing::internal::CaptureStdout();
        widget<QPushButton>("boton_imprimir_resumen")->click();
        testing::internal::GetCapturedStdout();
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
