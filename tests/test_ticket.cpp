/*
 * Checks printed tickets by reading back the bytes that would go to the printer. componer_ticket
 * builds the stream and leer_escpos turns it into stretches ended by a cut, with their lines,
 * images and bands, which are compared with the order, the workshop's details and the drawn
 * pictures. The small helpers above the tests remove what may vary, such as where a line wraps or
 * a letter a table lacks. Checks of the QR code run zbarimg as a separate program, so it must be
 * installed.
 */
#include "lector_escpos.h"

#include "apoyo/directorio_temporal.h"
#include "document/detalles_impresos.h"
#include "imprenta/codigo_etiqueta.h"
#include "imprenta/contenido_ticket.h"
#include "imprenta/raster_escpos.h"
#include "imprenta/ticket_escpos.h"
#include "store/columnas.h"
#include "store/numeros.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>

namespace {

// Drives the loop over tables and also the search for headings on the test page, so a table
// missing here would go unnoticed in both.
constexpr PaginaCodigos paginas[] = {PaginaCodigos::pc850, PaginaCodigos::pc858, PaginaCodigos::wpc1252};
constexpr int anchos_columnas[] = {32, 42, 48, 56};

// The middle address line is empty, and lo_escrito accordingly expects just the first and the
// third.
DatosTaller taller_de_prueba()
{
    return {"Taller Ñandú de Reparaciones Electrónicas",
            {"Av. Güemes 1234, 2° piso", "", "Tel. 555-1234"},
            {"La garantía cubre solo la reparación aplicada.", "¿Dudas? ¡Llámenos!"}};
}

// The code is a distinctive word so that a search of the printed text can show it is absent.
store::DetallesGuardados detalles_de_prueba()
{
    store::DetallesGuardados guardados;
    guardados.detalles.telefono = "11 2233-4455";
    guardados.detalles.correo = "josé@ejemplo.com";
    guardados.detalles.tipo_codigo = store::TipoCodigo::clave;
    guardados.detalles.codigo = "clavesecreta";
    guardados.detalles.condicion = "Pantalla rayada, 2ª tapa";
    guardados.detalles.dias_garantia = 30;
    return guardados;
}

// Counts the bytes that start a UTF-8 character, skipping continuation bytes of the form 10xxxxxx.
// For ñ, C3 counts and B1 does not, giving 1. A combining accent counts as a letter of its own.
std::size_t contar_letras(const std::string& utf8)
{
    std::size_t letras = 0;
    for (const char byte : utf8)
        letras += (static_cast<unsigned char>(byte) & 0xC0) != 0x80;
    return letras;
}

// Wrapping may turn a space into a line break. With spaces removed from both sides, a value
// compares equal wherever its lines were split.
std::string quitar_espacios(std::string texto)
{
    std::erase(texto, ' ');
    return texto;
}

// A text as a table shows it: PC850 has no euro.
std::string segun_pagina(std::string texto, PaginaCodigos pagina)
{
    if (pagina != PaginaCodigos::pc850)
        return texto;
    // The search resumes where the replacement was made; each turn removes one euro, so the loop
    // ends.
    for (std::size_t i = texto.find("€"); i != std::string::npos; i = texto.find("€", i))
        texto.replace(i, std::string("€").size(), "?");
    return texto;
}

// Everything an order's copy must carry, in the order it prints.
std::vector<std::string> lo_escrito(const store::Registro& orden, const DatosTaller& taller,
                                    const store::DetallesGuardados& detalles)
{
    // The order of this list is part of the check, because the caller looks for each text after
    // the end of the previous one.
    std::vector<std::string> textos{taller.nombre,     taller.lineas[0],
                                    taller.lineas[2],  "Numero de Orden: #" + std::to_string(orden.id),
                                    "Fecha recibido:", orden.fecha};
    for (const store::Columna& columna : store::columnas)
        if (columna.etiqueta_impresa) {
            // Columns without a printed label are left out. An empty field adds an empty string,
            // which is found at once wherever the search stands.
            textos.emplace_back(columna.etiqueta_impresa);
            textos.push_back(orden.*columna.texto);
        }
    // The nullopt here matches the one given to componer_ticket, so both sides describe the same
    // details.
    for (const DetalleImpreso& impreso : detalles_impresos(detalles, std::nullopt)) {
        textos.push_back(impreso.etiqueta);
        textos.push_back(impreso.valor);
    }
    textos.push_back("Monto a Pagar: $" + store::texto_monto(orden.monto));
    textos.emplace_back("Condiciones:");
    // Conditions are numbered from 1 on paper, while the vector counts from 0.
    for (std::size_t i = 0; i < taller.condiciones.size(); ++i)
        textos.push_back(std::to_string(i + 1) + ".- " + taller.condiciones[i]);
    return textos;
}

// Lines are joined with nothing between them, so a word cut at the edge of the paper becomes whole
// again.
std::string texto_del_tramo(const TramoLeido& tramo)
{
    std::string texto;
    for (const LineaLeida& linea : tramo.lineas)
        texto += linea.texto;
    return texto;
}

// What zbarimg, a reader nobody here wrote, finds in an image.
std::string leer_con_zbar(const QImage& imagen)
{
    // Declared before the pipe and therefore destroyed after it: the folder with the PNG is still
    // there until pclose has waited for zbarimg.
    const DirectorioTemporal temporal;
    const std::string archivo = (temporal.ruta() / "codigo.png").string();
    // A distinct text tells an image that could not be saved from one in which no code was found.
    if (!imagen.save(QString::fromStdString(archivo)))
        return "(no PNG)";
    // pclose runs as the deleter and is skipped for a null pipe. If popen fails, the function
    // returns an empty string, which matches no expected code.
    const std::unique_ptr<FILE, int (*)(FILE*)> salida(
        popen(("zbarimg --raw -q '" + archivo + "' 2>/dev/null").c_str(), "r"), pclose);
    std::string leido;
    char trozo[256];
    while (salida && fgets(trozo, sizeof trozo, salida.get()))
        leido += trozo;
    // zbarimg ends its result with a line break that is not part of the code.
    while (!leido.empty() && (leido.back() == '\n' || leido.back() == '\r'))
        leido.pop_back();
    return leido;
}

// A dot counts as ink when its grey value is below 128, the darker half of the range.
bool tiene_tinta(const QImage& imagen, int y)
{
    for (int x = 0; x < imagen.width(); ++x)
        if (qGray(imagen.pixel(x, y)) < 128)
            return true;
    return false;
}

// Runs of rows with ink: one per printed line, and one for the QR code.
int contar_franjas(const QImage& imagen)
{
    // A strip is counted when an inked row follows a blank one. Rows blank, ink, ink, blank, ink
    // give 2. Starting with antes false lets ink on the very first row count too.
    int franjas = 0;
    bool antes = false;
    for (int y = 0; y < imagen.height(); ++y) {
        const bool ahora = tiene_tinta(imagen, y);
        franjas += ahora && !antes;
        antes = ahora;
    }
    return franjas;
}

// QImage equality also compares the pixel format, so both pictures are brought to the same one
// before they are compared.
QImage en_rgb(const QImage& imagen)
{
    return imagen.convertToFormat(QImage::Format_RGB32);
}

} // namespace

