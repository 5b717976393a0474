/*
 * Presses the desk's print shortcuts in a live window and checks where the output went, what it
 * contains and what the message line said. A test writes its own taller.ini, usually selects a
 * row, queues the answer to any dialog the shortcut will open, and only then presses the keys,
 * because settings and answers are taken up during the press. A job for a printer ends later, so
 * the tests wait on the message line before they read what the queue or device received. Results
 * that need no printer job are complete when the key press returns and are checked at once.
 */
#include "colas_prueba.h"
#include "escritorio_prueba.h"
#include "lector_escpos.h"
#include "pdf_leido.h"
#include "visor_falso.h"

#include <QAction>
#include <QLabel>

#include <fstream>
#include <functional>

using namespace std::chrono_literals;

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// Binary mode keeps the printer's control bytes as they were written. A file that cannot be opened
// gives an empty vector rather than an error, so a missing output shows up in the checks made on
// the contents.
Bytes leer_archivo(const fs::path& ruta)
{
    std::ifstream archivo(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
}

// The search resumes one byte after each match, not after its end, so overlapping matches count
// too: "aa" occurs twice in "aaa".
std::size_t contar(const std::string& texto, const std::string& buscado)
{
    std::size_t veces = 0;
    for (auto donde = texto.find(buscado); donde != std::string::npos; donde = texto.find(buscado, donde + 1))
        ++veces;
    return veces;
}

// Each line keeps its own newline, so a name is found only when it was printed whole on one line,
// and never by joining the end of one line to the start of the next.
std::string texto_del_tramo(const TramoLeido& tramo)
{
    std::string texto;
    for (const LineaLeida& linea : tramo.lineas)
        texto += linea.texto + '\n';
    return texto;
}

// Ana Núñez's order #1 and Beto's #2, in an active window (its shortcuts are heard), with a throwaway
// CUPS server whose queues write what they get to files; the desk's taller.ini says where it prints.
class ImpresoraMostrador : public EscritorioPrueba {
protected:
    // The orders are stored before the window starts, so they are already listed when a test picks
    // a row: row 0 is order #1 and row 1 is order #2. What was shown during start-up is forgotten
    // last, so that tests looking at the dialogs see only their own.
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        EXIGIR_SERVIDOR_CUPS();
        guardar_orden("Ana Núñez", "Licuadora");
        guardar_orden("Beto", "Radio");
        iniciar();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        guion.olvidar();
    }

    // The [impresion] section of the desk's taller.ini, read at each print.
    static void poner_impresion(const std::string& lineas)
    {
        // The stream is a temporary that is closed at the end of this statement, so the whole file
        // is on disk before any key is pressed. Opening it also truncates it: each call replaces
        // all the earlier settings, which lets a loop change printers between cases.
        std::ofstream("taller.ini") << "[taller]\nnombre=Taller Sur\n[impresion]\n" << lineas;
    }

    // Both helpers send the real key combination to the window, so a test also covers the shortcut
    // itself and not just the printing behind it.
    void pulsar_imprimir() { QTest::keyClick(ventana, Qt::Key_P, Qt::ControlModifier); }
    void pulsar_etiqueta() { QTest::keyClick(ventana, Qt::Key_L, Qt::ControlModifier); }

    QString mensaje() const { return widget<QLabel>("mensaje_label")->text(); }

    // The message line once the job for `destino` has gone or failed; the send is on its way while it
    // ends with "…".
    QString esperar_envio(const std::string& destino) const
    {
        // The name is matched with its quotation marks, so a queue whose name merely begins with
        // this one does not count. When the same queue is used twice in a row, the press must
        // already have put up the "enviando" line, or the finished message of the previous job
        // would end the wait at once.
        const QString nombrado = QStringLiteral("«%1»").arg(QString::fromStdString(destino));
        const auto terminado = [&] {
            return mensaje().contains(nombrado) && !mensaje().endsWith(QStringLiteral("…"));
        };
        // qWaitFor keeps the event loop running, which the outcome needs in order to reach the
        // label. After 30 seconds the wait fails without stopping the test, and the caller gets
        // the line as it then stands.
        EXPECT_TRUE(QTest::qWaitFor(terminado, 30000)) << mensaje().toStdString();
        return mensaje();
    }

    // The directory belongs to the base class, which is built first, so its path is already valid
    // when this initialiser runs.
    VisorFalso visor{directorio.ruta() / "bin"};
};

