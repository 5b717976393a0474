/*
 * Composes order sheets with saved details and reads them back, to check which details print, in
 * what row and with what wording. The details tests compose the bytes, write them to the order's
 * file and open that file with the PDF reader. The unlock code tests also inflate the file's
 * streams and search them for the code. The last test compares raw bytes instead, so that details
 * with nothing to print leave the sheet unchanged.
 */
#include "documento_prueba.h"

#include "store/detalles.h"

#include <zlib.h>

#include <algorithm>
#include <ctime>
#include <string>
#include <vector>

using namespace documento_prueba;

namespace {

// The details rows start where the amount stands without them; each takes 5 mm and 1 mm apart.
constexpr double inicio_detalles = 125;
// Distance from the top of one detail to the top of the next, so the third row stands at 125 + 2 ×
// 6 = 137.
constexpr double paso_detalle = 6;
// A value starts 1 mm inside its filled box, beside the labels' 45 mm column.
constexpr double inicio_valor = 10 + 45 + 1;

// With both defaults this composes the plain sheet, which the byte comparison at the end uses as
// its reference.
std::vector<unsigned char> componer(const Orden& orden, const store::DetallesGuardados* detalles = nullptr,
                                    std::optional<int> dias_taller = std::nullopt)
{
    return componer_pdf_orden(registro_de(orden), orden.taller, detalles, dias_taller);
}

// Writes the composed bytes straight to the file instead of publishing them, under the name the
// tests then read.
void imprimir_con(const Orden& orden, const store::DetallesGuardados& detalles,
                  std::optional<int> dias_taller)
{
    const std::vector<unsigned char> pdf = componer(orden, &detalles, dias_taller);
    escribir("orden_12.pdf", std::string(pdf.begin(), pdf.end()));
}

// Noon of a local day, as the store keeps an instant.
store::Hora mediodia(int anio, int mes, int dia)
{
    // tm counts years from 1900 and months from 0. With tm_isdst at -1, mktime works out by itself
    // whether daylight saving applies on that date. Noon leaves hours to spare on both sides, so a
    // clock change of an hour cannot move the day.
    std::tm local{};
    local.tm_year = anio - 1900;
    local.tm_mon = mes - 1;
    local.tm_mday = dia;
    local.tm_hour = 12;
    local.tm_isdst = -1;
    return std::chrono::time_point_cast<std::chrono::milliseconds>(
        std::chrono::system_clock::from_time_t(std::mktime(&local)));
}

// Fills both phones, the other text details, accessories combined as bit flags, a promised date
// and the order's own guarantee days. It sets no delivery and no unlock code, so a test adds those
// when it needs them.
store::DetallesGuardados completos()
{
    store::DetallesGuardados guardados;
    store::Detalles& detalles = guardados.detalles;
    detalles.telefono = "11 2233-4455";
    detalles.telefono2 = "11 5555-6666";
    detalles.correo = "ana@ejemplo.com";
    detalles.imei = "356938035643809";
    detalles.accesorios = store::cargador | store::funda;
    detalles.otros_accesorios = "estuche azul";
    detalles.condicion = "Pantalla rayada";
    detalles.prometida = "20/12/2026";
    detalles.dias_garantia = 30;
    return guardados;
}

// The file's bytes, then each of its streams inflated: all that a program could read out of it.
std::vector<std::string> contenidos(const std::string& pdf)
{
    // The raw file goes first, so text that stands uncompressed is searched too.
    std::vector<std::string> partes = {pdf};
    for (std::size_t inicio = pdf.find("stream"); inicio != std::string::npos;
         inicio = pdf.find("stream", inicio + 1)) {
        // "endstream" contains the same word; a match with "end" right before it closes a stream
        // and is skipped.
        if (inicio >= 3 && pdf.compare(inicio - 3, 3, "end") == 0)
            continue;
        // The data starts after the six letters of the keyword and one line end, which may be CRLF
        // or a lone LF. Starting on the line end would make zlib reject the data.
        std::size_t desde = inicio + 6;
        if (pdf.compare(desde, 2, "\r\n") == 0)
            desde += 2;
        else if (pdf.compare(desde, 1, "\n") == 0)
            desde += 1;
        const std::size_t hasta = pdf.find("endstream", desde);
        if (hasta == std::string::npos)
            break;
        // Zeroed because inflateInit reads the allocator fields, where null selects zlib's own,
        // and the input fields.
        z_stream flujo{};
        if (inflateInit(&flujo) != Z_OK)
            continue;
        std::string salida;
        char bloque[16384];
        // zlib declares its input pointer without const but only reads through it, so the cast
        // does not put the string at risk.
        flujo.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(pdf.data() + desde));
        flujo.avail_in = static_cast<uInt>(hasta - desde);
        int resultado = Z_OK;
        // Each turn refills the 16 KB block and appends only the bytes produced, its size less
        // what is left free. The loop ends with Z_STREAM_END, or with an error such as Z_BUF_ERROR
        // when the input runs out early, so cut data cannot keep it turning.
        while (resultado == Z_OK) {
            flujo.next_out = reinterpret_cast<Bytef*>(bloque);
            flujo.avail_out = sizeof bloque;
            resultado = inflate(&flujo, Z_NO_FLUSH);
            salida.append(bloque, sizeof bloque - flujo.avail_out);
        }
        inflateEnd(&flujo);
        // Data that is not a complete zlib stream is left out here; its raw bytes are still in the
        // first part.
        if (resultado == Z_STREAM_END)
            partes.push_back(salida);
    }
    return partes;
}

