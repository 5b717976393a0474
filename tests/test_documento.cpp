/*
 * Prints an order with the fixture's imprimir, reads the resulting PDF back and compares what is
 * on the page with what the order holds. Positions are in millimetres from the top and left of the
 * page, so a change in the layout shows up as moved rows. Other tests follow the side effects of a
 * print: the line on standard output, the launch of the viewer, the temporary files and the split
 * between composing and publishing. The parameterized suites put one amount or one customer name
 * through a whole print, and the last two tests call the number formatting directly. File names
 * are relative, so a sheet has to be printed in the test's folder before it is read there.
 */
#include "documento_prueba.h"

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <set>

using namespace documento_prueba;

// Each row is looked up in its own horizontal band, and the words found in the bands are then
// counted against the words of the whole page. The count catches stray text that no band covers.
TEST_F(OrdenPrueba, CadaRenglonDeLaHojaEstaEnSuLugar)
{
    imprimir(Orden{});
    const PdfLeido pdf("orden_12.pdf");
    struct Renglon {
        const char* que;
        double arriba;
        double alto;
        std::string texto;
        // Left edge of the row's first word in millimetres; centrado marks the rows that are
        // centred instead.
        double izquierda;
    };
    // The body is a stack of 5 mm rows. A label at 45 has its value at 50, and after a 5 mm gap
    // the next label stands at 60. The gap before the amount is 10 mm, from 115 to 125, and so is
    // the one before the signature, from 160 to 170.
    const std::vector<Renglon> renglones = {
        {"el nombre de la empresa", 10, 10, "Nombre de la Empresa", centrado},
        {"la fecha de hoy", 20, 10, "Fecha: " + fecha_de_hoy(), centrado},
        {"la primera fila", 35, 5, "Numero de Orden: #12 Fecha recibido: 05/03/2024", 11},
        {"la etiqueta del cliente", 45, 5, "Nombre Cliente:", 11},
        {"el cliente", 50, 5, "Juan Pérez", 11},
        {"la etiqueta del producto", 60, 5, "Tipo de Producto:", 11},
        {"el producto", 65, 5, "Licuadora", 11},
        {"la etiqueta de la marca", 75, 5, "Marca y Modelo:", 11},
        {"la marca", 80, 5, "Oster 465", 11},
        {"la etiqueta de la falla", 90, 5, "Falla del Producto:", 11},
        {"la falla", 95, 5, "No enciende", 11},
        {"la etiqueta de la reparación", 105, 5, "Reparación Aplicada:", 11},
        {"la reparación", 110, 5, "Cambio de motor", 11},
        {"la etiqueta del monto", 125, 5, "Monto a Pagar:", 11},
        {"el monto", 130, 5, "$150.00", 11},
        {"el título de las condiciones", 140, 5, "Condiciones:", 11},
        {"la primera condición", 145, 5, "1.- linea uno de condición", 11},
        {"la segunda condición", 150, 5, "2.- esta es la linea 2", 11},
        {"la tercera condición", 155, 5, "3.- linea tres", 11},
        {"la firma, donde acaba el cuerpo", 170, 5, "Firma: ______________________", 11},
        {"el número de página", 282, 10, "Página 1", centrado},
    };
    std::size_t palabras_vistas = comprobar_renglones(pdf, renglones);
    EXPECT_EQ(pdf.palabras(0).size(), palabras_vistas) << "la hoja tiene texto fuera de sus renglones";

    // The first row holds two label and value pairs, and its text alone would not show whether
    // they sit in the right columns, so their edges are measured too.
    const auto numero = pdf.buscar(0, "#12");
    const auto etiqueta = pdf.buscar(0, "recibido:");
    const auto recibido = pdf.buscar(0, "05/03/2024");
    ASSERT_TRUE(numero && etiqueta && recibido);
    // The number's cell runs from 50 to 100 and its text starts 1 mm inside, hence 51 here and the
    // limit of 100 for its right edge.
    EXPECT_NEAR(numero->izquierda, 51, tolerancia);
    EXPECT_LE(numero->derecha, 100);
    // A Courier glyph is 0.6 of the font size wide, so at 12 points each takes 7.2 points, or 2.54
    // mm. The word comes after the six characters of "Fecha ", which puts it at 111 + 15.24 =
    // 126.24 mm.
    EXPECT_NEAR(etiqueta->izquierda, 111 + 6 * 2.54, tolerancia);
    EXPECT_NEAR(recibido->izquierda, 151, tolerancia);
}

