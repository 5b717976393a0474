// The day's cash in the window: what the store keeps of the payments, added as the closing counts it, on
// a file and on a server.
#include "escritorio_prueba.h"
#include "pdf_leido.h"
#include "servidor_postgres.h"
#include "visor_falso.h"

#include "desk/orden/miles.h"
#include "store/almacen.h"
#include "store/caja.h"
#include "store/resumen.h"

#include <QAction>
#include <QDateEdit>
#include <QDialog>
#include <QLabel>
#include <QListWidget>

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <string>
#include <vector>

namespace {

using store::TipoPago;

// QDate gives plain ints, while month and day are built only from unsigned, hence the casts.
store::Dia dia_de(QDate fecha)
{
    return store::Dia(std::chrono::year(fecha.year()),
                      std::chrono::month(static_cast<unsigned>(fecha.month())),
                      std::chrono::day(static_cast<unsigned>(fecha.day())));
}

// devuelve is the number of the earlier payment that a refund gives back; 0, the default, is for a
// payment that is no refund.
store::PagoNuevo cobro(TipoPago tipo, std::int64_t centavos, const char* metodo, const char* atendio,
                       std::int64_t devuelve = 0)
{
    store::PagoNuevo pago;
    pago.tipo = tipo;
    pago.centavos = centavos;
    pago.metodo = metodo;
    pago.atendio = atendio;
    pago.devuelve = devuelve;
    return pago;
}

// Payments on two orders, kept today through the store; then two of them moved to yesterday's noon, as
// if taken then.
class Caja : public EscritorioPrueba, public testing::WithParamInterface<const char*> {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // By default ajuste names a file; for the server it is replaced by a newly made base
        // before anything is opened with it.
        if (std::string(GetParam()) == "postgres") {
            EXIGIR_SERVIDOR_POSTGRES();
            ajuste = servidor_postgres::crear_base();
        }
        // Read once, so that the orders, the expected titles and the file name all count from the
        // same day.
        hoy = QDate::currentDate();
        almacen = store::abrir_almacen(ajuste);
        almacen->crear_si_falta({});
        // Two delivered orders of 50000 pesos each: the Resumen's $ 100.000,00 is their sum.
        // Payments are in centavos instead, so 1500050 below is $ 15.000,50.
        for (const char* nombre : {"Ana", "Beto"}) {
            store::Registro registro;
            registro.nombre = nombre;
            registro.fecha = hoy.toString(Qt::ISODate).toStdString();
            registro.estado = "ENTREGADO";
            registro.monto = std::string("50000");
            ordenes.push_back(almacen->insertar(registro));
        }
        // EXPECT and not ASSERT, because ASSERT can only leave a function without a result, and
        // this one returns the payment's number, which the refund and the move to yesterday need.
        const auto registrar = [&](std::int64_t orden, const store::PagoNuevo& pago) {
            const store::Aceptacion hecho = almacen->registrar_pago(orden, pago);
            EXPECT_TRUE(hecho.aceptada()) << hecho.motivo;
            return hecho.numero;
        };
        // The four payments that stay today leave 1500050 - 500025 = 1000025 in cash, shown as $
        // 10.000,25. The two registered last go to yesterday and add 70000 in cash and 25 by
        // another method, so both days together hold $ 10.700,25 in cash.
        const std::int64_t sena = registrar(ordenes[0], cobro(TipoPago::sena, 1500050, "Efectivo", "Laura"));
        registrar(ordenes[0], cobro(TipoPago::pago, 3000000, "Tarjeta", "Laura"));
        registrar(ordenes[1], cobro(TipoPago::pago, 123456789, "Transferencia", "Marcos"));
        registrar(ordenes[0], cobro(TipoPago::devolucion, 500025, "Efectivo", "Marcos", sena));
        const std::int64_t de_ayer = registrar(ordenes[1], cobro(TipoPago::sena, 70000, "Efectivo", "Laura"));
        const std::int64_t otro_de_ayer = registrar(ordenes[1], cobro(TipoPago::pago, 25, "Otro", "Marcos"));
        // cobro sets no hour, so it is changed in the base itself. Noon is far from both
        // midnights, and a clock change of an hour could not move it into another day.
        const auto mediodia = store::inicio_dia(dia_de(hoy.addDays(-1))) + std::chrono::hours(12);
        const std::string mover =
            "UPDATE pagos SET hora = " + std::to_string(mediodia.time_since_epoch().count()) +
            " WHERE numero IN (" + std::to_string(de_ayer) + ", " + std::to_string(otro_de_ayer) + ")";
        // The statement is the same for both bases and only the way to run it differs, since
        // ajuste is a file's path only under SQLite. The window is started later, so it reads the
        // payments already moved.
        if (std::string(GetParam()) == "postgres")
            servidor_postgres::ejecutar_sql(ajuste, mover);
        else
            SQLite::Database(ajuste, SQLite::OPEN_READWRITE).exec(mover);
    }