// Three orders, three tables and four widths give 36 tickets, each read back copy by copy.
TEST(TicketEscpos, EveryValueReadsBackWholeAndInOrderInEachTableAndWidth)
{
    const DatosTaller taller = taller_de_prueba();
    const store::DetallesGuardados detalles = detalles_de_prueba();
    // numero_pagina is the number the printer gives the table; without one, numero_usual of that
    // table is expected on each line.
    const struct {
        const char* caso;
        store::Registro orden;
        std::optional<int> numero_pagina;
    } casos[] = {
        {"an order with accents, eñes and Spanish signs",
         {42, "José Ñúñez", "Teléfono", "05/03/2024", "Señal Pro X", "No enciende ¿batería?",
          "Cambio de pin ¡listo!", "EN REPARACION", 1500.5},
         std::nullopt},
        {"values far longer than a line, and a word longer than any line",
         {7, "María de los Ángeles Pérez Güemes y Fernández de Córdoba", "Computadora portátil", "05/03/2024",
          "Supercalifragilísticoespialidosoantidisestablishmentarianismoelectrónico",
          "Se apaga sola al rato de encenderla, hace un ruido raro el ventilador y la pantalla parpadea "
          "cuando se mueve la bisagra; el cliente dice que se mojó hace un año",
          "", "PENDIENTE", std::string("a convenir")},
         std::nullopt},
        {"the degree sign, the ordinals and the euro, under the printer's own number of the table",
         {1234567, "Ana", "Horno", "05/03/2024", "Ariston", "Llega a 40° y se corta",
          "2ª revisión, 1º aviso: 30 €", "LISTO", std::monostate{}},
         17},
    };
    for (const auto& caso : casos)
        for (const PaginaCodigos pagina : paginas)
            for (const int columnas : anchos_columnas) {
                SCOPED_TRACE(std::string(caso.caso) + ", " + nombre_codigos(pagina) + ", " +
                             std::to_string(columnas) + " columns");
                AjustesTicket ajustes;
                ajustes.columnas = columnas;
                ajustes.pagina = pagina;
                ajustes.numero_pagina = caso.numero_pagina;
                const TicketLeido leido = leer_escpos(
                    componer_ticket(caso.orden, taller, &detalles, std::nullopt, ajustes), pagina);
                EXPECT_TRUE(leido.reiniciado);
                ASSERT_EQ(leido.cortados.size(), 2u) << "two copies, each ended by a cut";
                // Whatever comes after the last cut would stay in the printer or start the next
                // ticket, so no text or image may be left there.
                EXPECT_TRUE(leido.resto.lineas.empty() && leido.resto.imagenes.empty());
                for (const TramoLeido& copia : leido.cortados) {
                    for (const LineaLeida& linea : copia.lineas) {
                        // A double letter takes two columns: 16 of them already fill a 32-column
                        // line.
                        EXPECT_LE(contar_letras(linea.texto) * (linea.doble ? 2 : 1),
                                  static_cast<std::size_t>(columnas))
                            << linea.texto;
                        EXPECT_EQ(linea.tabla, caso.numero_pagina.value_or(numero_usual(pagina)));
                    }
                    // front() on an empty vector is undefined, so the test stops here if the copy
                    // has no lines.
                    ASSERT_FALSE(copia.lineas.empty());
                    EXPECT_TRUE(copia.lineas.front().negrita && copia.lineas.front().doble &&
                                copia.lineas.front().centrada)
                        << "the workshop's name heads the copy";
                    const std::string texto = quitar_espacios(texto_del_tramo(copia));
                    // desde moves past each text found, so a value that appears earlier does not
                    // count for a later one. When a text is missing it stays put, and one gap does
                    // not make the following texts fail as well.
                    std::size_t desde = 0;
                    for (const std::string& escrito : lo_escrito(caso.orden, taller, detalles)) {
                        const std::string buscado = quitar_espacios(segun_pagina(escrito, pagina));
                        const std::size_t hallado = texto.find(buscado, desde);
                        EXPECT_NE(hallado, std::string::npos) << "missing or out of order: " << escrito;
                        if (hallado != std::string::npos)
                            desde = hallado + buscado.size();
                    }
                    EXPECT_EQ(texto.find("clavesecreta"), std::string::npos)
                        << "the unlock code never prints";
                }
                // The customer's copy comes first and the workshop's second; the signature line
                // belongs to the second alone.
                EXPECT_EQ(texto_del_tramo(leido.cortados[0]).find("Firma:"), std::string::npos);
                EXPECT_NE(texto_del_tramo(leido.cortados[1]).find("Firma:"), std::string::npos)
                    << "the workshop's copy is the signed one";
            }
}