// The set of font names has to match exactly, so one font more or less on a plain order fails. One
// word from each part of the sheet then ties that part to its font and size.
TEST_F(OrdenPrueba, LaHojaEsUnaPaginaA4EnLasFuentesCourierSinIncrustar)
{
    imprimir(Orden{});
    const PdfLeido pdf("orden_12.pdf");
    ASSERT_EQ(pdf.paginas(), 1);
    EXPECT_NEAR(pdf.tamano(0).first, 210, tolerancia);
    EXPECT_NEAR(pdf.tamano(0).second, 297, tolerancia);

    std::set<std::string> nombres;
    for (const FuentePdf& fuente : pdf.fuentes()) {
        nombres.insert(fuente.nombre);
        EXPECT_FALSE(fuente.incrustada) << fuente.nombre;
    }
    // The parentheses around the set are needed: the macro would otherwise split its arguments at
    // the commas inside the braces.
    EXPECT_EQ(nombres, (std::set<std::string>{"Courier", "Courier-Bold", "Courier-Oblique"}));

    struct Uso {
        const char* palabra;
        const char* fuente;
        double tamano;
    };
    for (const Uso& uso : {Uso{"Empresa", "Courier-Bold", 22}, Uso{"Fecha:", "Courier-Bold", 12},
                           Uso{"Cliente:", "Courier", 12}, Uso{"Firma:", "Courier", 12},
                           Uso{"Página", "Courier-Oblique", 8}}) {
        const auto palabra = pdf.buscar(0, uso.palabra);
        ASSERT_TRUE(palabra) << uso.palabra;
        EXPECT_EQ(palabra->fuente, uso.fuente) << uso.palabra;
        EXPECT_NEAR(palabra->tamano, uso.tamano, 0.01) << uso.palabra;
    }
}

// A label runs on past its cell at full size when nothing follows it on its row; one that the order
// number follows keeps inside its own cell, so that the two never run together.
TEST_F(OrdenPrueba, UnaEtiquetaMasAnchaQueSuCeldaSoloInvadeUnEspacioLibre)
{
    imprimir(Orden{});
    const PdfLeido pdf("orden_12.pdf");
    const auto aplicada = pdf.buscar(0, "Aplicada:");
    ASSERT_TRUE(aplicada);
    // "Reparación Aplicada:" has 20 characters of 2.54 mm, so from 11 it reaches 61.8 mm, well
    // past the cell's end at 50, and still keeps its 12 points.
    EXPECT_NEAR(aplicada->derecha, 11 + 20 * 2.54, tolerancia);
    EXPECT_NEAR(aplicada->tamano, 12, 0.01);

    const auto orden = pdf.buscar(0, "Orden:");
    ASSERT_TRUE(orden);
    // "Numero de Orden:" has 16 characters and at 12 points would end at 11 + 40.64 = 51.64 mm,
    // over the number's cell. Ending by 50 takes a size of about 11.5 points or less, which is why
    // the size must fall between 11 and 12.
    EXPECT_LE(orden->derecha, 50 + 0.01);
    EXPECT_GE(orden->tamano, 11);
    EXPECT_LT(orden->tamano, 12);
}

TEST_F(OrdenPrueba, AlTerminarAnunciaLaHojaYSeLaPasaAlVisor)
{
    // The capture has to be closed before the viewer is waited for, because its result is compared
    // first and the viewer runs on its own time, with up to ten seconds to report.
    testing::internal::CaptureStdout();
    EXPECT_TRUE(imprimir(Orden{}));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PDF generado: orden_12.pdf\n");
    // The name is relative: the viewer runs in the folder where the sheet was written.
    EXPECT_EQ(esperar_visor(10s), directorio.ruta().string() + "\n1\norden_12.pdf\n");
}