// Tells apart the two ways of getting a pair of copies: copias=2 sends two whole documents, while
// dos_copias=true sends one document whose single page carries the order twice.
TEST_F(ImpresoraMostrador, ImprimirSendsTheSheetToThePrinterWithItsCopies)
{
    const struct {
        const char* caso;
        const char* ajustes;
        std::size_t documentos; // PDFs one after the other in what the queue printed
        bool dos_copias;
    } casos[] = {
        {"one copy", "destino=impresora\n", 1, false},
        {"two copies arrive one after the other", "destino=impresora\ncopias=2\n", 2, false},
        {"the client's and the workshop's copies on one sheet", "destino=impresora\ndos_copias=true\n", 1,
         true},
    };
    elegir_fila(0);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // The expected number of documents is counted for one case alone, so each case asks for a
        // queue of its own instead of adding to the output of the last.
        const std::string cola = nueva_cola("hoja");
        poner_impresion(std::string(caso.ajustes) + "impresora=" + cola + "\n");
        pulsar_imprimir();
        EXPECT_EQ(esperar_envio(cola), QStringLiteral("La orden #1 se envió a «%1».").arg(cola.c_str()));

        // The queue's output is one run of bytes that may hold several PDFs, so it is split into
        // files before any is read. The size is asserted because the loop below would pass without
        // checking anything if no PDF were found.
        const auto pdfs = separar_pdfs(servidor_cups::leer_impreso(cola), directorio.ruta(), cola);
        ASSERT_EQ(pdfs.size(), caso.documentos);
        for (const fs::path& archivo : pdfs) {
            const PdfLeido pdf(archivo);
            ASSERT_EQ(pdf.paginas(), 1);
            const std::string texto = pdf.texto(0);
            EXPECT_NE(texto.find("#1"), std::string::npos) << texto;
            // With both copies on one sheet the client's name is printed once in each, hence 2;
            // otherwise a second occurrence would mean that something was printed twice.
            EXPECT_EQ(contar(texto, "Ana Núñez"), caso.dos_copias ? 2u : 1u) << texto;
            EXPECT_EQ(texto.find("Beto"), std::string::npos);
            EXPECT_EQ(texto.find("Copia del cliente") != std::string::npos, caso.dos_copias) << texto;
            EXPECT_EQ(texto.find("Copia del taller") != std::string::npos, caso.dos_copias) << texto;
        }
    }
    // Printing on paper must leave no PDF in the working directory and must not open the viewer.
    // The viewer is asked without waiting, as every job has been reported finished by now.
    EXPECT_FALSE(fs::exists("orden_1.pdf"));
    EXPECT_FALSE(visor.esperar(0ms));
}

// The ticketera setting takes either a queue's name or a file path, and both must receive an
// equivalent ticket. Only the way of reading the output back differs between the cases.
TEST_F(ImpresoraMostrador, ImprimirSendsTheTicketToTheReceiptPrintersQueueOrDevice)
{
    const fs::path dispositivo = directorio.ruta() / "lp0";
    // An ordinary file plays the part of the device. It is created empty beforehand, so the path
    // already exists when the ticket is sent to it.
    std::ofstream{dispositivo};
    const std::string cola = nueva_cola("ticket");
    const struct {
        const char* caso;
        std::string ticketera;
        // Reading is deferred through a function because the output exists only after the case has
        // printed.
        std::function<Bytes()> leer;
    } casos[] = {
        {"a print queue", cola, [&] { return servidor_cups::leer_impreso(cola); }},
        {"a device file", dispositivo.string(), [&] { return leer_archivo(dispositivo); }},
    };
    elegir_fila(0);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        poner_impresion("destino=ticket\ncodigos=PC850\nticketera=" + caso.ticketera + "\n");
        pulsar_imprimir();
        EXPECT_EQ(esperar_envio(caso.ticketera),
                  QStringLiteral("La orden #1 se envió a «%1».").arg(caso.ticketera.c_str()));
        // The bytes must be decoded with the code page chosen in taller.ini, or accented letters
        // would not match: ñ is byte A4 in PC850 but F1 in CP1252.
        const TicketLeido ticket = leer_escpos(caso.leer(), PaginaCodigos::pc850);
        ASSERT_EQ(ticket.cortados.size(), 2u) << "the client's copy and the workshop's, each cut";
        for (const TramoLeido& copia : ticket.cortados) {
            const std::string texto = texto_del_tramo(copia);
            EXPECT_NE(texto.find("Ana Núñez"), std::string::npos) << texto;
            EXPECT_NE(texto.find("Licuadora"), std::string::npos) << texto;
        }
    }
    EXPECT_FALSE(fs::exists("orden_1.pdf"));
}

