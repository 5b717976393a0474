/*
 * Drives the printer page of a settings dialog through its widgets and checks what reaches the
 * settings file and the print queues. abrir opens the dialog and finds the widgets by object name.
 * Queue names and print results arrive later, so a test waits with esperar_colas before it picks a
 * queue from a list and with esperar_resultado before it reads what was printed. One test changes
 * two settings and compares the whole saved file; the other prints from unsaved choices and checks
 * that the file stays as it was.
 */
#include "colas_prueba.h"
#include "escritorio_prueba.h"
#include "lector_escpos.h"
#include "pdf_leido.h"

#include "desk/dialogos/taller.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTabWidget>
#include <QToolButton>

#include <fstream>
#include <iterator>

namespace {

// Reads in binary, so the comparison covers the exact bytes, line ends included. A file that
// cannot be opened gives an empty string.
std::string leer_texto(const char* nombre)
{
    std::ifstream entrada(nombre, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

// The ⚙ dialog opened on its "Impresoras" page, with a throwaway CUPS server to list and to print on.
class ImpresorasTaller : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        EXIGIR_SERVIDOR_CUPS();
    }

    // May be called again in one test, once the dialog was closed, and then points the members at
    // the new widgets. Its assertions return from this function alone, which is why callers check
    // HasFatalFailure() before using them.
    void abrir()
    {
        if (!escritorio)
            iniciar();
        // A dialog closed earlier may still wait for its deferred deletion as a child of the
        // window, and findChild could return that one. Delivering the pending deletions first
        // leaves just the new dialog to be found.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        widget<QToolButton>("boton_taller")->click();
        dialogo = ventana->findChild<DialogoTaller*>();
        ASSERT_TRUE(dialogo);
        hijo<QTabWidget>("paginas_taller")->setCurrentWidget(hijo<QWidget>("pagina_impresoras"));
        destino = hijo<QComboBox>("destino_impresion");
        impresora = hijo<QComboBox>("impresora_impresion");
        copias = hijo<QSpinBox>("copias_impresion");
        dos_copias = hijo<QCheckBox>("dos_copias_impresion");
        ticketera = hijo<QComboBox>("ticketera_impresion");
        columnas = hijo<QComboBox>("columnas_ticket");
        codigos = hijo<QComboBox>("codigos_ticket");
        numero_codigos = hijo<QSpinBox>("numero_codigos_ticket");
        imagen = hijo<QCheckBox>("imagen_ticket");
        etiquetadora = hijo<QComboBox>("etiquetadora_impresion");
        formato = hijo<QComboBox>("formato_etiqueta");
        resultado = hijo<QLabel>("resultado_impresoras");
        // findChild gives null for a wrong name or a wrong type. Checking them together here lets
        // the tests use the pointers without further checks.
        ASSERT_TRUE(destino && impresora && copias && dos_copias && ticketera && columnas && codigos &&
                    numero_codigos && imagen && etiquetadora && formato && resultado);
    }

    // The system's queues reach the page once listed aside.
    bool esperar_colas(const std::string& cola) const
    {
        // findText gives -1 until the name is in the list. The wait keeps the event loop running,
        // which the page needs to receive the queues.
        return QTest::qWaitFor([&] { return impresora->findText(QString::fromStdString(cola)) >= 0; }, 30000);
    }

    // An empty text means nothing was reported yet, and one ending in "…" means the work still
    // runs. A finished text from an earlier print would pass too, so the click has to replace it
    // before this is called.
    QString esperar_resultado() const
    {
        const auto terminado = [&] {
            return !resultado->text().isEmpty() && !resultado->text().endsWith(QStringLiteral("…"));
        };
        // Does not stop the test on a timeout: the text is still returned, and the caller's
        // comparison shows how far it got.
        EXPECT_TRUE(QTest::qWaitFor(terminado, 30000)) << resultado->text().toStdString();
        return resultado->text();
    }

    template <typename T> T* hijo(const char* nombre) const
    {
        return dialogo->findChild<T*>(QString::fromLatin1(nombre));
    }

    // The dialog owns the widgets below, so these pointers hold only as long as it exists.
    DialogoTaller* dialogo = nullptr;
    QComboBox* destino = nullptr;
    QComboBox* impresora = nullptr;
    QSpinBox* copias = nullptr;
    QCheckBox* dos_copias = nullptr;
    QComboBox* ticketera = nullptr;
    QComboBox* columnas = nullptr;
    QComboBox* codigos = nullptr;
    QSpinBox* numero_codigos = nullptr;
    QCheckBox* imagen = nullptr;
    QComboBox* etiquetadora = nullptr;
    QComboBox* formato = nullptr;
    QLabel* resultado = nullptr;
};

} // namespace