    void abrir()
    {
        iniciar(std::filesystem::path(ajuste));
        widget<QAction>("accion_caja")->trigger();
        dialogo = widget<QDialog>("dialogo_caja");
        ASSERT_TRUE(dialogo);
        ASSERT_TRUE(dialogo->isVisible());
    }

    // What store::Caja adds of the order's payments kept between the two days, read order by order.
    store::Caja esperada(QDate desde, QDate hasta) const
    {
        store::Caja caja;
        for (const std::int64_t orden : ordenes)
            for (const store::Pago& pago : almacen->pagos(orden)) {
                // Both end days count: today alone takes four of the six payments, yesterday to
                // today takes all six.
                const store::Dia dia = store::dia_de(pago.hora);
                if (dia >= dia_de(desde) && dia <= dia_de(hasta))
                    caja.agregar(pago);
            }
        return caja;
    }

    void elegir(QDate desde, QDate hasta) const
    {
        // Index 0 is the choice of a single day and 1 that of a range. Both dates are set either
        // way, so that neither field keeps a day from the case before.
        auto* periodo = widget<QComboBox>("periodo_caja");
        periodo->setCurrentIndex(desde == hasta ? 0 : 1);
        widget<QDateEdit>("desde_caja")->setDate(desde);
        widget<QDateEdit>("hasta_caja")->setDate(hasta);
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

    static QStringList escribir(const std::map<std::string, std::int64_t>& montos)
    {
        // A std::map goes through its names in sorted order, so comparing with lineas() also fixes
        // the order in which the window lists methods and people.
        QStringList textos;
        for (const auto& [nombre, centavos] : montos)
            textos << QString::fromStdString(nombre) + QStringLiteral(": ") + texto_pesos(centavos);
        return textos;
    }

    std::string ajuste = "midata.db";
    std::unique_ptr<store::Almacen> almacen;
    // Ana's order first, then Beto's; SetUp registers the payments by these positions.
    std::vector<std::int64_t> ordenes;
    QDate hoy;
    QDialog* dialogo = nullptr;
    VisorFalso visor{directorio.ruta() / "bin"};
};

} // namespace

// Every figure shown is the one store::Caja adds of the same payments; the cash is checked to the cent.
TEST_P(Caja, ShowsWhatThePaymentsOfTheDayOrRangeAddUpTo)
{
    abrir();
    struct Caso {
        const char* descripcion;
        QDate desde;
        QDate hasta;
        QString titulo;
        // Written out by hand, while the other figures are compared with store::Caja: an error
        // inside that sum would be the same on both sides and show only here.
        QString efectivo;
        bool sin_cobros;
    };
    const QString dia = QStringLiteral("dd/MM/yyyy");
    const Caso casos[] = {
        {"today, as it opens", hoy, hoy, QStringLiteral("Caja del ") + hoy.toString(dia),
         QStringLiteral("$ 10.000,25"), false},
        {"yesterday and today", hoy.addDays(-1), hoy,
         QStringLiteral("Caja del %1 al %2").arg(hoy.addDays(-1).toString(dia), hoy.toString(dia)),
         QStringLiteral("$ 10.700,25"), false},
        {"tomorrow, nothing taken yet", hoy.addDays(1), hoy.addDays(1),
         QStringLiteral("Caja del ") + hoy.addDays(1).toString(dia), QStringLiteral("$ 0,00"), true},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        // The first case leaves the dialog untouched, which checks that it opens on today by
        // itself.
        if (caso.desde != hoy || caso.hasta != hoy)
            elegir(caso.desde, caso.hasta);
        const store::Caja caja = esperada(caso.desde, caso.hasta);
        EXPECT_EQ(texto("titulo_caja"), caso.titulo);
        // The label's text is the same in every case; only its visibility tells whether there were
        // payments.
        EXPECT_EQ(widget<QLabel>("sin_cobros_caja")->isVisible(), caso.sin_cobros);
        EXPECT_EQ(texto("sin_cobros_caja"), QStringLiteral("Sin cobros en el período"));
        EXPECT_EQ(texto("cantidad_caja"), QString::number(caja.cantidad));
        EXPECT_EQ(texto("senas_caja"), texto_pesos(caja.de_tipo(TipoPago::sena)));
        EXPECT_EQ(texto("pagos_caja"), texto_pesos(caja.de_tipo(TipoPago::pago)));
        EXPECT_EQ(texto("devoluciones_caja"), texto_pesos(caja.de_tipo(TipoPago::devolucion)));
        EXPECT_EQ(texto("neto_caja"), texto_pesos(caja.neto()));
        EXPECT_EQ(lineas("metodos_caja"), escribir(caja.por_metodo));
        EXPECT_EQ(lineas("personas_caja"), escribir(caja.por_persona));
        EXPECT_EQ(texto("efectivo_caja"),
                  QStringLiteral("En efectivo, la caja debe tener: ") + caso.efectivo);
    }
}