TEST(TicketEscpos, ALetterATableLacksComesOutAsAQuestionMarkNeverAsAnotherLetter)
{
    // Each row gives a text, a table and what must come back. The same letter appears under
    // several tables because the answer depends on the table: ı survives in PC850 and becomes a
    // question mark in PC858.
    const struct {
        const char* caso;
        const char* texto;
        PaginaCodigos pagina;
        const char* leido;
    } casos[] = {
        {"the euro under PC850, which has none", "30 €", PaginaCodigos::pc850, "30 ?"},
        {"the euro under PC858", "30 €", PaginaCodigos::pc858, "30 €"},
        {"the euro under WPC1252", "30 €", PaginaCodigos::wpc1252, "30 €"},
        {"the dotless i PC850 keeps where PC858 put the euro", "ı", PaginaCodigos::pc850, "ı"},
        {"the dotless i under PC858", "ı", PaginaCodigos::pc858, "?"},
        {"the oe ligature only WPC1252 has", "cœur", PaginaCodigos::wpc1252, "cœur"},
        {"the oe ligature under PC850", "cœur", PaginaCodigos::pc850, "c?ur"},
        {"a box line PC850 has and WPC1252 lacks", "─", PaginaCodigos::wpc1252, "?"},
        {"a Polish l, which is not an l", "Łódź", PaginaCodigos::pc858, "?ód?"},
        {"Greek, which no table has", "Ωμέγα", PaginaCodigos::wpc1252, "?????"},
        {"an e and a combining acute, one é", "Jose\xCC\x81", PaginaCodigos::pc850, "José"},
        {"a tab and a line break, spaces", "a\tb\nc", PaginaCodigos::pc858, "a b c"},
        {"a control byte, never a command", "a\x1B@b", PaginaCodigos::pc858, "a?@b"},
        {"a byte that is not UTF-8", "a\xFF", PaginaCodigos::wpc1252, "a?"},
    };
    for (const auto& caso : casos) {
        const std::string codificado = codificar_pagina(caso.texto, caso.pagina);
        EXPECT_EQ(decodificar_pagina(codificado, caso.pagina), caso.leido) << caso.caso;
        // These tables use one byte per letter, so the encoded size must equal the number of
        // letters expected. An e with a combining acute has to become a single byte, making "José"
        // 4 bytes long.
        EXPECT_EQ(contar_letras(caso.leido), codificado.size()) << caso.caso << ": one byte per letter";
    }
}