TEST_F(ImpresorasTaller, TheSettingsAreShownWithTheSystemsQueuesAndOnlyWhatChangedIsSaved)
{
    const std::string cola = nueva_cola("listada");
    const std::string ini = "[taller]\nnombre=Taller Sur\n[impresion]\ndestino=ticket\nimpresora=Oficina\n"
                            "copias=3\ndos_copias=true\nticketera=/dev/usb/lp0\ncolumnas=32\ncodigos=PC850\n"
                            "numero_codigos=2\nimagen=true\netiquetadora=Brother_QL\netiqueta=50x25\n";
    // The temporary stream closes at the end of the statement, so the text is on disk before the
    // dialog reads it.
    std::ofstream("taller.ini") << ini;
    abrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(destino->currentData().toInt(), static_cast<int>(DestinoImpresion::ticket));
    EXPECT_EQ(impresora->currentText(), QStringLiteral("Oficina"));
    EXPECT_EQ(copias->value(), 3);
    EXPECT_TRUE(dos_copias->isChecked());
    EXPECT_EQ(ticketera->currentText(), QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(columnas->currentData().toInt(), 32);
    EXPECT_EQ(codigos->currentText(), QStringLiteral("PC850"));
    EXPECT_EQ(numero_codigos->value(), 2);
    EXPECT_TRUE(imagen->isChecked());
    EXPECT_EQ(etiquetadora->currentText(), QStringLiteral("Brother_QL"));
    EXPECT_EQ(formato->currentData().toInt(), static_cast<int>(FormatoEtiqueta::rollo_50x25));

    // Listed in every printer's box; what the file said stays chosen.
    ASSERT_TRUE(esperar_colas(cola));
    for (QComboBox* caja : {impresora, ticketera, etiquetadora})
        EXPECT_GE(caja->findText(QString::fromStdString(cola)), 0) << caja->objectName().toStdString();
    EXPECT_EQ(impresora->currentText(), QStringLiteral("Oficina"));
    EXPECT_EQ(ticketera->currentText(), QStringLiteral("/dev/usb/lp0"));
    EXPECT_EQ(etiquetadora->currentText(), QStringLiteral("Brother_QL"));

    copias->setValue(2);
    etiquetadora->setCurrentIndex(etiquetadora->findText(QString::fromStdString(cola)));
    hijo<QPushButton>("boton_guardar_taller")->click();
    EXPECT_FALSE(dialogo->isVisible());
    std::string esperado = ini;
    // The 8 is the length of "copias=3" and the 10 below that of "Brother_QL". Searching with the
    // value included keeps "dos_copias=true" from matching.
    esperado.replace(esperado.find("copias=3"), 8, "copias=2");
    esperado.replace(esperado.find("Brother_QL"), 10, cola);
    // Comparing the whole text also shows that the untouched keys kept their order and spelling.
    EXPECT_EQ(leer_texto("taller.ini"), esperado);

    // Shown again as saved.
    abrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(copias->value(), 2);
    EXPECT_EQ(etiquetadora->currentText(), QString::fromStdString(cola));
    dialogo->reject();
}

TEST_F(ImpresorasTaller, TheTestPagesGoWhereThePageNowSays)
{
    const std::string hoja = nueva_cola("prueba_hoja");
    const std::string ticket = nueva_cola("prueba_ticket");
    std::ofstream("taller.ini") << "[taller]\nnombre=Taller Sur\n";
    abrir();
    ASSERT_FALSE(HasFatalFailure());
    ASSERT_TRUE(esperar_colas(ticket));

    // Not saved yet: the test is what "Guardar" would keep.
    ticketera->setCurrentIndex(ticketera->findText(QString::fromStdString(ticket)));
    // The receipt is decoded below with this same table. If the page ignored the choice, "ñÑ"
    // would be printed as other bytes and not be found.
    codigos->setCurrentText(QStringLiteral("PC850"));
    hijo<QPushButton>("prueba_ticket")->click();
    EXPECT_EQ(esperar_resultado(),
              QStringLiteral("La página de prueba de la ticketera se envió a «%1».").arg(ticket.c_str()));
    const TicketLeido leido = leer_escpos(servidor_cups::leer_impreso(ticket), PaginaCodigos::pc850);
    // Must hold before front() is used below; one print is expected to give one cut receipt.
    ASSERT_EQ(leido.cortados.size(), 1u);
    bool con_enie = false;
    for (const LineaLeida& linea : leido.cortados.front().lineas)
        con_enie = con_enie || linea.texto.find("ñÑ") != std::string::npos;
    EXPECT_TRUE(con_enie) << "every Spanish letter, under the chosen table";

    // Typed instead of picked, so this queue need not be in the list, and the wait above covers
    // just the receipt queue.
    impresora->setEditText(QString::fromStdString(hoja));
    hijo<QPushButton>("prueba_impresora")->click();
    EXPECT_EQ(esperar_resultado(), QStringLiteral("La página de prueba se envió a «%1».").arg(hoja.c_str()));
    const auto pdfs = separar_pdfs(servidor_cups::leer_impreso(hoja), directorio.ruta(), hoja);
    ASSERT_EQ(pdfs.size(), 1u);
    const std::string texto = PdfLeido(pdfs.front()).texto(0);
    EXPECT_NE(texto.find("Taller Sur"), std::string::npos) << texto;
    EXPECT_NE(texto.find("Ñandú Núñez Peña"), std::string::npos) << texto;

    // A test page with no receipt printer chosen is said on the page.
    ticketera->setEditText(QString());
    hijo<QPushButton>("prueba_ticket")->click();
    // Read without waiting: nothing is sent to a printer, so the message is there when the click
    // returns.
    EXPECT_EQ(resultado->text(), QStringLiteral("Escriba o elija antes la ticketera."));
    dialogo->reject();
    EXPECT_EQ(leer_texto("taller.ini"), "[taller]\nnombre=Taller Sur\n") << "a test saves nothing";
}