// The sheet is there all the same; only the caller learns that no viewer will show it.
TEST_F(OrdenPrueba, SinLanzadorDelVisorLaHojaSeImprimeYSeSabeQueNoSeAbrio)
{
    // Copied into a string because the pointer from getenv may stop being valid once setenv
    // changes the variable.
    const std::string path = std::getenv("PATH");
    fs::create_directory("vacia");
    // With an empty folder as the whole search path, no launcher can be found by name.
    setenv("PATH", (directorio.ruta() / "vacia").c_str(), 1);
    testing::internal::CaptureStdout();
    const bool abierto = imprimir(Orden{});
    const std::string anunciado = testing::internal::GetCapturedStdout();
    // The environment belongs to the whole process, so the path is put back before the checks and
    // before other tests run.
    setenv("PATH", path.c_str(), 1);

    EXPECT_FALSE(abierto);
    EXPECT_EQ(anunciado, "PDF generado: orden_12.pdf\n");
    EXPECT_EQ(PdfLeido("orden_12.pdf").texto_entre(0, 50, 55), "Juan Pérez");
}

// Whoever reads the program's output to its end would otherwise wait until the viewer closed. Here the
// three streams are a pipe and two captured files, none of them the null device.
TEST_F(OrdenPrueba, ElVisorNoSeQuedaConLosFlujosEstandarDelPrograma)
{
    int tubo[2];
    // O_CLOEXEC closes the pipe's own descriptors in an executed program, so they cannot reach the
    // viewer by themselves; what is left to check is the three standard streams.
    ASSERT_EQ(pipe2(tubo, O_CLOEXEC), 0);
    {
        FlujoSustituido entrada(STDIN_FILENO, tubo[0]);
        testing::internal::CaptureStdout();
        testing::internal::CaptureStderr();
        imprimir(Orden{});
        // Both captures end inside the block, while the replaced input is still in place. Their
        // text is dropped, since only what the viewer holds open matters here.
        testing::internal::GetCapturedStderr();
        testing::internal::GetCapturedStdout();
    }
    close(tubo[0]);
    close(tubo[1]);
    ASSERT_TRUE(esperar_visor(10s));
    // One line for each of input, output and error. The log is read only after the viewer has
    // reported, as before that it might not be there yet.
    EXPECT_EQ(leer(registro_flujos_visor()), "/dev/null\n/dev/null\n/dev/null\n");
}

// Standard output may be a pipe whose reader has gone; with SIGPIPE ignored, as the program has it,
// the line's write fails with EPIPE. The sheet is still written and shown, and the next print is still
// announced once standard output works again.
TEST_F(OrdenPrueba, UnaSalidaSinLectorNoDetieneLaImpresionNiCallaLaSiguiente)
{
    int tubo[2];
    ASSERT_EQ(pipe2(tubo, O_CLOEXEC), 0);
    // With the reading end gone before the print starts, a write to the other end fails instead of
    // waiting in the pipe's buffer.
    close(tubo[0]);
    // signal returns the previous handler, which is put back below so that the rest of the process
    // keeps its own behaviour.
    const auto senal = std::signal(SIGPIPE, SIG_IGN);
    // An exception is kept as text and checked only after the block. That way the handler and the
    // pipe are restored even if the print throws, and a failure message does not go to the broken
    // output.
    std::string fallo;
    {
        FlujoSustituido salida(STDOUT_FILENO, tubo[1]);
        try {
            imprimir(Orden{});
        } catch (const std::exception& error) {
            fallo = error.what();
        }
    }
    std::signal(SIGPIPE, senal);
    close(tubo[1]);

    EXPECT_EQ(fallo, "");
    EXPECT_EQ(esperar_visor(10s), directorio.ruta().string() + "\n1\norden_12.pdf\n");
    EXPECT_NO_THROW(PdfLeido("orden_12.pdf"));
    // A C++ output stream that failed to write stays in error and drops later text until it is
    // cleared. This second print shows that nothing of the kind lingers.
    testing::internal::CaptureStdout();
    imprimir(Orden{});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PDF generado: orden_12.pdf\n");
}

