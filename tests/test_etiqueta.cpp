/*
 * Composes label PDFs for two roll sizes and two A4 sheets, then checks them both as text and as
 * printed images. The table formatos holds each sheet's geometry, and the two ways of checking
 * share it: buscar_lugar turns a word's position into a label's place, while leer_codigos turns a
 * place into the rectangle to print and read. escribir_pdf must come first, as the outside
 * programs and PdfLeido work on the saved file. Places count from 0, left to right and then down,
 * and lengths are in mm.
 */
#include "apoyo/directorio_temporal.h"
#include "apoyo/pdf_leido.h"

#include "imprenta/codigo_etiqueta.h"
#include "imprenta/etiqueta.h"

#include <QProcess>
#include <QStringList>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <numeric>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Formato {
    FormatoEtiqueta formato;
    const char* nombre;
    // The sheet of labels it prints on: one label's size, how many lie on a page, in how many columns,
    // the first one's corner and the space between columns.
    double ancho, alto;
    int por_pagina, columnas;
    double izquierda, arriba, separacion;

    // The place of the label a word starts in, by whole label steps from the first corner. On the
    // sheet of two a row, a word at 110 mm across and 60 mm down gives column (110 - 4.65) / 101.6
    // = 1 and row (60 - 15.15) / 38.1 = 1, so place 1 * 2 + 1 = 3. The word must not lie left of
    // or above the first label, since the cast rounds towards zero.
    int buscar_lugar(const PalabraPdf& palabra) const
    {
        const int columna = static_cast<int>((palabra.izquierda - izquierda) / (ancho + separacion));
        const int fila = static_cast<int>((palabra.arriba - arriba) / alto);
        return fila * columnas + columna;
    }
};

const Formato formatos[] = {
    {FormatoEtiqueta::rollo_62x29, "rollo de 62 x 29 mm", 62, 29, 1, 1, 0, 0, 0},
    {FormatoEtiqueta::rollo_50x25, "rollo de 50 x 25 mm", 50, 25, 1, 1, 0, 0, 0},
    {FormatoEtiqueta::a4_dos_por_fila, "A4 de dos por fila (Avery L7163)", 99.1, 38.1, 14, 2, 4.65, 15.15,
     2.5},
    {FormatoEtiqueta::a4_tres_por_fila, "A4 de tres por fila", 70, 37, 24, 3, 0, 0.5, 0},
};

// The result of the search is dereferenced without a check, so a format used in a test needs its
// row in formatos.
const Formato& formato_de(FormatoEtiqueta formato)
{
    return *std::find_if(std::begin(formatos), std::end(formatos),
                         [&](const Formato& f) { return f.formato == formato; });
}

store::Registro orden_de_ejemplo(std::int64_t id = 42)
{
    store::Registro orden;
    orden.id = id;
    orden.nombre = "Juan Pérez";
    orden.producto = "Licuadora";
    orden.fecha = "05/03/2024";
    orden.marca = "Oster";
    return orden;
}

fs::path escribir_pdf(const std::vector<unsigned char>& bytes, const std::string& nombre)
{
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is handed on.
    std::ofstream(nombre, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return fs::absolute(nombre);
}

std::string ejecutar(const QString& programa, const QStringList& argumentos)
{
    QProcess proceso;
    proceso.start(programa, argumentos);
    // A timeout marks the test as failed but does not stop it; whatever was printed so far is
    // still returned.
    if (!proceso.waitForFinished(60000))
        ADD_FAILURE() << programa.toStdString() << " no terminó";
    return proceso.readAllStandardOutput().toStdString();
}

// What zbarimg, a reader nobody here wrote, reads on each page printed at 300 dpi, one code a symbol;
// only inside the label at `lugar` when given (zbarimg reads many equal codes on one image as one).
std::vector<std::vector<std::string>> leer_codigos(const fs::path& pdf, const Formato* formato = nullptr,
                                                   int lugar = 0)
{
    // One folder for each PDF name and place, such as etiqueta_42_0, so that the images of one
    // crop are not read as pages of another.
    const fs::path carpeta = pdf.parent_path() / (pdf.stem().string() + "_" + std::to_string(lugar));
    fs::create_directory(carpeta);
    QStringList argumentos = {"-r", "300", "-png"};
    if (formato) {
        // pdftoppm takes the crop in pixels, 11.81 to the mm at 300 dpi. Place 3 on the sheet of
        // two a row starts at 4.65 + 101.6 = 106.25 mm across and 15.15 + 38.1 = 53.25 mm down, so
        // at pixels 1254 and 628.
        const double puntos_por_mm = 300 / 25.4;
        const double x =
            formato->izquierda + (lugar % formato->columnas) * (formato->ancho + formato->separacion);
        const double y = formato->arriba + (lugar / formato->columnas) * formato->alto;
        for (const auto& [opcion, mm] :
             {std::pair{"-x", x}, {"-y", y}, {"-W", formato->ancho}, {"-H", formato->alto}})
            argumentos << opcion << QString::number(static_cast<int>(mm * puntos_por_mm));
    }
    ejecutar("pdftoppm", argumentos << QString::fromStdString(pdf.string())
                                    << QString::fromStdString((carpeta / "pagina").string()));
    std::vector<fs::path> imagenes;
    for (const auto& entrada : fs::directory_iterator(carpeta))
        imagenes.push_back(entrada.path());
    // directory_iterator promises no order. pdftoppm pads its page numbers with zeros, so sorting
    // by name puts the pages in order.
    std::sort(imagenes.begin(), imagenes.end());
    std::vector<std::vector<std::string>> paginas;
    for (const fs::path& imagen : imagenes) {
        const std::string salida =
            ejecutar("zbarimg", {"--raw", "-q", QString::fromStdString(imagen.string())});
        std::vector<std::string> codigos;
        std::size_t inicio = 0;
        // One code ends at each line end. A page without codes still adds an empty list, which
        // keeps the index in paginas equal to the page.
        for (std::size_t fin; (fin = salida.find('\n', inicio)) != std::string::npos; inicio = fin + 1)
            codigos.push_back(salida.substr(inicio, fin - inicio));
        paginas.push_back(codigos);
    }
    return paginas;
}

class EtiquetaPrueba : public testing::Test {
protected:
    DirectorioTemporal directorio;
};

} // namespace