// Both printer settings name a real queue here, so an empty queue at the end shows that destino
// alone decides where the sheet goes.
TEST_F(ImpresoraMostrador, ImprimirToThePdfTouchesNoQueue)
{
    const std::string cola = nueva_cola("sin_uso");
    poner_impresion("destino=pdf\nimpresora=" + cola + "\nticketera=" + cola + "\n");
    elegir_fila(0);
    // Capture begins just before the key press and ends right after it, so the comparison covers
    // exactly what this one print wrote to standard output.
    testing::internal::CaptureStdout();
    pulsar_imprimir();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PDF generado: orden_1.pdf\n");
    EXPECT_EQ(mensaje(), QStringLiteral("PDF generado: orden_1.pdf"));
    // The viewer's record holds the working directory, a 1 and the file's name, each on its own
    // line. The viewer is a separate step that may lag behind the message, hence the wait of up to
    // 10 seconds.
    EXPECT_EQ(visor.esperar(10s), directorio.ruta().string() + "\n1\norden_1.pdf\n");
    EXPECT_NE(PdfLeido("orden_1.pdf").texto(0).find("Ana Núñez"), std::string::npos);
    EXPECT_TRUE(servidor_cups::leer_impreso(cola).empty());
}

// Runs each kind of unusable queue through both the sheet and the ticket, which must give the same
// explanation and leave nothing in the queue.
TEST_F(ImpresoraMostrador, APrinterThatCannotPrintIsSaidAndGetsNothing)
{
    const struct {
        const char* caso;
        // A function rather than a name, so that a queue is created and then paused or closed to
        // jobs only when its case comes up.
        std::function<std::string()> preparar; // the queue's name
        const char* explicacion;
    } casos[] = {
        {"a queue that does not exist", [] { return std::string("no_hay_tal_cola"); }, "no existe"},
        {"a paused queue",
         [] {
             const std::string cola = nueva_cola("pausada");
             servidor_cups::pausar(cola);
             return cola;
         },
         "está en pausa"},
        {"a queue that refuses jobs",
         [] {
             const std::string cola = nueva_cola("rechaza");
             servidor_cups::rechazar_trabajos(cola);
             return cola;
         },
         "no acepta trabajos"},
    };
    elegir_fila(1);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const std::string cola = caso.preparar();
        for (const char* destino : {"impresora", "ticketera"}) {
            SCOPED_TRACE(destino);
            // The loop variable is the name of the setting that holds the queue, which is not
            // always the value destino expects: "impresora" serves for both, but "ticketera" goes
            // with destino=ticket.
            poner_impresion(std::string("destino=") + (destino[0] == 'i' ? "impresora" : "ticket") + "\n" +
                            destino + "=" + cola + "\n");
            pulsar_imprimir();
            EXPECT_EQ(esperar_envio(cola), QStringLiteral("La orden #2 no se imprimió: la impresora «%1» %2.")
                                               .arg(cola.c_str(), QString::fromUtf8(caso.explicacion)));
        }
        // There is no output or job count to ask for when the queue was never created. For the
        // others, both are checked after the two attempts, so neither the sheet nor the ticket may
        // have got through.
        if (cola != "no_hay_tal_cola") {
            EXPECT_TRUE(servidor_cups::leer_impreso(cola).empty());
            EXPECT_EQ(servidor_cups::contar_trabajos_completos(cola), 0);
        }
    }
}

