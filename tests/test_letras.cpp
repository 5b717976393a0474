/*
 * Prints order sheets and reads the PDFs back to check which fonts draw the text, where it lands,
 * what properties the document carries and how large it is. Text that Courier can show must use
 * only the standard fonts, while other alphabets bring in an embedded fallback, regular or bold.
 * The tests print to the same file name, so a result has to be read or measured before the next
 * print replaces it.
 */
#include "documento_prueba.h"

#include <gtest/gtest.h>

#include <ctime>

using namespace documento_prueba;

namespace {

constexpr const char* respaldo = "DejaVuSansMono";
constexpr const char* respaldo_negrita = "DejaVuSansMono-Bold";

// The fonts the document lists, as pdffonts shows them: standard ones by their name, the fallback by
// its family without libharu's subset prefix and style suffix ("HPDFAA+DejaVuSansMono,Book").
std::set<std::string> fuentes_de(const PdfLeido& pdf)
{
    std::set<std::string> nombres;
    for (const FuentePdf& fuente : pdf.fuentes()) {
        std::string nombre = fuente.nombre;
        // The prefix ends at the plus sign and is cut first, since the family name is compared
        // from the start of the string. "HPDFAA+DejaVuSansMono,Bold" thus becomes
        // "DejaVuSansMono,Bold" and is listed as the bold fallback.
        if (const auto mas = nombre.find('+'); mas != std::string::npos)
            nombre.erase(0, mas + 1);
        if (nombre.starts_with("DejaVuSansMono")) {
            EXPECT_TRUE(fuente.incrustada) << fuente.nombre;
            EXPECT_TRUE(fuente.subconjunto) << fuente.nombre;
            nombre = nombre.ends_with(",Bold") ? respaldo_negrita : respaldo;
        } else {
            EXPECT_FALSE(fuente.incrustada) << fuente.nombre;
        }
        nombres.insert(nombre);
    }
    return nombres;
}

// These three are expected on every sheet, whatever the order contains, so the tests add a
// fallback to a copy of this set instead of listing the fonts anew.
const std::set<std::string> estandar = {"Courier", "Courier-Bold", "Courier-Oblique"};

// The text written and the text read back are kept apart because characters that neither font can
// show are printed as question marks.
struct NombreImpreso {
    const char* caso;
    std::string escrito;
    std::string leido;
    bool con_respaldo;
};

// GoogleTest finds this function through the parameter's namespace and uses it to show a failing
// case by its name instead of by its raw contents.
void PrintTo(const NombreImpreso& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class ImpresionDeNombres : public OrdenPrueba, public testing::WithParamInterface<NombreImpreso> {};

TEST_P(ImpresionDeNombres, CadaLetraSaleEnCourierOEnLaFuenteDeRespaldo)
{
    const NombreImpreso& fila = GetParam();
    Orden orden;
    orden.nombre = fila.escrito;
    imprimir(orden);

    const PdfLeido pdf("orden_12.pdf");
    EXPECT_EQ(pdf.texto_entre(0, 50, 55), fila.leido);
    std::set<std::string> esperadas = estandar;
    if (fila.con_respaldo)
        esperadas.insert(respaldo);
    EXPECT_EQ(fuentes_de(pdf), esperadas);
    // Same size, same line, from the label's left edge, as any name.
    const auto palabras = pdf.palabras_entre(0, 50, 55);
    // Asserted so that front() below is never called on an empty list.
    ASSERT_FALSE(palabras.empty());
    EXPECT_NEAR(palabras.front().izquierda, 11, tolerancia);
    for (const PalabraPdf& palabra : palabras) {
        EXPECT_NEAR(palabra.tamano, 12, 0.01) << palabra.texto;
        // The name's band runs from 50 to 55, so the middle of each word should lie at 52.5,
        // whichever font drew it.
        EXPECT_NEAR((palabra.arriba + palabra.abajo) / 2, 52.5, tolerancia) << palabra.texto;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Nombres, ImpresionDeNombres,
    testing::Values(NombreImpreso{"griego", "Ωmega Ltd", "Ωmega Ltd", true},
                    NombreImpreso{"cirilico", "Дмитрий", "Дмитрий", true},
                    NombreImpreso{"polaco", "Łukasz Żak", "Łukasz Żak", true},
                    NombreImpreso{"castellano_sin_fuente_incrustada", "José Núñez", "José Núñez", false},
                    NombreImpreso{"ideogramas_como_interrogaciones", "東京", "??", false},
                    NombreImpreso{"emoji_como_interrogacion", "😀", "?", false}),
    [](const auto& fila) { return std::string(fila.param.caso); });

} // namespace

// The heading's name is bold, so its letters go to the bold fallback; Courier's own letters stay in
// Courier, and the line stays centred.
TEST_F(OrdenPrueba, ElNombreDelTallerEnOtroAlfabetoSaleEnLaNegritaDeRespaldo)
{
    Orden orden;
    orden.taller.nombre = "Мастерская Ωmega";
    imprimir(orden);
    const PdfLeido pdf("orden_12.pdf");
    EXPECT_EQ(pdf.texto_entre(0, 10, 20), "Мастерская Ωmega");
    std::set<std::string> esperadas = estandar;
    esperadas.insert(respaldo_negrita);
    EXPECT_EQ(fuentes_de(pdf), esperadas);
    const auto palabras = pdf.palabras_entre(0, 10, 20);
    ASSERT_FALSE(palabras.empty());
    // An A4 page is 210 mm wide, so a centred line has its midpoint at 105. Taking the first
    // word's left edge and the last one's right edge measures the whole line across both fonts.
    EXPECT_NEAR((palabras.front().izquierda + palabras.back().derecha) / 2, 105, tolerancia);
    EXPECT_NEAR(palabras.front().tamano, 22, 0.01);
}

TEST_F(OrdenPrueba, LaHojaLlevaTituloAutorCreadorYFecha)
{
    Orden orden;
    orden.taller.nombre = "Taller Ωmega";
    // The clock is read on both sides of the print, so the creation date can be checked against a
    // range without knowing the exact moment.
    const std::time_t antes = std::time(nullptr);
    imprimir(orden);
    const std::time_t despues = std::time(nullptr);

    const PdfLeido pdf("orden_12.pdf");
    EXPECT_EQ(pdf.propiedad("Title"), "Orden 12");
    EXPECT_EQ(pdf.propiedad("Author"), "Taller Ωmega");
    EXPECT_EQ(pdf.propiedad("Creator"), "Bruvela");
    // The date is written to the second.
    EXPECT_GE(pdf.creacion(), antes - 1);
    EXPECT_LE(pdf.creacion(), despues);
}

// Only what the document prints is embedded, so a sheet in several alphabets stays small; one in
// CP1252 alone embeds nothing.
TEST_F(OrdenPrueba, LaFuenteDeRespaldoSoloPesaEnLaHojaQueLaUsa)
{
    Orden orden;
    imprimir(orden);
    // The size must be taken now, because the second print below overwrites this file.
    const auto solo_courier = fs::file_size("orden_12.pdf");
    EXPECT_EQ(fuentes_de(PdfLeido("orden_12.pdf")), estandar);

    orden.taller.nombre = "Мастерская Ωmega";
    orden.nombre = "Łukasz Żak Дмитрий";
    orden.falla = "Не включается, ΣΦΧΨΩ, ĄĆĘŁŃŚŹŻ ąćęłńśźż";
    orden.taller.condiciones = {"Гарантия 90 дней.", "Εγγύηση 90 ημερών."};
    imprimir(orden);
    const auto con_respaldo = fs::file_size("orden_12.pdf");
    // The limit is 204,800 bytes for a sheet that uses Cyrillic, Greek and Polish letters in both
    // weights. The exact sizes are only recorded, not compared.
    EXPECT_LT(con_respaldo, 200u * 1024u);
    RecordProperty("bytes_solo_courier", std::to_string(solo_courier));
    RecordProperty("bytes_con_respaldo", std::to_string(con_respaldo));
    std::cout << "solo Courier: " << solo_courier << " bytes; con respaldo: " << con_respaldo << " bytes\n";
}