TEST(TicketEscpos, TheQrCodeOfEachCopyReadsAsTheOrdersCodeAndFillsAboutHalfThePaper)
{
    for (const std::int64_t id : {42, 1234567})
        for (const int columnas : {32, 48}) {
            SCOPED_TRACE(std::to_string(id) + ", " + std::to_string(columnas) + " columns");
            AjustesTicket ajustes;
            ajustes.columnas = columnas;
            store::Registro orden;
            orden.id = id;
            orden.nombre = "Ana";
            // A null details pointer composes a ticket for an order that has no stored details.
            const TicketLeido leido = leer_escpos(
                componer_ticket(orden, taller_de_prueba(), nullptr, std::nullopt, ajustes), ajustes.pagina);
            ASSERT_EQ(leido.cortados.size(), 2u);
            for (const TramoLeido& copia : leido.cortados) {
                ASSERT_EQ(copia.imagenes.size(), 1u);
                const QImage& qr = copia.imagenes.front();
                // The image spans the full width of the paper and the code sits inside it, so the
                // code's own size has to be measured from its ink.
                EXPECT_EQ(qr.width(), ancho_puntos(columnas));
                EXPECT_EQ(leer_con_zbar(qr), codigo_etiqueta(id));
                // The limits start crossed, so the first dark dot sets both. With no ink at all
                // the share below comes out as -1 and fails the lower bound.
                int izquierda = qr.width();
                int derecha = -1;
                for (int y = 0; y < qr.height(); ++y)
                    for (int x = 0; x < qr.width(); ++x)
                        if (qGray(qr.pixel(x, y)) < 128) {
                            izquierda = std::min(izquierda, x);
                            derecha = std::max(derecha, x);
                        }
                // The 1 added counts both end dots. In a picture 100 dots wide, ink from 25 to 74
                // is 50 dots, a share of 0.5.
                const double parte = static_cast<double>(derecha - izquierda + 1) / qr.width();
                EXPECT_GT(parte, 0.4);
                EXPECT_LT(parte, 0.55);
            }
        }
}