// The send goes aside: the clerk types on while the job is on its way. Its outcome reaches the window
// through its event loop, so right after Ctrl+P it cannot have been said yet.
TEST_F(ImpresoraMostrador, TheWindowTakesTypingWhileTheJobIsOnItsWay)
{
    const std::string cola = nueva_cola("aparte");
    poner_impresion("destino=impresora\nimpresora=" + cola + "\n");
    elegir_fila(0);
    pulsar_imprimir();
    // The message is read before anything waits on the event loop, so this catches the line shown
    // while the job is still under way.
    EXPECT_EQ(mensaje(), QStringLiteral("La orden #1: enviando a «%1»…").arg(cola.c_str()));
    EXPECT_TRUE(guion.mostrados().empty());
    falla_entry->setFocus();
    falla_entry->clear();
    escribir(falla_entry, QStringLiteral("Se apaga sola"));
    EXPECT_EQ(falla_entry->text(), QStringLiteral("Se apaga sola"));
    // Typing in the form must not disturb the job: its outcome still arrives, and the queue ends
    // up with exactly one document.
    EXPECT_EQ(esperar_envio(cola), QStringLiteral("La orden #1 se envió a «%1».").arg(cola.c_str()));
    EXPECT_EQ(separar_pdfs(servidor_cups::leer_impreso(cola), directorio.ruta(), cola).size(), 1u);
}

// Printing with unsaved changes asks first. The message must then report the save and the print in
// the order they happened, as one line.
TEST_F(ImpresoraMostrador, AChangeSavedBeforePrintingIsSaidBeforeWhereItWent)
{
    const std::string cola = nueva_cola("guardada");
    poner_impresion("destino=impresora\nimpresora=" + cola + "\n");
    elegir_fila(1);
    nombre_entry->setText(QStringLiteral("Beto Ruiz"));
    // The choice is queued before the shortcut because the dialog opens while the key press is
    // being handled, when the test has no chance to answer.
    guion.elegir(QStringLiteral("Guardar e imprimir"));
    pulsar_imprimir();
    EXPECT_EQ(esperar_envio(cola),
              QStringLiteral("Orden #2 actualizada. La orden #2 se envió a «%1».").arg(cola.c_str()));
    const auto pdfs = separar_pdfs(servidor_cups::leer_impreso(cola), directorio.ruta(), cola);
    ASSERT_EQ(pdfs.size(), 1u);
    // The new name on the paper shows that the sheet was made from the saved change and not from
    // the order as it was before.
    EXPECT_NE(PdfLeido(pdfs.front()).texto(0).find("Beto Ruiz"), std::string::npos);
}

// With no receipt printer set there is no job to wait for, so the message is checked straight
// after the key press. The sheet must not fall back to a PDF either.
TEST_F(ImpresoraMostrador, ATicketWithNoReceiptPrinterChosenSaysWhereToChooseIt)
{
    poner_impresion("destino=ticket\n");
    elegir_fila(0);
    pulsar_imprimir();
    EXPECT_EQ(mensaje(),
              QStringLiteral("No se imprimió la orden #1: elija la ticketera en ⚙ Datos del taller, "
                             "página «Impresoras»."));
    EXPECT_FALSE(fs::exists("orden_1.pdf"));
}

// The answer to the question sets the number of labels, and the format decides how they are
// spread: three labels make three pages on a 50x25 roll but a single page on A4x3.
TEST_F(ImpresoraMostrador, CtrlLPrintsTheLabelsOnTheLabelPrinter)
{
    const struct {
        const char* caso;
        const char* formato;
        const char* respuesta;
        int paginas;
        std::size_t nombres_por_pagina;
        const char* dicho; // before " a «cola»."
    } casos[] = {
        {"one label on a roll", "62x29", "1", 1, 1, "La etiqueta de la orden #1 se envió"},
        {"three labels on a roll, one a page", "50x25", "3", 3, 1,
         "Las 3 etiquetas de la orden #1 se enviaron"},
        {"three labels on one A4 sheet, three to a row", "A4x3", "3", 1, 3,
         "Las 3 etiquetas de la orden #1 se enviaron"},
    };
    elegir_fila(0);
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const std::string cola = nueva_cola("etiquetas");
        poner_impresion(std::string("etiqueta=") + caso.formato + "\netiquetadora=" + cola + "\n");
        // The answer is text, as typed into the prompt, and is wrapped in an optional because an
        // empty optional stands for a cancelled question.
        guion.responder(std::optional<QString>(QString::fromLatin1(caso.respuesta)));
        pulsar_etiqueta();
        EXPECT_EQ(esperar_envio(cola),
                  QStringLiteral("%1 a «%2».").arg(QString::fromUtf8(caso.dicho), cola.c_str()));

        const auto pdfs = separar_pdfs(servidor_cups::leer_impreso(cola), directorio.ruta(), cola);
        ASSERT_EQ(pdfs.size(), 1u);
        const PdfLeido pdf(pdfs.front());
        ASSERT_EQ(pdf.paginas(), caso.paginas);
        for (int pagina = 0; pagina < pdf.paginas(); ++pagina) {
            const std::string texto = pdf.texto(pagina);
            // Counting the order number as well as the name on each page catches a label that is
            // missing, repeated or only partly filled.
            EXPECT_EQ(contar(texto, "#1"), caso.nombres_por_pagina) << texto;
            EXPECT_EQ(contar(texto, "Ana Núñez"), caso.nombres_por_pagina) << texto;
        }
    }
    EXPECT_FALSE(fs::exists("etiqueta_1.pdf"));
}