TEST_F(EtiquetaPrueba, UnLectorLeeEnElCodigoDeBarrasElNumeroDeLaOrdenEnCadaFormato)
{
    for (const Formato& formato : formatos)
        for (const std::int64_t id : {1, 42, 123456, 9876543}) {
            SCOPED_TRACE(testing::Message() << formato.nombre << ", orden " << id);
            // The name carries the order but not the format, so each format overwrites the one
            // before. That also holds for the images, as each of these PDFs has a single page.
            const fs::path pdf = escribir_pdf(componer_pdf_etiqueta(orden_de_ejemplo(id), formato.formato, 1),
                                              "etiqueta_" + std::to_string(id) + ".pdf");
            const std::vector<std::vector<std::string>> esperado = {{codigo_etiqueta(id)}};
            EXPECT_EQ(leer_codigos(pdf), esperado);
        }
}

TEST_F(EtiquetaPrueba, LlevaElNumeroEnGrandeElClienteElProductoYLaFecha)
{
    for (const Formato& formato : formatos) {
        SCOPED_TRACE(formato.nombre);
        const PdfLeido pdf(
            escribir_pdf(componer_pdf_etiqueta(orden_de_ejemplo(), formato.formato, 1), "e.pdf"));
        ASSERT_EQ(pdf.paginas(), 1);
        const std::string texto = pdf.texto(0);
        for (const char* parte : {"#42", "Juan Pérez", "Licuadora", "05/03/2024"})
            EXPECT_NE(texto.find(parte), std::string::npos) << parte << " en: " << texto;
        const auto numero = pdf.buscar(0, "#42");
        const auto nombre = pdf.buscar(0, "Juan");
        ASSERT_TRUE(numero && nombre);
        EXPECT_GT(numero->tamano, nombre->tamano * 1.4);
        // Only a roll's page has the size of its label; an A4 page holds many.
        if (formato.por_pagina == 1) {
            const auto [ancho, alto] = pdf.tamano(0);
            EXPECT_NEAR(ancho, formato.ancho, 0.1);
            EXPECT_NEAR(alto, formato.alto, 0.1);
        }
    }
}