TEST(TicketEscpos, AsAnImageEachCopyIsThePictureTheRendererDrewInBandsTheQrCodeReadable)
{
    const DatosTaller taller = taller_de_prueba();
    const store::DetallesGuardados detalles = detalles_de_prueba();
    // The Greek name and the Cyrillic device type are beyond the printer's tables, so they can
    // reach the paper whole just as a picture.
    store::Registro orden{42,          "Αλέξανδρος Ζηνόβιος", "Телефон",           "05/03/2024",
                          "Señal Pro", "No enciende",         "Cambio de batería", "LISTO",
                          1500.0};
    for (const int columnas : {32, 56}) {
        SCOPED_TRACE(std::to_string(columnas) + " columns");
        AjustesTicket ajustes;
        ajustes.columnas = columnas;
        ajustes.como_imagen = true;
        const TicketLeido leido =
            leer_escpos(componer_ticket(orden, taller, &detalles, std::nullopt, ajustes), ajustes.pagina);
        ASSERT_EQ(leido.cortados.size(), 2u);
        // Same order as the cuts in the stream, so index i names the copy that cortados[i] must
        // hold.
        const CopiaTicket copias[] = {CopiaTicket::cliente, CopiaTicket::taller};
        for (std::size_t i = 0; i < 2; ++i) {
            const TramoLeido& copia = leido.cortados[i];
            EXPECT_TRUE(copia.lineas.empty()) << "no text goes through the printer's tables";
            ASSERT_EQ(copia.imagenes.size(), 1u);
            // The picture has to arrive in more than one band, none taller than filas_por_banda,
            // and still be read as a single image.
            EXPECT_GT(copia.bandas.size(), 1u);
            for (const int filas : copia.bandas)
                EXPECT_LE(filas, filas_por_banda);
            // The copy is composed and drawn again from the same data, which gives the picture to
            // compare with the one recovered from the bytes.
            const std::vector<PiezaTicket> piezas =
                componer_copia(orden, taller, &detalles, std::nullopt, columnas, copias[i]);
            const QImage dibujada = dibujar_piezas(piezas, columnas);
            EXPECT_EQ(copia.imagenes.front().width(), ancho_puntos(columnas));
            EXPECT_TRUE(en_rgb(copia.imagenes.front()) == en_rgb(dibujada))
                << "the picture sent is the one drawn";
            // Empty text pieces leave no ink and are not counted. The total is a lower bound,
            // since an accent standing clear of its letter can form a strip of its own; the extra
            // 1 is for the QR code.
            int lineas_con_texto = 0;
            for (const PiezaTicket& pieza : piezas)
                lineas_con_texto += pieza.tipo == PiezaTicket::Tipo::texto && !pieza.texto.empty();
            EXPECT_GE(contar_franjas(copia.imagenes.front()), lineas_con_texto + 1)
                << "every line of text is inked, and the QR code below them";
            EXPECT_EQ(leer_con_zbar(copia.imagenes.front()), codigo_etiqueta(orden.id));
        }
    }
}

