/*
 * Makes orders whose values are too long for one line, turns them into a PDF and reads it back to
 * check that the text wraps or moves to another page without losing anything. The tests write
 * orden_12.pdf first, through imprimir or from the bytes of componer_pdf_orden, and only then open
 * it with PdfLeido. Two of them pass its words through lineas_del_cuerpo, which rebuilds the
 * reading order, and compare the joined text with what the order's data should give. The others
 * look at fixed bands of the first page, where exact wrapping and indentation show. Positions are
 * millimetres from the page's top left corner, so a change to the sheet's layout means changing
 * the constants below and the expected page counts.
 */
#include "documento_prueba.h"

#include "store/detalles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

using namespace documento_prueba;

namespace {

// Where the sample workshop's header ends and the footer's line starts: the body lies between.
constexpr double inicio_cuerpo = 35;
// Also the top of the footer's band: the tests look for the page number between 282 and 292.
constexpr double fin_cuerpo = 282;
// A line's text starts 1 mm inside the left margin and ends no later than 1 mm before the right one.
constexpr double inicio_texto = 11;
// With inicio_texto this leaves 188 mm for a line, which is what the 74-letter cases below rest
// on.
constexpr double fin_texto = 199;
// 12 pt x 0.6 is 7.2 pt, or 2.54 mm. So 74 letters take 187.96 mm and fit in 188, while 75 would
// take 190.5.
constexpr double ancho_courier = 12 * 0.6 * 25.4 / 72; // one letter at 12 pt
// The order's details start where the amount stands without them; their values beside a 45 mm column
// of labels, 1 mm inside their filled box.
constexpr double inicio_detalles = 125;
// 56 mm: the left margin, the label column and the box's inner space.
constexpr double inicio_valor = 10 + 45 + 1;

// The order matters: cuerpo_esperado pairs the first five with the order's values by index. They
// must also match the printed labels letter for letter, because a line counts as a label only when
// its whole text equals one of these.
const char* const etiquetas[] = {
    "Nombre Cliente:",      "Tipo de Producto:", "Marca y Modelo:", "Falla del Producto:",
    "Reparación Aplicada:", "Monto a Pagar:",    "Condiciones:"};

// One printed line put together from its words: arriba and abajo are the extremes over all of
// them, izquierda is the left edge of the first, and pagina counts from 0.
struct LineaLeida {
    int pagina;
    double arriba;
    double abajo;
    double izquierda;
    std::string texto;
};

// The body's printed lines, page after page and top to bottom, as a reader follows them. Words whose
// middles stand close are one line, even at different sizes.
std::vector<LineaLeida> lineas_del_cuerpo(const PdfLeido& pdf)
{
    // Lines are told apart by the middles of their words because tops and bottoms differ with the
    // letter size, even between words printed side by side.
    const auto medio = [](const PalabraPdf& palabra) { return (palabra.arriba + palabra.abajo) / 2; };
    std::vector<LineaLeida> lineas;
    for (int pagina = 0; pagina < pdf.paginas(); ++pagina) {
        std::vector<PalabraPdf> palabras = pdf.palabras_entre(pagina, inicio_cuerpo, fin_cuerpo);
        // Going through the words by height lets the grouping below look only at the last group.
        std::sort(palabras.begin(), palabras.end(),
                  [&](const PalabraPdf& a, const PalabraPdf& b) { return medio(a) < medio(b); });
        std::vector<std::vector<PalabraPdf>> grupos;
        for (const PalabraPdf& palabra : palabras) {
            // The distance is measured from the group's first word, not from the previous one, so
            // a group cannot creep down the page: middles at 100.0, 100.8 and 101.5 give two
            // lines, the third being 1.5 mm from the first.
            if (grupos.empty() || medio(palabra) - medio(grupos.back().front()) > 1)
                grupos.emplace_back();
            grupos.back().push_back(palabra);
        }
        for (std::vector<PalabraPdf>& grupo : grupos) {
            // Words of one line may have slightly different middles, so the sort by height can
            // leave them out of reading order; this puts them back from left to right.
            std::sort(grupo.begin(), grupo.end(),
                      [](const PalabraPdf& a, const PalabraPdf& b) { return a.izquierda < b.izquierda; });
            // After the sort the first word is the leftmost, so izquierda is already final; arriba
            // and abajo are only starting values that the loop widens.
            LineaLeida linea{pagina, grupo.front().arriba, grupo.front().abajo, grupo.front().izquierda, {}};
            for (const PalabraPdf& palabra : grupo) {
                // Words are joined by one space whatever the gap between them, so the texts
                // compared with this must not depend on runs of spaces.
                linea.texto += (linea.texto.empty() ? "" : " ") + palabra.texto;
                linea.arriba = std::min(linea.arriba, palabra.arriba);
                linea.abajo = std::max(linea.abajo, palabra.abajo);
            }
            lineas.push_back(linea);
        }
    }
    return lineas;
}

// A line's end counts as one space, even across pages. A value wrapped at its spaces therefore
// reads back as it was written, while a word cut in two gains a space in the middle.
std::string unir(const std::vector<LineaLeida>& lineas)
{
    std::string texto;
    for (const LineaLeida& linea : lineas)
        texto += (texto.empty() ? "" : " ") + linea.texto;
    return texto;
}

// Used on both sides of a comparison when a word may have been cut: it still catches lost,
// repeated or reordered letters, but not where the breaks fell.
std::string sin_espacios(std::string texto)
{
    std::erase(texto, ' ');
    return texto;
}

// The separator goes only between copies, so repetir("ab", 3, " ") gives "ab ab ab" with no space
// at the end; zero copies give an empty text.
std::string repetir(const std::string& unidad, std::size_t veces, const std::string& separador = "")
{
    std::string texto;
    for (std::size_t i = 0; i < veces; ++i)
        texto += (i == 0 ? "" : separador) + unidad;
    return texto;
}

// The body as the order says it should read, every value and condition whole.
std::string cuerpo_esperado(const Orden& orden)
{
    std::string texto = "Numero de Orden: #" + std::to_string(orden.id) + " Fecha recibido: " + orden.fecha;
    // Same order as the first five labels in etiquetas; the loop below matches them by position.
    const std::string* valores[] = {&orden.nombre, &orden.producto, &orden.marca, &orden.falla,
                                    &orden.reparacion};
    // Bounded by the five values, not by the seven labels: the amount and the conditions have a
    // format of their own and are added afterwards.
    for (std::size_t i = 0; i < std::size(valores); ++i)
        texto += " " + std::string(etiquetas[i]) + " " + *valores[i];
    texto += " Monto a Pagar: $" + texto_monto(orden.monto) + " Condiciones:";
    // Conditions are numbered from 1, so the first reads "1.- " and then its text.
    for (std::size_t i = 0; i < orden.taller.condiciones.size(); ++i)
        texto += " " + std::to_string(i + 1) + ".- " + orden.taller.condiciones[i];
    return texto + " Firma: ______________________";
}

// One case: escribir changes a default order before it is printed, and paginas is the exact number
// of pages expected, so a layout that takes more or less room can fail a case even if no text is
// lost.
struct TextoLargo {
    const char* caso;
    std::function<void(Orden&)> escribir;
    int paginas;
    // Breaks fall only at spaces, so every word reads back whole; otherwise only the letters are
    // compared, since a word cut across two lines reads as two.
    bool palabras_enteras = true;
};

void PrintTo(const TextoLargo& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

const std::string falla_larga =
    "El equipo enciende pero se apaga a los pocos minutos; al reiniciarlo muestra en la pantalla un "
    "mensaje de error con el código E-204 y emite un pitido continuo. El cliente indica que el problema "
    "empezó después de una tormenta eléctrica y que ya lo llevaron a otro taller, donde cambiaron el "
    "fusible sin resultado. Trae el cargador original y el control remoto.";

const std::string condicion_larga =
    "La garantía cubre únicamente la reparación aplicada y las piezas cambiadas durante noventa días "
    "naturales a partir de la entrega; no cubre golpes, humedad, variaciones de voltaje ni equipos "
    "abiertos por terceros, y el taller no responde por su equipo pasados los noventa días.";

// The fixture already brings the gtest base class, so only the parameter interface is added to it.
class ImpresionDeTextosLargos : public OrdenPrueba, public testing::WithParamInterface<TextoLargo> {};

// Checks the content first, then the frame of each page, then each body line against its
// neighbours, and last the right margin.
TEST_P(ImpresionDeTextosLargos, SeLeenEnterosEnRenglonesQueNoSeEncimanDentroDeLosMargenes)
{
    Orden orden;
    GetParam().escribir(orden);
    imprimir(orden);

    const PdfLeido pdf("orden_12.pdf");
    ASSERT_EQ(pdf.paginas(), GetParam().paginas);
    const std::vector<LineaLeida> lineas = lineas_del_cuerpo(pdf);
    // Comparing with spaces is the stricter check, since it also shows a word broken by mistake;
    // it is given up only for cases that hold a word wider than a line.
    if (GetParam().palabras_enteras)
        EXPECT_EQ(unir(lineas), cuerpo_esperado(orden));
    else
        EXPECT_EQ(sin_espacios(unir(lineas)), sin_espacios(cuerpo_esperado(orden)));

    for (int pagina = 0; pagina < pdf.paginas(); ++pagina) {
        SCOPED_TRACE("página " + std::to_string(pagina + 1));
        // The header and the page number must be repeated on continuation pages, not just printed
        // on the first.
        EXPECT_EQ(pdf.texto_entre(pagina, 10, 20), "Nombre de la Empresa");
        EXPECT_EQ(pdf.texto_entre(pagina, 282, 292), "Página " + std::to_string(pagina + 1));
        for (const PalabraPdf& palabra : pdf.palabras(pagina)) {
            EXPECT_GE(palabra.tamano, 8) << palabra.texto;
            EXPECT_GE(palabra.izquierda, 10) << palabra.texto;
            EXPECT_LE(palabra.derecha, 200) << palabra.texto;
            EXPECT_GE(palabra.arriba, 10) << palabra.texto;
            // The page's number stands in the footer's band, under the body's end.
            EXPECT_LE(palabra.abajo, 292) << palabra.texto;
        }
    }
    for (std::size_t i = 0; i < lineas.size(); ++i) {
        const LineaLeida& linea = lineas[i];
        SCOPED_TRACE(linea.texto);
        EXPECT_GE(linea.izquierda, inicio_texto - tolerancia);
        EXPECT_LE(linea.abajo, fin_cuerpo);
        // Heights start again on a new page, so only neighbours on the same page are compared. The
        // 0.01 mm allows for rounding where two lines touch.
        if (i > 0 && lineas[i - 1].pagina == linea.pagina) {
            EXPECT_GE(linea.arriba, lineas[i - 1].abajo - 0.01) << "bajo: " << lineas[i - 1].texto;
        }
        // A label never ends its page apart from what it names.
        if (std::find(std::begin(etiquetas), std::end(etiquetas), linea.texto) != std::end(etiquetas)) {
            // Stops here if a label is the very last line; the checks after it read lineas[i + 1].
            ASSERT_LT(i + 1, lineas.size());
            EXPECT_EQ(lineas[i + 1].pagina, linea.pagina);
            // Lines are 5 mm apart, so an empty one in between would put the value about 10 mm
            // below its label; 7.5 lies halfway.
            EXPECT_LT(lineas[i + 1].arriba - linea.arriba, 7.5) << "tras la etiqueta, un renglón vacío";
        }
    }
    // The tighter limit of the text area applies to the body alone; the loop over whole pages
    // above allows words up to 200 mm.
    for (int pagina = 0; pagina < pdf.paginas(); ++pagina)
        for (const PalabraPdf& palabra : pdf.palabras_entre(pagina, inicio_cuerpo, fin_cuerpo))
            EXPECT_LE(palabra.derecha, fin_texto + 0.05) << palabra.texto;
}

// Some lengths are chosen by count. Words of 73 letters cannot share a 74-letter line, so 35 of
// them make 35 lines. "palabra" 8400 times with its spaces is 67199 bytes. "ñandú" is 5 letters
// but 7 bytes in UTF-8, so 11000 of them make 87999 bytes and 65999 letters, past 65535 by either
// count.
INSTANTIATE_TEST_SUITE_P(
    Textos, ImpresionDeTextosLargos,
    testing::Values(
        TextoLargo{"una_falla_de_cientos_de_letras", [](Orden& orden) { orden.falla = falla_larga; }, 1},
        TextoLargo{"una_reparacion_larga",
                   [](Orden& orden) {
                       orden.reparacion = "Se cambió el capacitor C12 de la fuente, se limpió la placa "
                                          "principal con alcohol isopropílico, se resoldaron los "
                                          "conectores del motor y se probó durante dos horas seguidas "
                                          "sin fallas; se recomienda usar un regulador de voltaje.";
                   },
                   1},
        TextoLargo{"una_fecha_guardada_como_un_texto_largo",
                   [](Orden& orden) {
                       orden.fecha = "recibido el martes por la mañana, sin cargador ni control remoto";
                   },
                   1},
        TextoLargo{"un_nombre_de_cliente_largo",
                   [](Orden& orden) {
                       orden.nombre = "María de los Ángeles Fernández-Villalobos de la Concepción y "
                                      "Sánchez, a cuenta de Distribuidora Electrodomésticos del Norte";
                   },
                   1},
        TextoLargo{"un_monto_escrito_como_un_texto_largo",
                   [](Orden& orden) {
                       // The amount holds a text here instead of a number; cuerpo_esperado still
                       // expects the "$" in front of it.
                       orden.monto = std::string("mil quinientos pesos con cincuenta centavos, más el "
                                                 "envío que se cobrará aparte al entregar el equipo");
                   },
                   1},
        TextoLargo{"una_condicion_larga_entre_dos_cortas",
                   [](Orden& orden) {
                       // The short conditions on both sides show that the long one pushes the next
                       // down without overprinting it or upsetting its number.
                       orden.taller.condiciones = {"Primera.", condicion_larga, "Última."};
                   },
                   1},
        TextoLargo{"muchas_condiciones_largas_siguen_en_otra_pagina",
                   [](Orden& orden) { orden.taller.condiciones.assign(12, condicion_larga); }, 2},
        // 35 lines of the fault leave room under them for the next label, but not for its value.
        TextoLargo{"una_etiqueta_que_quedaria_sola_al_pie_pasa_con_su_valor_a_otra_pagina",
                   [](Orden& orden) { orden.falla = repetir(std::string(73, 'x'), 35, " "); }, 2},
        TextoLargo{"una_sola_palabra_de_300_letras_se_parte_donde_acaba_cada_linea",
                   [](Orden& orden) { orden.falla = repetir("abcdefghij", 30); }, 1, false},
        TextoLargo{"una_palabra_demasiado_larga_entre_otras_cortas",
                   [](Orden& orden) { orden.marca = "Modelo " + repetir("X1Y2Z3", 20) + " de 2019"; }, 1,
                   false},
        TextoLargo{"un_valor_largo_en_letras_que_courier_no_tiene",
                   [](Orden& orden) {
                       // Keeps palabras_enteras at its default, so these letters must read back
                       // exactly and the lines must still break at spaces.
                       orden.falla = repetir("Не включается после грозы, ΣΦΧΨΩ, Łódź Żółć", 6, " ");
                   },
                   1},
        TextoLargo{"un_valor_de_mas_de_65535_bytes",
                   [](Orden& orden) { orden.falla = repetir("palabra", 8400, " "); }, 20},
        TextoLargo{"un_valor_de_mas_de_65535_bytes_con_enes",
                   [](Orden& orden) { orden.falla = repetir("ñandú", 11000, " "); }, 20}),
    [](const auto& fila) { return std::string(fila.param.caso); });

// A value for the fault and the lines it must be split into, from top to bottom.
struct Particion {
    const char* caso;
    std::string valor;
    std::vector<std::string> lineas;
};

void PrintTo(const Particion& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class ParticionDeUnValor : public OrdenPrueba, public testing::WithParamInterface<Particion> {};

// A value that fills its line exactly stays on it, at full size; one letter more goes on the next.
TEST_P(ParticionDeUnValor, CadaLineaLlevaLoQueCabeAlTamanoDeLaPagina)
{
    Orden orden;
    orden.falla = GetParam().valor;
    imprimir(orden);
    const PdfLeido pdf("orden_12.pdf");
    for (std::size_t i = 0; i < GetParam().lineas.size(); ++i) {
        // The value's first line takes the band from 95 to 100 mm and each later one the next 5
        // mm; the second, for example, is looked for between 100 and 105.
        const double arriba = 95 + 5 * static_cast<double>(i);
        EXPECT_EQ(pdf.texto_entre(0, arriba, arriba + 5), GetParam().lineas[i]) << "línea " << i + 1;
        for (const PalabraPdf& palabra : pdf.palabras_entre(0, arriba, arriba + 5)) {
            EXPECT_NEAR(palabra.tamano, 12, 0.01) << palabra.texto;
            // The middle of the letters must fall in the middle of the 5 mm band, which holds
            // whatever the height of the word's box.
            EXPECT_NEAR((palabra.arriba + palabra.abajo) / 2, arriba + 2.5, tolerancia) << palabra.texto;
        }
    }
    // One band is left between the value and the next label: after one line the label is looked
    // for at 105 mm, after two at 110. A value that took a line more than expected would move the
    // label and fail here.
    const double siguiente = 95 + 5 * static_cast<double>(GetParam().lineas.size()) + 5;
    EXPECT_EQ(pdf.texto_entre(0, siguiente, siguiente + 5), "Reparación Aplicada:");
}

// The cases sit on both sides of the limit. After 70 letters, a space and "bbbbbb" would make 77,
// so the cut falls at that space. For "Ж", 73 fit in the 188 mm and 74 do not, so its width must
// be between about 2.541 and 2.575 mm; measured as a Courier letter of 2.54 mm, all 74 would stay
// on one line.
INSTANTIATE_TEST_SUITE_P(
    Valores, ParticionDeUnValor,
    testing::Values(
        Particion{"setenta_y_cuatro_letras_llenan_la_linea", std::string(74, 'x'), {std::string(74, 'x')}},
        Particion{
            "la_letra_setenta_y_cinco_pasa_a_otra_linea", std::string(75, 'x'), {std::string(74, 'x'), "x"}},
        Particion{"la_linea_se_corta_en_el_ultimo_espacio_que_cabe",
                  std::string(70, 'a') + " bbbbbb cc",
                  {std::string(70, 'a'), "bbbbbb cc"}},
        Particion{"los_espacios_del_corte_no_empiezan_la_linea_siguiente",
                  std::string(74, 'a') + "     bb",
                  {std::string(74, 'a'), "bb"}},
        Particion{"las_letras_de_la_fuente_de_respaldo_se_miden_con_su_propio_ancho",
                  repetir("Ж", 74),
                  {repetir("Ж", 73), "Ж"}}),
    [](const auto& fila) { return std::string(fila.param.caso); });

// Like TextoLargo, but for one of the order's details: escribir fills it in, and esperado includes
// the row's label.
struct ValorLargo {
    const char* caso;
    std::function<void(store::Detalles&)> escribir;
    std::string esperado; // the detail's row as read, whole
    int paginas;
    bool palabras_enteras = true;
};

void PrintTo(const ValorLargo& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class DetalleLargo : public OrdenPrueba, public testing::WithParamInterface<ValorLargo> {};

// A long value wraps under itself, clear of the labels, and goes on on the next page as any value
// does: nothing is cut, set smaller or printed under the footer's line.
TEST_P(DetalleLargo, SeLeeEnteroBajoSuValorYSigueEnOtraPaginaSiNoCabe)
{
    store::DetallesGuardados guardados;
    // The phone gives a known row just above the one under test, from which the search below
    // starts.
    guardados.detalles.telefono = "11 2233-4455";
    GetParam().escribir(guardados.detalles);
    // The details are handed straight to the composer instead of going through imprimir, and the
    // bytes are saved under the same name so that PdfLeido can open them.
    const std::vector<unsigned char> bytes =
        componer_pdf_orden(registro_de(Orden{}), Orden{}.taller, &guardados);
    escribir("orden_12.pdf", std::string(bytes.begin(), bytes.end()));

    const PdfLeido pdf("orden_12.pdf");
    ASSERT_EQ(pdf.paginas(), GetParam().paginas);
    const std::vector<LineaLeida> lineas = lineas_del_cuerpo(pdf);
    const auto inicio = std::find_if(lineas.begin(), lineas.end(), [](const LineaLeida& linea) {
        return linea.texto.starts_with("Teléfono:");
    });
    // The amount's label stands alone on its line, so the whole text is compared; the phone's row
    // also holds its value, so only its start is.
    const auto monto = std::find_if(lineas.begin(), lineas.end(),
                                    [](const LineaLeida& linea) { return linea.texto == "Monto a Pagar:"; });
    // Besides checking the order of the rows, this keeps the loop below in range: inicio + 1 is at
    // most monto, so the walk reaches it.
    ASSERT_TRUE(inicio != lineas.end() && monto != lineas.end() && inicio < monto);
    // The long row follows the phone's; its later lines start where its value starts.
    std::string leido;
    for (auto linea = inicio + 1; linea != monto; ++linea) {
        leido += (leido.empty() ? "" : " ") + linea->texto;
        // The row's first line begins with its label, at the left; only the following ones must
        // line up with the value.
        if (linea != inicio + 1) {
            EXPECT_NEAR(linea->izquierda, inicio_valor, tolerancia) << linea->texto;
        }
    }
    if (GetParam().palabras_enteras)
        EXPECT_EQ(leido, GetParam().esperado);
    else
        EXPECT_EQ(sin_espacios(leido), sin_espacios(GetParam().esperado));
    // The signature must still close the body, however far the long value has pushed what follows
    // it.
    EXPECT_EQ(lineas.back().texto, "Firma: ______________________");

    for (int pagina = 0; pagina < pdf.paginas(); ++pagina) {
        SCOPED_TRACE("página " + std::to_string(pagina + 1));
        EXPECT_EQ(pdf.texto_entre(pagina, 10, 20), "Nombre de la Empresa");
        EXPECT_EQ(pdf.texto_entre(pagina, 282, 292), "Página " + std::to_string(pagina + 1));
        // The order's number's label is set smaller in its cell, as ever; the details never are.
        for (const PalabraPdf& palabra :
             pdf.palabras_entre(pagina, pagina == 0 ? inicio_detalles : inicio_cuerpo, fin_cuerpo)) {
            // A value must not be made to fit by shrinking its letters, so the size is checked as
            // an equality and not as a minimum.
            EXPECT_NEAR(palabra.tamano, 12, 0.01) << palabra.texto;
            EXPECT_LE(palabra.abajo, fin_cuerpo) << palabra.texto;
            EXPECT_LE(palabra.derecha, fin_texto + 0.05) << palabra.texto;
        }
    }
}

const std::string estado_largo =
    "Pantalla con una rajadura que cruza de la esquina superior izquierda hasta el centro, marco doblado "
    "del lado de los botones de volumen, tapa trasera despegada en la parte inferior, cámara principal "
    "con el vidrio astillado, puerto de carga con óxido y la bandeja del chip ausente; el cliente dice que "
    "el equipo se cayó al agua hace dos semanas y que desde entonces no vibra ni suena al recibir llamadas.";

// A value has from 56 to 199 mm, that is 143 mm or 56 letters of 2.54 mm. The 150 digits without
// spaces therefore need three lines, of 56, 56 and 38, and are compared without spaces because the
// cuts add some when read back.
INSTANTIATE_TEST_SUITE_P(
    Valores, DetalleLargo,
    testing::Values(ValorLargo{"un_estado_visible_de_varios_renglones_queda_en_la_pagina",
                               [](store::Detalles& d) { d.condicion = estado_largo; },
                               "Estado visible: " + estado_largo, 1},
                    ValorLargo{"un_estado_visible_mas_largo_que_la_pagina_sigue_en_la_siguiente",
                               [](store::Detalles& d) { d.condicion = repetir(estado_largo, 6, " "); },
                               "Estado visible: " + repetir(estado_largo, 6, " "), 2},
                    ValorLargo{"un_imei_sin_espacios_mas_ancho_que_el_renglon_se_parte_donde_acaba",
                               [](store::Detalles& d) { d.imei = std::string(150, '7'); },
                               "IMEI o serie: " + std::string(150, '7'), 1, false},
                    ValorLargo{"muchos_otros_accesorios",
                               [](store::Detalles& d) {
                                   // A marked accessory and the free text share one row: the
                                   // marked one comes first, followed by a comma.
                                   d.accesorios = store::cargador;
                                   d.otros_accesorios = repetir("auriculares con estuche", 8, " ");
                               },
                               "Accesorios: Cargador, " + repetir("auriculares con estuche", 8, " "), 1}),
    [](const auto& fila) { return std::string(fila.param.caso); });

} // namespace

// A condition's later lines start under its text, so that its number stands out at the left.
TEST_F(OrdenPrueba, LasLineasSiguientesDeUnaCondicionEmpiezanBajoSuTexto)
{
    Orden orden;
    // The second condition is the long one, so its number and its first word, "La", can be looked
    // up on the page.
    orden.taller.condiciones = {"Primera.", condicion_larga};
    imprimir(orden);
    const PdfLeido pdf("orden_12.pdf");
    const auto numero = pdf.buscar(0, "2.-");
    const auto texto = pdf.buscar(0, "La");
    // Both words must have been found before their positions are read.
    ASSERT_TRUE(numero && texto);
    EXPECT_NEAR(numero->izquierda, inicio_texto, tolerancia);
    // The number, its two signs and the space after them are four letters, 10.16 mm, so the text
    // starts at 21.16 mm.
    EXPECT_NEAR(texto->izquierda, inicio_texto + 4 * ancho_courier, tolerancia);
    const double medio = (numero->arriba + numero->abajo) / 2;
    // The next line's middle is 5 mm lower; taking 2.5 mm to each side of it covers that line and
    // neither of its neighbours.
    const std::vector<PalabraPdf> segunda = pdf.palabras_entre(0, medio + 2.5, medio + 7.5);
    ASSERT_FALSE(segunda.empty());
    EXPECT_NEAR(segunda.front().izquierda, texto->izquierda, tolerancia) << segunda.front().texto;
}