TEST_F(EtiquetaPrueba, CadaCopiaEsUnaEtiquetaMasEnOrdenDeIzquierdaADerechaYHaciaAbajo)
{
    const struct {
        const char* caso;
        FormatoEtiqueta formato;
        int copias;
        std::vector<int> por_pagina;
    } casos[] = {
        {"tres copias en rollo son tres páginas", FormatoEtiqueta::rollo_62x29, 3, {1, 1, 1}},
        {"dos copias en rollo pequeño son dos páginas", FormatoEtiqueta::rollo_50x25, 2, {1, 1}},
        {"tres copias de dos por fila llenan una fila y empiezan otra",
         FormatoEtiqueta::a4_dos_por_fila,
         3,
         {3}},
        {"la copia 15 de dos por fila pasa a otra hoja", FormatoEtiqueta::a4_dos_por_fila, 15, {14, 1}},
        {"siete copias de tres por fila caben en una hoja", FormatoEtiqueta::a4_tres_por_fila, 7, {7}},
        {"la copia 25 de tres por fila pasa a otra hoja", FormatoEtiqueta::a4_tres_por_fila, 25, {24, 1}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const fs::path archivo =
            escribir_pdf(componer_pdf_etiqueta(orden_de_ejemplo(), caso.formato, caso.copias),
                         std::string(caso.caso) + ".pdf");
        const Formato& formato = formato_de(caso.formato);
        const PdfLeido pdf(archivo);
        ASSERT_EQ(pdf.paginas(), static_cast<int>(caso.por_pagina.size()));
        for (int pagina = 0; pagina < pdf.paginas(); ++pagina) {
            // Left to right, then down: the page's first labels are the ones taken, each once.
            std::vector<int> lugares;
            for (const PalabraPdf& palabra : pdf.palabras(pagina))
                if (palabra.texto == "#42")
                    lugares.push_back(formato.buscar_lugar(palabra));
            std::sort(lugares.begin(), lugares.end());
            // Comparing with 0, 1, 2... catches both gaps and repeats: three copies must give {0,
            // 1, 2}, and two labels on one place would give {0, 1, 1}.
            std::vector<int> primeros(static_cast<std::size_t>(caso.por_pagina[pagina]));
            std::iota(primeros.begin(), primeros.end(), 0);
            EXPECT_EQ(lugares, primeros) << "página " << pagina;
        }
        // Each label's barcode reads, in its own place (the first page's; a roll's each page).
        const int lugares_leidos = formato.por_pagina == 1 ? 1 : caso.por_pagina.front();
        for (int lugar = 0; lugar < lugares_leidos; ++lugar) {
            const auto codigos = leer_codigos(archivo, &formato, lugar);
            ASSERT_EQ(codigos.size(), caso.por_pagina.size());
            for (std::size_t pagina = 0; pagina < codigos.size(); ++pagina) {
                // leer_codigos crops the same place on every page. With {14, 1}, place 5 holds a
                // label on the first page and nothing on the second, which is then skipped.
                if (lugar < caso.por_pagina[pagina]) {
                    EXPECT_EQ(codigos[pagina], std::vector<std::string>{"000042"})
                        << "página " << pagina << ", lugar " << lugar;
                }
            }
        }
    }
}

TEST_F(EtiquetaPrueba, UnNombreLargoSeCortaConPuntosSuspensivosSinSalirDeLaEtiqueta)
{
    store::Registro orden = orden_de_ejemplo();
    orden.nombre = "Maximiliano Alejandro de la Santísima Trinidad Fernández de Córdoba y Valenzuela";
    orden.producto = "Consola de videojuegos portátil con pantalla táctil y dos mandos inalámbricos";
    for (const Formato& formato : formatos) {
        SCOPED_TRACE(formato.nombre);
        // Two copies put a neighbour beside the first label on the A4 sheets, so text running over
        // would have something to run into.
        const fs::path archivo = escribir_pdf(componer_pdf_etiqueta(orden, formato.formato, 2), "larga.pdf");
        const PdfLeido pdf(archivo);
        const std::string texto = pdf.texto(0);
        EXPECT_NE(texto.find("Maximiliano"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("Valenzuela"), std::string::npos) << texto;
        EXPECT_EQ(texto.find("inalámbricos"), std::string::npos) << texto;
        int suspensivos = 0;
        // The ellipsis takes three bytes in UTF-8. Going on from i + 1 lands inside it, where no
        // match can start, so each is counted once.
        for (std::size_t i = texto.find("…"); i != std::string::npos; i = texto.find("…", i + 1))
            ++suspensivos;
        // One for the name and one for the product, even on a roll, where the first page holds a
        // single label.
        EXPECT_GE(suspensivos, 2) << texto;
        // What starts in the first label ends inside it.
        const double derecha = formato.izquierda + formato.ancho;
        for (const PalabraPdf& palabra : pdf.palabras(0)) {
            // Words starting further right belong to the neighbour. On the sheet of two a row the
            // limit is 4.65 + 99.1 = 103.75 mm.
            if (palabra.izquierda < derecha) {
                EXPECT_LE(palabra.derecha, derecha) << palabra.texto;
            }
        }
        for (int lugar = 0; lugar < (formato.por_pagina == 1 ? 1 : 2); ++lugar)
            EXPECT_EQ(leer_codigos(archivo, &formato, lugar).front(), std::vector<std::string>{"000042"});
    }
}

TEST(NombreEtiqueta, EsEtiquetaConElNumeroDeLaOrden)
{
    EXPECT_EQ(nombre_archivo_etiqueta(42), "etiqueta_42.pdf");
}