TEST(TicketEscpos, GreekAndCyrillicAreDrawnAsTheirOwnLetters)
{
    // Letters the font lacked would all be drawn as the same empty box.
    const auto dibujar = [](const char* texto) {
        return en_rgb(dibujar_piezas({{PiezaTicket::Tipo::texto, texto}}, 32));
    };
    // U+E000 and U+E001 are private-use characters with no standard shape, so they stand in for
    // letters a font lacks.
    EXPECT_FALSE(dibujar("ΩЖ") == dibujar("\uE000\uE001"));
    // Swapping the two letters changes the picture only if each has its own shape.
    EXPECT_FALSE(dibujar("ΩЖ") == dibujar("ЖΩ"));
}

TEST(TicketEscpos, TheTestPageShowsEverySpanishLetterUnderEachTable)
{
    // tablas lists the tables in the order they print. Number 7 for WPC1252 differs from the usual
    // 16 and adds a fourth entry at the end; number 2 for PC850 is already the usual one and adds
    // nothing.
    const struct {
        const char* caso;
        AjustesTicket ajustes;
        std::vector<std::pair<PaginaCodigos, int>> tablas;
    } casos[] = {
        {"the usual numbers",
         {},
         {{PaginaCodigos::pc850, 2}, {PaginaCodigos::pc858, 19}, {PaginaCodigos::wpc1252, 16}}},
        {"a printer numbering WPC1252 its own way",
         {32, PaginaCodigos::wpc1252, 7, false},
         {{PaginaCodigos::pc850, 2},
          {PaginaCodigos::pc858, 19},
          {PaginaCodigos::wpc1252, 16},
          {PaginaCodigos::wpc1252, 7}}},
        {"a chosen number that is the usual one",
         {56, PaginaCodigos::pc850, 2, false},
         {{PaginaCodigos::pc850, 2}, {PaginaCodigos::pc858, 19}, {PaginaCodigos::wpc1252, 16}}},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const TicketLeido leido = leer_escpos(componer_prueba_ticket(caso.ajustes), caso.ajustes.pagina);
        EXPECT_TRUE(leido.reiniciado);
        ASSERT_EQ(leido.cortados.size(), 1u);
        EXPECT_TRUE(leido.resto.lineas.empty() && leido.resto.imagenes.empty());
        const TramoLeido& pagina = leido.cortados.front();
        std::vector<std::pair<PaginaCodigos, int>> mostradas;
        // A heading is followed by its line of letters, so the loop looks at pairs of neighbours.
        // Writing i + 1 < size() also keeps an empty page from wrapping around below zero.
        for (std::size_t i = 0; i + 1 < pagina.lineas.size(); ++i) {
            const LineaLeida& nombre = pagina.lineas[i];
            const LineaLeida& letras = pagina.lineas[i + 1];
            // The heading is rebuilt with the number in force on that very line. If the page
            // announced one number and selected another, no heading would match and the list of
            // tables would come up short.
            for (const PaginaCodigos tabla : paginas)
                if (nombre.texto == std::string("Tabla ") + nombre_codigos(tabla) + " (ESC t " +
                                        std::to_string(nombre.tabla) + "):") {
                    mostradas.emplace_back(tabla, nombre.tabla);
                    EXPECT_EQ(letras.tabla, nombre.tabla);
                    // The raw bytes are decoded with the table named in the heading, because
                    // leer_escpos was given the single table of the settings for the whole page.
                    EXPECT_EQ(decodificar_pagina(letras.bytes, tabla),
                              segun_pagina(letras_prueba_ticket, tabla))
                        << nombre.texto;
                }
        }
        // Comparing the whole list also catches a table shown twice or out of order.
        EXPECT_EQ(mostradas, caso.tablas);
        ASSERT_EQ(pagina.imagenes.size(), 1u);
        EXPECT_TRUE(
            en_rgb(pagina.imagenes.front()) ==
            en_rgb(dibujar_piezas({{PiezaTicket::Tipo::texto, letras_prueba_ticket}}, caso.ajustes.columnas)))
            << "the same letters as an image";
        // Two blank pictures would also be equal, so the image must contain some ink.
        EXPECT_GT(contar_franjas(pagina.imagenes.front()), 0);
    }
}