// A print killed before its rename leaves its temporary behind. The next print of that order removes
// those, and nothing that only looks like them.
TEST_F(OrdenPrueba, ImprimirQuitaLosTemporalesAbandonadosDeEsaOrdenYSoloEsos)
{
    // The pattern is a dot, the sheet's name, a dot, eight hexadecimal digits and ".tmp".
    const std::vector<std::string> abandonados = {".orden_7.pdf.0123abcd.tmp", ".orden_7.pdf.ffffffff.tmp"};
    const std::set<std::string> ajenos = {
        ".orden_8.pdf.0123abcd.tmp",  // another order's
        ".orden_70.pdf.0123abcd.tmp", // an order whose number starts the same
        ".orden_7.pdf.0123abc.tmp",   // seven digits
        ".orden_7.pdf.0123abcz.tmp",  // not all hexadecimal
        "orden_7.pdf.0123abcd.tmp",   // not hidden
    };
    for (const std::string& nombre : abandonados)
        escribir(nombre, "%PDF-1.3 a medias");
    for (const std::string& nombre : ajenos)
        escribir(nombre, "%PDF-1.3 a medias");
    // Named like one, but a folder: only regular files are removed.
    fs::create_directory(".orden_7.pdf.89abcdef.tmp");
    // fs::remove deletes an empty folder but reports an error for one with something in it, so
    // with this file inside, a sweep that tried it would run into that error.
    escribir(".orden_7.pdf.89abcdef.tmp/dentro", "");

    Orden orden;
    orden.id = 7;
    imprimir(orden);

    // The whole listing is compared: the two abandoned files must be gone, the lookalikes must
    // remain, and the print must leave no temporary of its own. The folders bin and imagenes are
    // there before any print.
    std::set<std::string> quedan = ajenos;
    quedan.insert({"bin", "imagenes", "orden_7.pdf", ".orden_7.pdf.89abcdef.tmp"});
    EXPECT_EQ(entradas("."), quedan);
    EXPECT_EQ(PdfLeido("orden_7.pdf").texto_entre(0, 35, 40),
              "Numero de Orden: #7 Fecha recibido: 05/03/2024");
}

// The sheet is made whole before anything reaches the disk or the user: composing alone leaves the
// folder as it was, says nothing and opens no viewer; publishing then writes exactly what was composed.
TEST_F(OrdenPrueba, ComponerNoEscribeNiDiceNadaYPublicarGuardaLoCompuesto)
{
    const Orden orden;
    testing::internal::CaptureStdout();
    const std::vector<unsigned char> pdf = componer_pdf_orden(registro_de(orden), orden.taller);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_EQ(entradas("."), (std::set<std::string>{"bin", "imagenes"}));
    // That nothing opens can only be shown by waiting, so this wait is short and is spent in full
    // whenever the test passes.
    EXPECT_FALSE(esperar_visor(300ms)) << "el visor no debía abrirse";

    testing::internal::CaptureStdout();
    EXPECT_TRUE(publicar_pdf_orden(orden.id, pdf));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PDF generado: orden_12.pdf\n");
    // Compared inside EXPECT_TRUE so that a mismatch does not dump two binary files into the log.
    EXPECT_TRUE(leer("orden_12.pdf") == std::string(pdf.begin(), pdf.end()))
        << "el archivo debía ser la hoja compuesta, byte a byte";
    EXPECT_EQ(esperar_visor(10s), directorio.ruta().string() + "\n1\norden_12.pdf\n");
}

// Both prints have the same order number and so the same file name; the second must win, and the
// folder must hold one sheet and no temporaries.
TEST_F(OrdenPrueba, ImprimirOtraVezReemplazaLaHoja)
{
    Orden orden;
    orden.nombre = "Ana Uno";
    imprimir(orden);
    orden.nombre = "Berta Dos";
    imprimir(orden);
    EXPECT_EQ(PdfLeido("orden_12.pdf").texto_entre(0, 50, 55), "Berta Dos");
    EXPECT_EQ(entradas("."), (std::set<std::string>{"bin", "imagenes", "orden_12.pdf"}));
}