// One case: the saved details, the shop's own guarantee days if it has them, and the rows
// expected, from top to bottom.
struct DetallesEnLaHoja {
    const char* caso;
    store::DetallesGuardados detalles;
    std::optional<int> dias_taller;
    std::vector<std::string> renglones;
};

void PrintTo(const DetallesEnLaHoja& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

// Starts from empty details and lets the case change just what it is about, so a row that appears
// comes from that change or from the shop's days.
DetallesEnLaHoja con(const char* caso, std::function<void(store::DetallesGuardados&)> cambiar,
                     std::optional<int> dias_taller, std::vector<std::string> renglones)
{
    store::DetallesGuardados guardados;
    cambiar(guardados);
    return {caso, guardados, dias_taller, std::move(renglones)};
}

class DetallesImpresos : public OrdenPrueba, public testing::WithParamInterface<DetallesEnLaHoja> {};

// Each detail prints on its own row between the repair and the amount, the value filled beside its
// label; the amount, the conditions and the signature follow below them on the same page.
TEST_P(DetallesImpresos, SalenEnSuRenglonEntreLaReparacionYElMonto)
{
    imprimir_con(Orden{}, GetParam().detalles, GetParam().dias_taller);
    const PdfLeido pdf("orden_12.pdf");
    ASSERT_EQ(pdf.paginas(), 1);
    EXPECT_EQ(pdf.texto_entre(0, 110, 115), "Cambio de motor");
    const std::vector<std::string>& renglones = GetParam().renglones;
    for (std::size_t i = 0; i < renglones.size(); ++i) {
        const double arriba = inicio_detalles + paso_detalle * static_cast<double>(i);
        SCOPED_TRACE(renglones[i]);
        EXPECT_EQ(pdf.texto_entre(0, arriba, arriba + 5), renglones[i]);
        const std::vector<PalabraPdf> palabras = pdf.palabras_entre(0, arriba, arriba + 5);
        // Stops the test here when the row is empty, since front() on an empty vector is
        // undefined.
        ASSERT_FALSE(palabras.empty());
        EXPECT_NEAR(palabras.front().izquierda, 11, tolerancia);
        // The row's text alone does not show where the value begins. Some word must start at 56
        // mm, the column where the filled boxes begin their text.
        EXPECT_TRUE(std::any_of(palabras.begin(), palabras.end(), [](const PalabraPdf& palabra) {
            return std::abs(palabra.izquierda - inicio_valor) < tolerancia;
        })) << "el valor empieza junto a la columna de las etiquetas";
    }
    // Seven rows put the amount at 125 + 42 + 9 = 176 mm and two put it at 146. Without rows it
    // would stay at 125, with no extra 9 mm.
    const double monto =
        inicio_detalles + paso_detalle * static_cast<double>(renglones.size()) + (renglones.empty() ? 0 : 9);
    EXPECT_EQ(pdf.texto_entre(0, monto, monto + 5), "Monto a Pagar:");
    EXPECT_EQ(pdf.texto_entre(0, monto + 5, monto + 10), "$150.00");
    // The distance from the amount to the signature is the plain sheet's, 170 - 125 = 45, so the
    // details push everything below them down as one block.
    EXPECT_EQ(pdf.texto_entre(0, monto + 45, monto + 50), "Firma: ______________________");
}

// The first case has 30 days of its own and 90 from the shop, and prints 30: the order's days win.
// The shop's 90 appear only where the order sets none.
INSTANTIATE_TEST_SUITE_P(
    Casos, DetallesImpresos,
    testing::Values(
        DetallesEnLaHoja{"todos_en_el_orden_de_la_hoja",
                         completos(),
                         90,
                         {"Teléfonos: 11 2233-4455 / 11 5555-6666", "Correo: ana@ejemplo.com",
                          "IMEI o serie: 356938035643809", "Accesorios: Cargador, Funda, estuche azul",
                          "Estado visible: Pantalla rayada", "Fecha prometida: 20/12/2026",
                          "Garantía: 30 días"}},
        con("solo_el_segundo_telefono_se_dice_telefono_en_singular",
            [](auto& g) { g.detalles.telefono2 = "11 5555-6666"; }, std::nullopt, {"Teléfono: 11 5555-6666"}),
        con("sin_dias_propios_la_garantia_es_la_del_taller", [](auto& g) { g.detalles.imei = "R58M123"; }, 90,
            {"IMEI o serie: R58M123", "Garantía: 90 días"}),
        con("entregada_la_garantia_dice_hasta_cuando",
            [](auto& g) {
                g.detalles.correo = "ana@ejemplo.com";
                // Counted from the delivery day: 13 days are left in December, then 31 and 28 make
                // 72, and 18 more reach the 18th of March, day 90.
                g.entregada = mediodia(2026, 12, 18);
            },
            90, {"Correo: ana@ejemplo.com", "Garantía: 90 días, hasta el 18/03/2027"}),
        con("un_dia_de_garantia_en_singular",
            [](auto& g) {
                g.detalles.dias_garantia = 1;
                // One day after the last of December, so the date has to carry over into the next
                // month and year.
                g.entregada = mediodia(2026, 12, 31);
            },
            90, {"Garantía: 1 día, hasta el 01/01/2027"}),
        con("los_dias_propios_en_cero_dicen_que_no_hay_garantia",
            [](auto& g) {
                g.detalles.condicion = "Sin tapa";
                // Zero is a value of its own, not a missing one: it overrides the shop's 90 days
                // and prints that there is no guarantee.
                g.detalles.dias_garantia = 0;
            },
            90, {"Estado visible: Sin tapa", "Garantía: ninguna"}),
        con("sin_dias_propios_ni_del_taller_no_hay_renglon_de_garantia",
            [](auto& g) { g.detalles.prometida = "02/01/2027"; }, std::nullopt,
            {"Fecha prometida: 02/01/2027"}),
        con("un_reingreso_dice_de_que_orden_es_la_garantia_y_no_la_empieza_otra_vez",
            [](auto& g) {
                g.detalles.telefono = "11 2233-4455";
                // Naming the earlier order replaces the guarantee row altogether, even with days
                // of its own and a delivery date set.
                g.detalles.garantia_de = 8;
                g.detalles.dias_garantia = 30;
                g.entregada = mediodia(2026, 12, 18);
            },
            90, {"Teléfono: 11 2233-4455", "Reingreso: Garantía de #8"}),
        con("solo_los_accesorios_marcados",
            [](auto& g) { g.detalles.accesorios = store::chip | store::tarjeta_memoria | store::bateria; },
            std::nullopt, {"Accesorios: Chip, Tarjeta de memoria, Batería"}),
        con("un_valor_en_blanco_no_se_imprime",
            [](auto& g) {
                // Only spaces: it counts as empty and takes no row, so the next detail moves up to
                // the first one.
                g.detalles.correo = "   ";
                g.detalles.imei = "R58M123";
            },
            std::nullopt, {"IMEI o serie: R58M123"})),
    [](const auto& fila) { return std::string(fila.param.caso); });

// One kind of code with a sample value to search for; the pattern is written as digits joined by
// dashes.
struct CodigoGuardado {
    const char* caso;
    store::TipoCodigo tipo;
    std::string codigo;
};

void PrintTo(const CodigoGuardado& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class CodigoDeDesbloqueo : public OrdenPrueba, public testing::WithParamInterface<CodigoGuardado> {};

// Whatever else prints, the unlock code is nowhere in the file: not in its text, not in its bytes,
// not in any of its streams inflated; nor a word that says there is one.
TEST_P(CodigoDeDesbloqueo, NoEstaEnNingunaParteDelArchivo)
{
    // The rest of the details are filled in, so the sheet has real content around the code that
    // must not show.
    store::DetallesGuardados guardados = completos();
    guardados.detalles.tipo_codigo = GetParam().tipo;
    guardados.detalles.codigo = GetParam().codigo;
    const std::vector<unsigned char> bytes = componer(Orden{}, &guardados, 90);
    const std::string pdf(bytes.begin(), bytes.end());
    escribir("orden_12.pdf", pdf);

    const std::vector<std::string> partes = contenidos(pdf);
    // The printed values are in the inflated streams: so is whatever else the page shows.
    ASSERT_TRUE(std::any_of(partes.begin(), partes.end(), [](const std::string& parte) {
        // This proves that the streams were really inflated. If that had failed, the searches
        // below would find nothing and pass without having looked at the text.
        return parte.find("356938035643809") != std::string::npos;
    }));
    for (const std::string& parte : partes)
        EXPECT_EQ(parte.find(GetParam().codigo), std::string::npos);

    const PdfLeido leido("orden_12.pdf");
    std::string texto;
    for (int pagina = 0; pagina < leido.paginas(); ++pagina)
        texto += leido.texto(pagina);
    // The fragments leave out the first letter, so "ódigo" catches the word with a capital or a
    // small initial, and "atrón" and "lave" do the same.
    for (const std::string& palabra : {GetParam().codigo, std::string("ódigo"), std::string("desbloqueo"),
                                       std::string("PIN"), std::string("atrón"), std::string("lave")})
        EXPECT_EQ(texto.find(palabra), std::string::npos) << palabra;
    // The document properties are not part of the page text, so they are read apart.
    for (const char* propiedad : {"Title", "Author", "Creator", "Subject", "Keywords"})
        EXPECT_EQ(leido.propiedad(propiedad).find(GetParam().codigo), std::string::npos) << propiedad;
}

// Covers the three kinds of code; the middle one mixes letters, a dash and digits.
INSTANTIATE_TEST_SUITE_P(Codigos, CodigoDeDesbloqueo,
                         testing::Values(CodigoGuardado{"un_pin", store::TipoCodigo::pin, "4827"},
                                         CodigoGuardado{"una_clave", store::TipoCodigo::clave, "Zorro-4827"},
                                         CodigoGuardado{"un_patron", store::TipoCodigo::patron, "6-3-0-4-8"}),
                         [](const auto& fila) { return std::string(fila.param.caso); });

// A sheet composed without details, or with details that print nothing, is the sheet printed before
// details existed, byte for byte. The clock is part of the bytes (the creation date, the header's
// date), so each comparison stands between two plain sheets that came out the same, in one second.
TEST_F(OrdenPrueba, SinDetallesQueImprimirLaHojaEsLaDeSiempreByteAByte)
{
    struct Caso {
        const char* que;
        std::optional<store::DetallesGuardados> detalles;
    };
    store::DetallesGuardados entregada_y_avisada;
    // Delivered, and composed with the shop's 90 days, yet nothing may print: the shop's guarantee
    // takes a row only beside some other detail.
    entregada_y_avisada.entregada = mediodia(2026, 12, 18);
    entregada_y_avisada.aviso = store::Aviso{mediodia(2026, 12, 17), "WhatsApp", "REPARADO", "caja-1"};
    store::DetallesGuardados solo_codigo;
    solo_codigo.detalles.tipo_codigo = store::TipoCodigo::pin;
    solo_codigo.detalles.codigo = "4827";
    store::DetallesGuardados en_blanco;
    en_blanco.detalles.telefono = "  ";
    en_blanco.detalles.otros_accesorios = " ";
    const Caso casos[] = {
        {"ningún detalle guardado", std::nullopt},
        {"detalles vacíos", store::DetallesGuardados{}},
        {"vacíos, aunque entregada y avisada", entregada_y_avisada},
        {"solo el código de desbloqueo", solo_codigo},
        {"valores en blanco", en_blanco},
    };
    Orden orden;
    // Sixty rows of 5 mm do not fit on one page, so this order also compares later pages with
    // their headers and footers.
    orden.taller.condiciones.assign(60, "condición de varias páginas");
    for (const Orden& hoja : {Orden{}, orden}) {
        for (const Caso& caso : casos) {
            SCOPED_TRACE(caso.que);
            bool comparada = false;
            // The plain sheet is composed before and after the one with details. If those two are
            // equal, the clock did not change the bytes in between, and a difference in the middle
            // one comes from the details.
            for (int intento = 0; intento < 5 && !comparada; ++intento) {
                const std::vector<unsigned char> antes = componer(hoja);
                const std::vector<unsigned char> con_detalles =
                    componer(hoja, caso.detalles ? &*caso.detalles : nullptr, 90);
                const std::vector<unsigned char> despues = componer(hoja);
                if (antes != despues)
                    continue; // the clock ticked in between
                comparada = true;
                EXPECT_TRUE(con_detalles == antes) << "la hoja cambió";
            }
            // If all five tries were cut by the clock, the case fails instead of passing without a
            // comparison.
            EXPECT_TRUE(comparada) << "el reloj no dejó comparar";
        }
    }
}

} // namespace
