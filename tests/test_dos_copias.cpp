/*
 * Composes orders as PDFs holding a client's copy and a workshop's copy, and checks where the
 * copies and the cut line between them fall. Each test saves the bytes with guardar, reads words
 * and positions back through PdfLeido, and has pdftoppm draw a page so that
 * buscar_lineas_discontinuas can find the dashed line among the pixels. Both sources give heights
 * in mm down from the top of the page, so a line can be compared with the words around it. One
 * test takes copies that fit their halves, the other a copy that grows past the middle.
 */
#include "documento_prueba.h"

#include <QProcess>
#include <QStringList>

#include <algorithm>
#include <cctype>
#include <cstdlib>

using namespace documento_prueba;

namespace {

// Half the 297 mm height of an upright A4 page.
constexpr double mitad = 148.5;

fs::path guardar(const std::vector<unsigned char>& bytes, const std::string& nombre)
{
    escribir(nombre, std::string(bytes.begin(), bytes.end()));
    return fs::absolute(nombre);
}

// The heights, in mm, of the page's rows that hold a dashed line across the page, edge to edge: dark
// dashes and gaps of a few pixels each, as pdftoppm draws them at 100 dpi in grey. A printed line of
// text starts and ends inside the margins.
std::vector<double> buscar_lineas_discontinuas(const fs::path& pdf, int pagina)
{
    const fs::path imagen = pdf.parent_path() / "pagina";
    QProcess proceso;
    // pagina counts from 0 and pdftoppm from 1, hence the + 1. With -singlefile no page number is
    // added to the name, so the image is exactly "pagina.pgm", overwritten by the next call.
    proceso.start("pdftoppm",
                  {"-r", "100", "-gray", "-f", QString::number(pagina + 1), "-l", QString::number(pagina + 1),
                   "-singlefile", QString::fromStdString(pdf.string()),
                   QString::fromStdString(imagen.string())});
    EXPECT_TRUE(proceso.waitForFinished(60000));
    const std::string pgm = leer(imagen.string() + ".pgm");
    // "P5\n<ancho> <alto>\n255\n" then one byte a pixel.
    int ancho = 0, alto = 0, maximo = 0, leidos = 0;
    std::sscanf(pgm.c_str(), "P5 %d %d %d%n", &ancho, &alto, &maximo, &leidos);
    // %n stores how many characters were read up to the end of the 255. For "P5\n827 1169\n255\n"
    // that is 15, and one more skips the line end, so the pixels start at 16.
    const std::size_t inicio = static_cast<std::size_t>(leidos) + 1;
    std::vector<double> alturas;
    for (int fila = 0; fila < alto; ++fila) {
        int tramos = 0, oscuros = 0, primero = -1, ultimo = -1;
        bool antes = false;
        for (int columna = 0; columna < ancho; ++columna) {
            const auto pixel =
                static_cast<unsigned char>(pgm[inicio + static_cast<std::size_t>(fila * ancho + columna)]);
            const bool oscuro = pixel < 160;
            oscuros += oscuro;
            // Only a step from light to dark counts, so a dash of four pixels adds one.
            tramos += oscuro && !antes;
            antes = oscuro;
            if (oscuro) {
                primero = primero < 0 ? columna : primero;
                ultimo = columna;
            }
        }
        const int borde = 10; // pixels, 2.5 mm
        // On a page 827 pixels wide this asks for over 60 dashes, over 275 dark pixels, the first
        // in columns 0 to 9 and the last at 817 or later. A solid line is a single run and fails
        // the first condition. Row 585 then becomes 585 * 25.4 / 100 = 148.59 mm.
        if (tramos > 60 && oscuros > ancho / 3 && primero >= 0 && primero < borde && ultimo >= ancho - borde)
            alturas.push_back(fila * 25.4 / 100);
    }
    return alturas;
}

std::string leer_todo(const PdfLeido& pdf)
{
    std::string texto;
    for (int pagina = 0; pagina < pdf.paginas(); ++pagina)
        texto += pdf.texto(pagina);
    return texto;
}

// How many times the word stands in the text, not as the start of a longer one.
std::size_t contar(const std::string& texto, const std::string& palabra)
{
    std::size_t veces = 0;
    for (std::size_t i = texto.find(palabra); i != std::string::npos; i = texto.find(palabra, i + 1)) {
        const std::size_t fin = i + palabra.size();
        // "palabra1" inside "palabra12" is followed by a digit and adds nothing; at the very end
        // of the text it counts.
        veces += fin == texto.size() || !std::isalnum(static_cast<unsigned char>(texto[fin]));
    }
    return veces;
}

} // namespace