// Past the footer's line, the conditions go on on a new page with its own header and number.
TEST_F(OrdenPrueba, UnaListaLargaDeCondicionesSigueEnOtraPagina)
{
    Orden orden;
    orden.taller.condiciones.clear();
    // Conditions start at 145 mm and take 5 mm each. The 27th stands at 145 + 26 × 5 = 275 and
    // ends at 280; the 28th would end at 285, past the footer's line at 282, so it opens the
    // second page at 35.
    for (int i = 1; i <= 60; ++i)
        orden.taller.condiciones.push_back("condición " + std::to_string(i));
    imprimir(orden);

    const PdfLeido pdf("orden_12.pdf");
    ASSERT_EQ(pdf.paginas(), 2);
    for (int pagina = 0; pagina < 2; ++pagina) {
        SCOPED_TRACE(pagina + 1);
        EXPECT_EQ(pdf.texto_entre(pagina, 10, 20), "Nombre de la Empresa");
        EXPECT_EQ(pdf.texto_entre(pagina, 282, 292), "Página " + std::to_string(pagina + 1));
        for (const PalabraPdf& palabra : pdf.palabras_entre(pagina, 35, 282))
            EXPECT_LE(palabra.abajo, 282) << palabra.texto;
    }
    EXPECT_EQ(pdf.texto_entre(0, 275, 280), "27.- condición 27");
    EXPECT_EQ(pdf.texto_entre(1, 35, 40), "28.- condición 28");
    // The body's font survives the header and footer in between.
    const auto primera = pdf.buscar(1, "28.-");
    ASSERT_TRUE(primera);
    EXPECT_EQ(primera->fuente, "Courier");
    // The 60th is the 33rd row of the second page: 35 + 32 × 5 = 195. The signature follows 10 mm
    // after that row's end, at 210.
    EXPECT_EQ(pdf.texto_entre(1, 195, 200), "60.- condición 60");
    EXPECT_EQ(pdf.texto_entre(1, 210, 215), "Firma: ______________________");
}

// One amount and the text expected for it. The case name becomes part of the test's name, so it
// must be unique in the suite and hold only letters, digits and underscores.
struct MontoImpreso {
    const char* caso;
    Monto monto;
    const char* impreso;
};