// "Imprimir cierre" writes the shown day to its one page and says where.
TEST_P(Caja, PrintsTheClosingOfTheShownDay)
{
    abrir();
    // What the click writes to standard output is captured and dropped, to keep it out of the
    // test's own output.
    testing::internal::CaptureStdout();
    widget<QPushButton>("boton_imprimir_caja")->click();
    testing::internal::GetCapturedStdout();
    const std::string archivo = "cierre_caja_" + hoy.toString(Qt::ISODate).toStdString() + ".pdf";
    EXPECT_EQ(widget<QLabel>("mensaje_label")->text().toStdString(), "PDF generado: " + archivo);
    const PdfLeido pdf(archivo);
    EXPECT_EQ(pdf.paginas(), 1);
    const std::string leido = pdf.texto(0);
    // Today's payments are 3000000 + 123456789 = 126456789 centavos. Had yesterday's 25 come in,
    // the page would say $ 1.264.568,14 instead.
    for (const std::string& esperado :
         {std::string("Cierre de caja"), "Del " + hoy.toString(QStringLiteral("dd/MM/yyyy")).toStdString(),
          std::string("$ 1.264.567,89"), std::string("En efectivo, la caja debe tener: $ 10.000,25"),
          std::string("Contado en la caja")})
        EXPECT_NE(leido.find(esperado), std::string::npos) << esperado << " in:\n" << leido;
}

INSTANTIATE_TEST_SUITE_P(Almacenes, Caja, testing::Values("sqlite", "postgres"),
                         [](const testing::TestParamInfo<const char*>& parametro) {
                             return std::string(parametro.param);
                         });

using CajaArchivo = Caja;

// Ctrl+J opens today's; the Resumen's "Caja…" opens the days it shows, and its delivered amount says
// beside it what was collected meanwhile, net of the refund.
TEST_P(CajaArchivo, OpensByItsKeyAndFromTheResumenWhichSaysWhatWasCollected)
{
    // abrir() is not used, because here the key itself has to open the dialog.
    iniciar();
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    QTest::keyClick(ventana, Qt::Key_J, Qt::ControlModifier);
    dialogo = widget<QDialog>("dialogo_caja");
    ASSERT_TRUE(dialogo);
    EXPECT_TRUE(dialogo->isVisible());
    // 1500050 + 3000000 + 123456789 - 500025 = 127456814 centavos.
    EXPECT_EQ(texto("neto_caja"), QStringLiteral("$ 1.274.568,14"));
    // This only hides the dialog: the same pointer is checked for visibility again after the
    // Resumen's button.
    dialogo->reject();

    widget<QAction>("accion_resumen")->trigger();
    auto* periodo = widget<QComboBox>("periodo_combobox");
    ASSERT_TRUE(periodo);
    periodo->setCurrentIndex(periodo->findText(QStringLiteral("Entre dos fechas")));
    widget<QDateEdit>("desde_resumen")->setDate(hoy.addDays(-1));
    widget<QDateEdit>("hasta_resumen")->setDate(hoy);
    EXPECT_EQ(texto("monto_resumen"), QStringLiteral("$ 100.000,00"));
    // Yesterday's 70025 centavos join today's net: 127456814 + 70025 = 127526839. The delivered
    // amount above comes from the orders' own amounts, not from their payments.
    EXPECT_EQ(texto("cobrado_resumen"), QStringLiteral("cobrado: $ 1.275.268,39"));
    widget<QPushButton>("boton_caja_resumen")->click();
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_EQ(widget<QDateEdit>("desde_caja")->date(), hoy.addDays(-1));
    EXPECT_EQ(widget<QDateEdit>("hasta_caja")->date(), hoy);
    EXPECT_EQ(texto("neto_caja"), QStringLiteral("$ 1.275.268,39"));
}

// The alias gives this test a suite name of its own, so that it runs on the file alone while the
// tests under Caja run on both bases.
INSTANTIATE_TEST_SUITE_P(Archivo, CajaArchivo, testing::Values("sqlite"),
                         [](const testing::TestParamInfo<const char*>& parametro) {
                             return std::string(parametro.param);
                         });