TEST_F(OrdenPrueba, DosCopiasEnUnA4ArribaLaDelClienteYAbajoLaDelTallerConLaFirma)
{
    store::DetallesGuardados con_detalles;
    con_detalles.detalles.telefono = "555-1234";
    con_detalles.detalles.condicion = "Pantalla rayada";
    const struct {
        const char* caso;
        const store::DetallesGuardados* detalles;
    } casos[] = {{"una orden sin detalles", nullptr}, {"una orden con detalles", &con_detalles}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const Orden orden;
        const fs::path archivo = guardar(
            componer_pdf_orden(registro_de(orden), orden.taller, caso.detalles, 30, HojaOrden::dos_copias),
            "dos.pdf");
        const PdfLeido pdf(archivo);
        ASSERT_EQ(pdf.paginas(), 1);
        // How many times each word prints in the top half and in the bottom half.
        const auto contar_mitades = [&](const std::string& texto) {
            // first counts the top half and second the bottom one; a word whose lower edge lies
            // exactly at 148.5 goes to the bottom.
            std::pair<int, int> veces{0, 0};
            for (const PalabraPdf& palabra : pdf.palabras(0))
                if (palabra.texto == texto)
                    ++(palabra.abajo < mitad ? veces.first : veces.second);
            return veces;
        };
        const std::pair<int, int> en_ambas{1, 1};
        for (const std::string& palabra :
             {std::string("#12"), std::string("Juan"), std::string("Pérez"), orden.producto,
              "$" + texto_monto(orden.monto), std::string("condición")})
            EXPECT_EQ(contar_mitades(palabra), en_ambas) << palabra;
        if (caso.detalles) {
            EXPECT_EQ(contar_mitades("rayada"), en_ambas);
        }
        EXPECT_EQ(contar_mitades("cliente"), std::make_pair(1, 0));
        EXPECT_EQ(contar_mitades("taller"), std::make_pair(0, 1));
        EXPECT_EQ(contar_mitades("Firma:"), std::make_pair(0, 1));
        const auto cliente = pdf.buscar(0, "cliente");
        ASSERT_TRUE(cliente);
        EXPECT_EQ(pdf.texto_entre(0, cliente->arriba, cliente->abajo), "Copia del cliente");
        const auto taller = pdf.buscar(0, "taller");
        ASSERT_TRUE(taller);
        EXPECT_EQ(pdf.texto_entre(0, taller->arriba, taller->abajo), "Copia del taller");

        const std::vector<double> lineas = buscar_lineas_discontinuas(archivo, 0);
        ASSERT_FALSE(lineas.empty());
        // A line thicker than one pixel gives several heights. Rows lie 0.254 mm apart, so 0.6
        // allows about two rows either way.
        for (const double altura : lineas)
            EXPECT_NEAR(altura, mitad, 0.6);
    }
}

TEST_F(OrdenPrueba, UnaCopiaQueNoCabeEnSuMitadSigueEnteraYElCorteVaDondeTermina)
{
    Orden orden;
    orden.falla.clear();
    // Numbered words show which one was lost or printed twice if the long text breaks between
    // pages.
    for (int i = 0; i < 150; ++i)
        orden.falla += "palabra" + std::to_string(i) + " ";
    const fs::path archivo = guardar(
        componer_pdf_orden(registro_de(orden), orden.taller, nullptr, std::nullopt, HojaOrden::dos_copias),
        "larga.pdf");
    const PdfLeido pdf(archivo);
    const std::string texto = leer_todo(pdf);
    for (int i = 0; i < 150; ++i)
        EXPECT_EQ(contar(texto, "palabra" + std::to_string(i)), 2u) << i;
    EXPECT_EQ(contar(texto, "Firma"), 1u);

    // The workshop's copy starts under the client's last condition, the cut line between them.
    int pagina_taller = -1;
    for (int pagina = 0; pagina < pdf.paginas() && pagina_taller < 0; ++pagina)
        if (pdf.texto(pagina).find("Copia del taller") != std::string::npos)
            pagina_taller = pagina;
    ASSERT_GE(pagina_taller, 0);
    const auto taller = pdf.buscar(pagina_taller, "taller");
    const auto condicion = pdf.buscar(pagina_taller, "tres");
    ASSERT_TRUE(taller && condicion);
    EXPECT_GT(taller->arriba, condicion->abajo);
    // Makes sure the client's copy really passed the middle; otherwise the checks on the moved
    // line would prove nothing.
    EXPECT_GT(condicion->abajo, mitad);
    const std::vector<double> lineas = buscar_lineas_discontinuas(archivo, pagina_taller);
    ASSERT_FALSE(lineas.empty());
    for (const double altura : lineas) {
        EXPECT_GT(altura, condicion->abajo);
        EXPECT_LT(altura, taller->arriba);
    }
}
