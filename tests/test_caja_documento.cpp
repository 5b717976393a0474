// The day's closing on paper: every figure of the payments taken, as the clerk counts the drawer by it.
#include "directorio_temporal.h"
#include "pdf_leido.h"

#include "document/caja.h"
#include "store/caja.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace {

using store::TipoPago;

// Amounts are given positive, refunds included; the kind of payment alone says whether it adds or
// takes away.
store::Pago cobro(TipoPago tipo, std::int64_t centavos, const char* metodo, const char* atendio)
{
    store::Pago pago;
    pago.tipo = tipo;
    pago.centavos = centavos;
    pago.metodo = metodo;
    pago.atendio = atendio;
    return pago;
}

DatosTaller taller()
{
    DatosTaller datos;
    datos.nombre = "Taller Ejemplo";
    return datos;
}

// The printed line a word starts, as a reader sees it.
std::string linea_de(const PdfLeido& pdf, const std::string& primera_palabra)
{
    // A word that is not on the page gives a text saying so, and the comparison then fails with a
    // readable reason. A word that is found gives its top and bottom edges, and what is printed
    // between them is the line.
    const auto palabra = pdf.buscar(0, primera_palabra);
    if (!palabra)
        return "(no está «" + primera_palabra + "»)";
    return pdf.texto_entre(0, palabra->arriba, palabra->abajo);
}

} // namespace

TEST(CierreCaja, PrintsEveryFigureOfThePaymentsOnOnePage)
{
    struct Caso {
        const char* descripcion;
        std::vector<store::Pago> pagos;
        std::vector<std::pair<std::string, std::string>> lineas; // first word, the whole line
    };
    // Two-digit numbers keep Persona10 to Persona29 in the same order whether sorted as text or as
    // numbers. The expected "… y 9 más" leaves eleven of the twenty printed by name.
    std::vector<store::Pago> muchas_personas;
    for (int i = 0; i < 20; ++i)
        muchas_personas.push_back(
            cobro(TipoPago::pago, 100, "Efectivo", ("Persona" + std::to_string(10 + i)).c_str()));
    // The first day in centavos: deposits 1500050 + 70000 = 1570050; cash 1500050 - 500025 + 5 =
    // 1000030, the $ 10.000,30 the drawer must hold; Marcos 123456789 - 500025 = 122956764. A
    // refund is taken from the method it left by and from the person who gave it back, and a
    // payment with an empty name is added under "(sin nombre)".
    const std::vector<Caso> casos = {
        {"a day of deposits, payments and a refund by every method and person",
         {cobro(TipoPago::sena, 1500050, "Efectivo", "Laura"),
          cobro(TipoPago::pago, 3000000, "Tarjeta", "Laura"),
          cobro(TipoPago::pago, 123456789, "Transferencia", "Marcos"),
          cobro(TipoPago::devolucion, 500025, "Efectivo", "Marcos"), cobro(TipoPago::sena, 70000, "Otro", ""),
          cobro(TipoPago::pago, 5, "Efectivo", "Laura")},
         {{"Movimientos:", "Movimientos: 6"},
          {"Señas:", "Señas: $ 15.700,50"},
          {"Pagos:", "Pagos: $ 1.264.567,94"},
          {"Devoluciones:", "Devoluciones: $ 5.000,25"},
          {"Neto", "Neto cobrado: $ 1.275.268,19"},
          {"Efectivo:", "Efectivo: $ 10.000,30"},
          {"Tarjeta:", "Tarjeta: $ 30.000,00"},
          {"Transferencia:", "Transferencia: $ 1.234.567,89"},
          {"Otro:", "Otro: $ 700,00"},
          {"Laura:", "Laura: $ 45.000,55"},
          {"Marcos:", "Marcos: $ 1.229.567,64"},
          {"(sin", "(sin nombre): $ 700,00"},
          {"En", "En efectivo, la caja debe tener: $ 10.000,30"},
          {"Contado", "Contado en la caja: $ ____________________"},
          {"Firma:", "Firma: ____________________ Aclaración: ____________________"}}},
        {"a day of nothing says so and expects an empty drawer",
         {},
         {{"Sin", "Sin cobros en el período"},
          {"Movimientos:", "Movimientos: 0"},
          {"Neto", "Neto cobrado: $ 0,00"},
          {"En", "En efectivo, la caja debe tener: $ 0,00"}}},
        {"a day of one cash refund expects less in the drawer than it began with",
         {cobro(TipoPago::devolucion, 50050, "Efectivo", "Laura")},
         {{"Devoluciones:", "Devoluciones: $ 500,50"},
          {"Neto", "Neto cobrado: $ -500,50"},
          {"Laura:", "Laura: $ -500,50"},
          {"En", "En efectivo, la caja debe tener: $ -500,50"}}},
        {"twenty people at the counter are cut short, the signature still on the page",
         muchas_personas,
         {{"Persona10:", "Persona10: $ 1,00"},
          {"…", "… y 9 más"},
          {"En", "En efectivo, la caja debe tener: $ 20,00"},
          {"Firma:", "Firma: ____________________ Aclaración: ____________________"}}},
    };
    // One directory serves all the cases; each writes cierre.pdf over the one before.
    const DirectorioTemporal directorio;
    copiar_imagenes();
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        CierreCaja cierre;
        // Printed as it stands, so the payments need no hour of their own.
        cierre.periodo = "Del 05/03/2026";
        for (const store::Pago& pago : caso.pagos)
            cierre.caja.agregar(pago);
        const std::vector<unsigned char> bytes = componer_pdf_caja(cierre, taller());
        // The stream is a temporary that closes at the end of the statement, so the whole file is
        // written before PdfLeido opens it. Binary mode keeps bytes that look like line ends from
        // being changed.
        std::ofstream(directorio.ruta() / "cierre.pdf", std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        const PdfLeido pdf(directorio.ruta() / "cierre.pdf");
        // linea_de looks at page 0 alone, so the number of pages is checked on its own.
        EXPECT_EQ(pdf.paginas(), 1);
        EXPECT_EQ(linea_de(pdf, "Cierre"), "Cierre de caja");
        EXPECT_EQ(linea_de(pdf, "Del"), "Del 05/03/2026");
        for (const auto& [palabra, linea] : caso.lineas)
            EXPECT_EQ(linea_de(pdf, palabra), linea) << "in:\n" << pdf.texto(0);
    }
}

TEST(CierreCaja, IsNamedByItsDayOrItsRange)
{
    // The same day given twice is written once; the two ends of a range are both written, the
    // first day first.
    EXPECT_EQ(nombre_archivo_caja("2026-03-05", "2026-03-05"), "cierre_caja_2026-03-05.pdf");
    EXPECT_EQ(nombre_archivo_caja("2026-03-01", "2026-03-05"), "cierre_caja_2026-03-01_2026-03-05.pdf");
}