// GoogleTest finds this overload by the argument's type and shows the case name when a test fails,
// in place of its default print of the value.
void PrintTo(const MontoImpreso& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class ImpresionDelMonto : public OrdenPrueba, public testing::WithParamInterface<MontoImpreso> {};

// The band from 130 to 135 mm is the amount's row on a sheet without details, so the whole row has
// to match, sign included.
TEST_P(ImpresionDelMonto, SaleConSignoYDosDecimales)
{
    Orden orden;
    orden.monto = GetParam().monto;
    imprimir(orden);
    EXPECT_EQ(PdfLeido("orden_12.pdf").texto_entre(0, 130, 135), GetParam().impreso);
}

// 0.125 and 0.375 are exact in binary, so they are true ties and go to the even digit: 0.12 and
// 0.38. 2.675 is stored slightly below its decimal value and gives 2.67. An amount kept as text is
// not parsed, so its comma survives, and a missing one leaves the sign alone.
INSTANTIATE_TEST_SUITE_P(
    Montos, ImpresionDelMonto,
    testing::Values(MontoImpreso{"medio_peso", 99.5, "$99.50"},
                    MontoImpreso{"empate_exacto_baja_al_par", 0.125, "$0.12"},
                    MontoImpreso{"empate_exacto_sube_al_par", 0.375, "$0.38"},
                    MontoImpreso{"guardado_apenas_por_debajo_redondea_abajo", 2.675, "$2.67"},
                    MontoImpreso{"monto_negativo", -20.0, "$-20.00"},
                    MontoImpreso{"entero_guardado_como_real", 150.0, "$150.00"},
                    MontoImpreso{"entero_guardado_como_entero", std::int64_t{150}, "$150.00"},
                    MontoImpreso{"texto_sale_tal_cual", std::string("12,50"), "$12,50"},
                    MontoImpreso{"sin_monto_queda_solo_el_signo", Monto{}, "$"}),
    [](const auto& fila) { return std::string(fila.param.caso); });

// A customer name as stored in UTF-8, and the text expected back from the PDF, which differs where
// a character has to be replaced.
struct TextoImpreso {
    const char* caso;
    std::string escrito;
    std::string leido;
};

void PrintTo(const TextoImpreso& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class ImpresionDelTexto : public OrdenPrueba, public testing::WithParamInterface<TextoImpreso> {};

// The name goes through the whole print and is read back from its own row, so encoding, choice of
// font and text extraction are checked together.
TEST_P(ImpresionDelTexto, SeLeeComoSeEscribioODeLaFormaMasParecida)
{
    Orden orden;
    orden.nombre = GetParam().escrito;
    imprimir(orden);
    EXPECT_EQ(PdfLeido("orden_12.pdf").texto_entre(0, 50, 55), GetParam().leido);
}

// Replacement goes character by character: four Hebrew letters give four question marks, and an
// emoji of four bytes gives one. Bytes that are not UTF-8 count singly, so the cut sequence e2 82
// gives two. That literal is written in two pieces because the letter b after \xfe would be read
// as another hexadecimal digit.
INSTANTIATE_TEST_SUITE_P(
    Textos, ImpresionDelTexto,
    testing::Values(
        TextoImpreso{"acentos_y_enes", "José Ñúñez Güemes", "José Ñúñez Güemes"},
        TextoImpreso{"signos_de_apertura_y_grados", "¿Sí? ¡No! 90°", "¿Sí? ¡No! 90°"},
        TextoImpreso{"signos_propios_de_cp1252", "€5 —x “y” ‘z’ … • ™ Š Œ Ÿ ž",
                     "€5 —x “y” ‘z’ … • ™ Š Œ Ÿ ž"},
        TextoImpreso{"letra_ajena_a_cp1252_sale_en_la_fuente_de_respaldo", "Łódź Őrs Đuro Ştefan",
                     "Łódź Őrs Đuro Ştefan"},
        TextoImpreso{"letra_que_ninguna_fuente_tiene_pasa_a_su_letra_base", "Ｌｕｉｓ ‐ ok", "Luis - ok"},
        TextoImpreso{"letra_de_derecha_a_izquierda_sale_como_interrogacion", "שלום ok", "???? ok"},
        TextoImpreso{"acento_combinado_se_une_a_su_letra", "Jose\u0301 Mun\u0303oz", "José Muñoz"},
        TextoImpreso{"ideograma_sale_como_interrogacion", "漢字 ok", "?? ok"},
        TextoImpreso{"emoji_sale_como_interrogacion", "café 😀 sí", "café ? sí"},
        TextoImpreso{"cada_byte_que_no_es_utf8_sale_como_interrogacion",
                     "a\xff\xfe"
                     "b \xe2\x82",
                     "a??b ??"},
        TextoImpreso{"salto_de_linea_se_lee_como_espacio", "uno\ndos", "uno dos"}),
    [](const auto& fila) { return std::string(fila.param.caso); });

// The stored binary value decides, not the decimal that was typed: 1.005 is held just below and
// gives 1.00, while 0.005 is held just above and gives 0.01. A negative value that rounds to zero
// keeps its sign, as -0.001 does.
TEST(TextoDosDecimales, RedondeaElValorGuardadoAlCentesimoConLosEmpatesAlPar)
{
    struct Caso {
        double valor;
        const char* texto;
    };
    for (const Caso& caso :
         {Caso{0.125, "0.12"}, Caso{0.375, "0.38"}, Caso{-0.125, "-0.12"}, Caso{2.675, "2.67"},
          Caso{1.005, "1.00"}, Caso{0.005, "0.01"}, Caso{99.5, "99.50"}, Caso{0, "0.00"}, Caso{-20, "-20.00"},
          Caso{-0.001, "-0.00"}, Caso{1000, "1000.00"}, Caso{1234567.891, "1234567.89"},
          Caso{1e20, "100000000000000000000.00"}})
        EXPECT_EQ(texto_dos_decimales(caso.valor), caso.texto) << caso.valor;
}

// The function returns the text without the currency sign, so a null amount and an empty text both
// give an empty string. The largest 64-bit integer has no exact double and would come out ending
// in 808, so the exact 807 shows that integers do not pass through one.
TEST(TextoMonto, DaLoQueSigueAlSigno)
{
    struct Caso {
        const char* que;
        Monto monto;
        const char* texto;
    };
    for (const Caso& caso :
         {Caso{"nulo", Monto{}, ""}, Caso{"texto vacío", std::string(), ""},
          Caso{"texto con coma", std::string("12,50"), "12,50"}, Caso{"real", 2.675, "2.67"},
          Caso{"el mayor entero, sin pasar por double", std::numeric_limits<std::int64_t>::max(),
               "9223372036854775807.00"}})
        EXPECT_EQ(texto_monto(caso.monto), caso.texto) << caso.que;
}