// Uses one queue twice, first working and then paused, so that the plural is checked in the
// success message and in the failure message.
TEST_F(ImpresoraMostrador, SeveralLabelsAreSaidInThePlural)
{
    const std::string cola = nueva_cola("plural");
    poner_impresion("etiquetadora=" + cola + "\n");
    elegir_fila(0);
    guion.responder(std::optional<QString>(QStringLiteral("2")));
    pulsar_etiqueta();
    EXPECT_EQ(esperar_envio(cola),
              QStringLiteral("Las 2 etiquetas de la orden #1 se enviaron a «%1».").arg(cola.c_str()));

    // The queue is paused only after the first job is known to have ended, so the pause cannot
    // hold that job back.
    servidor_cups::pausar(cola);
    guion.responder(std::optional<QString>(QStringLiteral("2")));
    pulsar_etiqueta();
    EXPECT_EQ(
        esperar_envio(cola),
        QStringLiteral("Las 2 etiquetas de la orden #1 no se imprimieron: la impresora «%1» está en pausa.")
            .arg(cola.c_str()));
}

// Without an etiquetadora setting the labels go to a PDF and the viewer, in the chosen format. Two
// labels on a roll give two pages, and the second is checked because it would be the one left
// blank or out.
TEST_F(ImpresoraMostrador, WithoutALabelPrinterTheLabelIsAPdfOpenedInTheViewer)
{
    poner_impresion("etiqueta=62x29\n");
    elegir_fila(1);
    guion.responder(std::optional<QString>(QStringLiteral("2")));
    pulsar_etiqueta();
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados().front().texto, QStringLiteral("¿Cuántas etiquetas de la orden #2?"));
    EXPECT_EQ(mensaje(), QStringLiteral("PDF generado: etiqueta_2.pdf"));
    EXPECT_EQ(visor.esperar(10s), directorio.ruta().string() + "\n1\netiqueta_2.pdf\n");
    const PdfLeido pdf("etiqueta_2.pdf");
    ASSERT_EQ(pdf.paginas(), 2);
    EXPECT_NE(pdf.texto(1).find("Beto"), std::string::npos);
}

// Covers the two ways to end up with no label. The first part must run before any row is selected,
// as it depends on there being no chosen order.
TEST_F(ImpresoraMostrador, NoLabelIsPrintedWithoutAnOrderOrWhenTheQuestionIsCancelled)
{
    const std::string cola = nueva_cola("sin_etiqueta");
    poner_impresion("etiquetadora=" + cola + "\n");
    pulsar_etiqueta();
    EXPECT_EQ(mensaje(),
              QStringLiteral("No se imprimió ninguna etiqueta: elija antes la orden en la lista."));
    EXPECT_TRUE(guion.mostrados().empty()) << "nothing is asked";

    elegir_fila(0);
    guion.responder(std::optional<QString>());
    pulsar_etiqueta();
    EXPECT_EQ(mensaje(), QStringLiteral("No se imprimió la etiqueta."));
    // A job sent by mistake would travel in the background, so it is given a moment to arrive
    // before the queue is read; an immediate look could find it empty too early.
    QTest::qWait(200);
    EXPECT_TRUE(servidor_cups::leer_impreso(cola).empty());
    EXPECT_FALSE(fs::exists("etiqueta_1.pdf"));
}

} // namespace
