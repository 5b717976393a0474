/*
 * Draws text boxes, images, bars and cut lines on libharu pages, and hands back the finished PDF
 * as bytes. Callers give millimetres from the top-left corner, while PDF counts points from the
 * bottom-left, so each drawing step turns its heights over with formato_.alto before scaling. The
 * drawing calls share one open page, and the cells also share a position, a font and a fill
 * colour. A page must be opened before anything is drawn and a font chosen before any text;
 * terminar comes last, since it runs the final footer and saves the document.
 */
#include "escritor_pdf.h"

#include "maquetacion_pdf.h"
#include "texto_pdf.h"

#include "comun/fallo.h"

#include <QDateTime>
#include <fmt/format.h>
#include <hpdf.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <limits>
#include <stdexcept>
#include <system_error>
#include <utility>
#include <vector>

namespace fs = std::filesystem;
using maquetacion_pdf::convertir_a_mm;
using maquetacion_pdf::puntos_por_mm;

namespace {

std::vector<unsigned char> leer_archivo(const fs::path& archivo)
{
    // The error-code overload does not throw, so a path that cannot be examined ends in the same
    // Fallo as a missing one. A directory is refused here too.
    std::error_code error;
    if (!fs::is_regular_file(archivo, error))
        throw Fallo(Causa::imagen, fmt::format("no existe la imagen {}", archivo.string()));
    std::ifstream entrada(archivo, std::ios::binary);
    // The extra parentheses around the first iterator keep this from being parsed as a function
    // declaration.
    std::vector<unsigned char> bytes((std::istreambuf_iterator<char>(entrada)),
                                     std::istreambuf_iterator<char>());
    if (!entrada.is_open() || entrada.bad())
        throw Fallo(Causa::imagen, fmt::format("no se pudo leer la imagen {}", archivo.string()));
    // An empty file comes back as an empty vector; es_jpeg_completo then refuses it.
    return bytes;
}

// libharu takes a file that is not a JPEG as an empty image without an error, and a cut one without
// complaint, so the markers that open and close every JPEG are checked here first.
bool es_jpeg_completo(const std::vector<unsigned char>& bytes)
{
    std::size_t fin = bytes.size();
    // A file ending FF D9 00 00 moves fin back by two, so the closing marker is looked for at FF
    // D9. A file of nothing but zeros leaves fin at 0.
    while (fin > 0 && bytes[fin - 1] == 0) // some writers pad the file with zeros
        --fin;
    // The length test comes first because it guards the four indexes after it; with four bytes the
    // two markers cannot overlap.
    return fin >= 4 && bytes[0] == 0xFF && bytes[1] == 0xD8 && bytes[fin - 2] == 0xFF &&
           bytes[fin - 1] == 0xD9;
}

} // namespace

EscritorPdf::EscritorPdf() : EscritorPdf(FormatoPagina{}) {}

// The position and the lower limit start at the margin through their in-class initialisers, which
// read formato_; it must stay declared before them.
EscritorPdf::EscritorPdf(FormatoPagina formato) : formato_(formato)
{
    // Written as a negated "all is well" so that a NaN measure fails too. A page 80 wide with
    // margin 40 is refused, as 2 * 40 < 80 is false and no room would be left between the margins.
    if (!(formato_.ancho > 0 && formato_.alto > 0 && formato_.margen >= 0 &&
          2 * formato_.margen < formato_.ancho && formato_.margen < formato_.alto))
        throw std::invalid_argument(fmt::format("página no válida: {} x {} mm, margen {}", formato_.ancho,
                                                formato_.alto, formato_.margen));
}

// A pending footer does not run here; only agregar_pagina and terminar close a page.
EscritorPdf::~EscritorPdf() = default;

// Guards the public drawing methods, so that using one before agregar_pagina throws a logic_error
// naming the operation instead of passing libharu a null page.
EscritorPdf::Manejador EscritorPdf::pagina_abierta(std::string_view operacion) const
{
    if (pagina_ == nullptr)
        throw std::logic_error(fmt::format("{}: no hay ninguna página abierta", operacion));
    return pagina_;
}

void EscritorPdf::cerrar_pagina()
{
    if (!pie_pendiente_)
        return;
    // Cleared before the footer runs: if footer itself opens a page, through a celda_ajustada for
    // instance, the nested cerrar_pagina returns at once instead of running it again.
    pie_pendiente_ = false;
    footer();
}

void EscritorPdf::agregar_pagina()
{
    // Saved before cerrar_pagina because the old page's footer may change them, just as the new
    // page's header may.
    const FuentesPdf::Eleccion fuente = fuentes_.eleccion();
    const Color color = color_relleno_;
    cerrar_pagina();
    // pagina_ changes only after the footer has run, so the footer still draws on the page it
    // belongs to.
    pagina_ = HPDF_AddPage(documento_.manejador());
    documento_.comprobar("HPDF_AddPage");
    HPDF_Page_SetWidth(pagina_, static_cast<HPDF_REAL>(formato_.ancho * puntos_por_mm));
    HPDF_Page_SetHeight(pagina_, static_cast<HPDF_REAL>(formato_.alto * puntos_por_mm));
    documento_.comprobar("HPDF_Page_SetWidth/SetHeight");
    // Counted between footer and header, so numero_pagina() gives the old page's number in the
    // first and the new one's in the second.
    ++paginas_;
    pie_pendiente_ = true;
    x_ = formato_.margen;
    y_ = formato_.margen;
    header();
    // Font and colour come back but the position does not: the body starts wherever header left x_
    // and y_.
    fuentes_.restablecer(fuente);
    color_relleno_ = color;
}

void EscritorPdf::establecer_propiedades(std::string_view titulo, std::string_view autor,
                                         std::string_view creador)
{
    // Through the UTF-8 encoder libharu writes each text as UTF-16, so that a name in any script
    // reads back as typed.
    HPDF_SetCurrentEncoder(documento_.manejador(), "UTF-8");
    documento_.comprobar("HPDF_SetCurrentEncoder");
    const std::pair<HPDF_InfoType, std::string_view> propiedades[] = {
        {HPDF_INFO_TITLE, titulo}, {HPDF_INFO_AUTHOR, autor}, {HPDF_INFO_CREATOR, creador}};
    for (const auto& [tipo, valor] : propiedades) {
        HPDF_SetInfoAttr(documento_.manejador(), tipo, preparar_propiedad(valor).c_str());
        documento_.comprobar("HPDF_SetInfoAttr");
    }

    // Date, time and offset all come from this one reading, so they cannot fall on different sides
    // of a midnight or a clock change.
    const QDateTime ahora = QDateTime::currentDateTime();
    const QDate dia = ahora.date();
    const QTime hora = ahora.time();
    const int desfase = ahora.offsetFromUtc() / 60; // minutes east of UTC
    HPDF_Date fecha{};
    fecha.year = dia.year();
    fecha.month = dia.month();
    fecha.day = dia.day();
    fecha.hour = hora.hour();
    fecha.minutes = hora.minute();
    fecha.seconds = hora.second();
    // The sign travels apart from the amounts, which is why those below use the absolute value. An
    // offset of -12600 seconds is -210 minutes, written as '-', 3 hours and 30 minutes.
    fecha.ind = desfase == 0 ? 'Z' : desfase > 0 ? '+' : '-';
    fecha.off_hour = std::abs(desfase) / 60;
    fecha.off_minutes = std::abs(desfase) % 60;
    HPDF_SetInfoDateAttr(documento_.manejador(), HPDF_INFO_CREATION_DATE, fecha);
    documento_.comprobar("HPDF_SetInfoDateAttr");
}

// Needs no open page: the choice is kept in fuentes_, and escribir_texto sets the font on the page
// run by run.
void EscritorPdf::establecer_fuente(std::string_view familia, std::string_view estilo, double tamano)
{
    fuentes_.elegir(familia, estilo, tamano);
}

void EscritorPdf::establecer_color_relleno(int rojo, int verde, int azul)
{
    const auto valido = [](int componente) { return componente >= 0 && componente <= 255; };
    if (!valido(rojo) || !valido(verde) || !valido(azul))
        throw std::invalid_argument(fmt::format("color fuera de 0..255: {}, {}, {}", rojo, verde, azul));
    // libharu takes each component as a share from 0 to 1, so 51 becomes 0.2. The colour reaches
    // the page when dibujar_caja next paints.
    color_relleno_ = {rojo / 255.0, verde / 255.0, azul / 255.0};
}

void EscritorPdf::celda(double ancho, double alto, std::string_view texto, int borde, int linea,
                        std::string_view alineacion, bool relleno)
{
    pagina_abierta("celda");
    if (alto < 0 || ancho < 0 || (borde != 0 && borde != 1) || (linea != 0 && linea != 1) ||
        (alineacion != "" && alineacion != "L" && alineacion != "C"))
        throw std::invalid_argument(
            fmt::format("celda no válida: ancho {}, alto {}, borde {}, línea {}, alineación '{}'", ancho,
                        alto, borde, linea, alineacion));
    // From here on ancho is the real width. A position already past the right margin gives 0, not
    // a negative width.
    if (ancho == 0)
        ancho = std::max(limite_derecho() - x_, 0.0);

    // The box goes first, because a fill painted later would cover the text.
    dibujar_caja(x_, y_, ancho, alto, borde, relleno);

    if (!texto.empty()) {
        // Only a cell with text needs a font; an empty one can draw its box without any.
        if (!fuentes_.hay_fuente())
            throw std::logic_error("celda: no se eligió ninguna fuente");
        const TextoColocado colocado = colocar_texto(texto, ancho, linea, alineacion);
        if (!colocado.tramos.empty())
            escribir_texto(colocado.inicio, y_ + alto / 2 + mitad_mayusculas(colocado.tamano),
                           colocado.tamano, colocado.tramos);
    }

    // With 0 the row goes on and y_ stays, so the next cell sits against this one's right edge.
    // With 1 the row ends, and this cell's height alone decides how far down the next one starts.
    if (linea == 0) {
        x_ += ancho;
    } else {
        x_ = formato_.margen;
        y_ += alto;
    }
}

void EscritorPdf::dibujar_caja(double x, double y, double ancho, double alto, int borde, bool relleno)
{
    // Nothing to paint means no path may be begun: a rectangle left without a paint operator would
    // keep the page in path mode, where libharu refuses text.
    if (!relleno && borde == 0)
        return;
    HPDF_Page_SetRGBFill(pagina_, static_cast<HPDF_REAL>(color_relleno_.rojo),
                         static_cast<HPDF_REAL>(color_relleno_.verde),
                         static_cast<HPDF_REAL>(color_relleno_.azul));
    // libharu wants the lower-left corner. On A4, a box 8 high at y 10 has its bottom at 297 - 10
    // - 8 = 279 mm from the page's foot.
    HPDF_Page_Rectangle(pagina_, static_cast<HPDF_REAL>(x * puntos_por_mm),
                        static_cast<HPDF_REAL>((formato_.alto - y - alto) * puntos_por_mm),
                        static_cast<HPDF_REAL>(ancho * puntos_por_mm),
                        static_cast<HPDF_REAL>(alto * puntos_por_mm));
    // The paint call must directly follow the rectangle, as PDF allows no colour or text operators
    // between a path and its painting.
    if (relleno && borde != 0)
        HPDF_Page_FillStroke(pagina_);
    else if (relleno)
        HPDF_Page_Fill(pagina_);
    else
        HPDF_Page_Stroke(pagina_);
    documento_.comprobar("HPDF_Page_Rectangle");
}

EscritorPdf::TextoColocado EscritorPdf::colocar_texto(std::string_view texto, double ancho, int linea,
                                                      std::string_view alineacion)
{
    // Measuring stops at letras_medibles letters, which bounds the work for a huge text;
    // medido.recortado tells that some were left out.
    const FuentesPdf::TextoMedido medido = fuentes_.medir_texto(texto, FuentesPdf::letras_medibles);
    const double ancho_natural = convertir_a_mm(medido.total, fuentes_.tamano());
    // A text measured only in part is cut with "…" whatever it measures, never centred whole.
    if (!medido.recortado && alineacion == "C" && ancho_natural + 2 * relleno_celda <= ancho)
        return {fuentes_.formar_tramos(medido.letras, 0, medido.letras.size(), false), fuentes_.tamano(),
                x_ + (ancho - ancho_natural) / 2};

    // A centred text that does not fit with its padding is handled from here on as a left-aligned
    // one. On A4, a cell at x 10 and 50 wide offers 11 to 60, or 49 mm, when another follows; as
    // the last on its row it offers 11 to 199, or 188 mm, whatever its own width.
    const double inicio = x_ + relleno_celda;
    // The next cell on the row has its own padding, so a text may reach this cell's edge; the last
    // one on a row keeps the padding before the margin.
    const double fin = linea == 0 ? std::min(x_ + ancho, limite_derecho()) : limite_derecho() - relleno_celda;
    const maquetacion_pdf::Linea ajustada = maquetacion_pdf::ajustar_linea(
        medido, fuentes_.medir_suspensivos(), fuentes_.tamano(), reduccion_, fin - inicio);
    // The size returned may be smaller than the chosen one, so celda must use it both for the
    // baseline and for the letters.
    return {fuentes_.formar_tramos(medido.letras, 0, ajustada.letras, ajustada.suspensivos), ajustada.tamano,
            inicio};
}

// Half the capitals' height in millimetres. The font gives that height in thousandths of the size,
// and 2000 does the scaling and the halving at once: 700 at 12 points gives 4.2 points.
double EscritorPdf::mitad_mayusculas(double tamano) const
{
    // Capitals centred on the box's middle line, which is what the eye reads as centred; a fallback
    // font's letters stand on the same baseline.
    return fuentes_.leer_altura_mayusculas() * tamano / 2000.0 / puntos_por_mm;
}

void EscritorPdf::escribir_texto(double x, double linea_base, double tamano,
                                 const std::vector<FuentesPdf::Tramo>& tramos)
{
    // PDF paints letters with the fill colour, so without this the text would take the colour of
    // the box dibujar_caja has just drawn.
    HPDF_Page_SetRGBFill(pagina_, 0, 0, 0);
    HPDF_Page_BeginText(pagina_);
    HPDF_Page_MoveTextPos(pagina_, static_cast<HPDF_REAL>(x * puntos_por_mm),
                          static_cast<HPDF_REAL>((formato_.alto - linea_base) * puntos_por_mm));
    // Each run goes on where the one before ended.
    for (const FuentesPdf::Tramo& tramo : tramos) {
        HPDF_Page_SetFontAndSize(pagina_, tramo.fuente, static_cast<HPDF_REAL>(tamano));
        HPDF_Page_ShowText(pagina_, tramo.bytes.c_str());
    }
    HPDF_Page_EndText(pagina_);
    documento_.comprobar("HPDF_Page_ShowText");
}

// A text that fits one line is handed to celda. Otherwise the whole text is split into lines
// first, and then each page takes as many as have room, with one box behind them.
void EscritorPdf::celda_ajustada(double ancho, double alto, std::string_view texto, bool relleno,
                                 double sangria)
{
    pagina_abierta("celda_ajustada");
    // Zero height is refused here, though celda accepts it, because lines without height would all
    // land on top of each other.
    if (!(alto > 0) || ancho < 0 || sangria < 0)
        throw std::invalid_argument(
            fmt::format("celda ajustada no válida: ancho {}, alto {}, sangría {}", ancho, alto, sangria));
    if (!texto.empty() && !fuentes_.hay_fuente())
        throw std::logic_error("celda_ajustada: no se eligió ninguna fuente");
    const double limite = formato_.alto - limite_inferior_;
    // Whether so many more lines fit on this page; a page just begun takes at least one, however tall.
    bool pagina_nueva = false;
    const auto caben = [&](std::size_t renglones) {
        // On A4 with a lower limit of 10, limite is 287: from y_ 270, three lines of 5 end at 285
        // and fit, while a fourth would end at 290.
        return y_ + static_cast<double>(renglones) * alto <= limite || (pagina_nueva && renglones == 1);
    };

    // Measured without a letter limit, unlike in celda, since every letter must find its line.
    const FuentesPdf::TextoMedido medido = fuentes_.medir_texto(texto);
    const double tamano = fuentes_.tamano();
    // Measured as celda measures it, so that a text that fits is set by celda itself, byte for byte.
    const double inicio = x_ + relleno_celda;
    const double espacio = limite_derecho() - relleno_celda - inicio;
    // The letter count matters as well as the width: beyond letras_medibles celda would measure
    // only a part and cut it with "…", even if the whole text were narrow enough.
    const bool cabe = medido.letras.size() <= FuentesPdf::letras_medibles &&
                      convertir_a_mm(medido.total, tamano) <= espacio;
    // Without any width left there is nothing to wrap into, so celda deals with that case too.
    if (cabe || !(espacio > 0)) {
        if (!caben(1))
            agregar_pagina();
        celda(ancho, alto, texto, 0, 1, "", relleno);
        return;
    }

    // Capped at half the room, so that later lines keep a usable width: with 100 mm of room, an
    // indent of 70 becomes 50.
    sangria = std::min(sangria, espacio / 2);
    // The first width is for the opening line and the second for the indented rest; the drawing
    // loop below must apply the indent to the same lines.
    const std::vector<maquetacion_pdf::Renglon> renglones = maquetacion_pdf::partir_renglones(
        medido.letras, medido.anchos, maquetacion_pdf::convertir_a_milesimas(espacio, tamano),
        maquetacion_pdf::convertir_a_milesimas(espacio - sangria, tamano));

    // Taken before any page break, because agregar_pagina moves x_; the box and its lines keep
    // their column on later pages.
    const double izquierda = x_;
    const double ancho_caja = limite_derecho() - izquierda;
    std::size_t hechos = 0;
    // Each turn either places at least one line or opens a page, and a new page accepts a line of
    // any height, so the loop ends.
    while (hechos < renglones.size()) {
        std::size_t en_pagina = 0;
        while (hechos + en_pagina < renglones.size() && caben(en_pagina + 1))
            ++en_pagina;
        if (en_pagina == 0) {
            agregar_pagina();
            pagina_nueva = true;
            continue;
        }
        // The allowance for an overly tall line covers just one per page. Left set, it would let
        // every following line onto this page, past its bottom edge.
        pagina_nueva = false;
        // One box per page, under the lines it holds there.
        dibujar_caja(izquierda, y_, ancho_caja, static_cast<double>(en_pagina) * alto, 0, relleno);
        // i counts over the whole text, not per page, so the first line on a continued page is
        // still indented.
        for (std::size_t i = hechos; i < hechos + en_pagina; ++i) {
            const maquetacion_pdf::Renglon& renglon = renglones[i];
            if (renglon.hasta > renglon.desde)
                escribir_texto(inicio + (i == 0 ? 0 : sangria), y_ + alto / 2 + mitad_mayusculas(tamano),
                               tamano,
                               fuentes_.formar_tramos(medido.letras, renglon.desde, renglon.hasta, false));
            // A line without letters writes nothing but still takes its height.
            y_ += alto;
        }
        hechos += en_pagina;
    }
    // y_ already stands below the last line, so this leaves the position as celda does at a row's
    // end.
    x_ = formato_.margen;
}

double EscritorPdf::ancho_texto(std::string_view texto)
{
    if (!fuentes_.hay_fuente())
        throw std::logic_error("ancho_texto: no se eligió ninguna fuente");
    // The plain width at the chosen size: no cell padding, no reduction and no cut, so it can
    // exceed the page.
    return convertir_a_mm(fuentes_.medir_texto(texto).total, fuentes_.tamano());
}

std::string EscritorPdf::prever_texto(std::string_view texto)
{
    return fuentes_.prever_texto(texto);
}

void EscritorPdf::establecer_reduccion(double reduccion)
{
    // 1 is allowed and means the text is never set smaller, only cut. The negated form refuses
    // NaN.
    if (!(reduccion > 0 && reduccion <= 1))
        throw std::invalid_argument(fmt::format("reducción no válida: {}", reduccion));
    reduccion_ = reduccion;
}

void EscritorPdf::establecer_limite_inferior(double distancia)
{
    if (!(distancia >= 0 && distancia < formato_.alto))
        throw std::invalid_argument(fmt::format("límite inferior no válido: {}", distancia));
    limite_inferior_ = distancia;
}

// Only moves the position; no page is opened, however far down y_ ends up.
void EscritorPdf::salto_linea(double alto)
{
    x_ = formato_.margen;
    y_ += alto;
}

EscritorPdf::Manejador EscritorPdf::cargar_imagen(const fs::path& archivo)
{
    // Keyed by the path as given: a file that changes on disk is not read again, and two spellings
    // of one path load it twice.
    const auto guardada = imagenes_.find(archivo);
    if (guardada != imagenes_.end())
        return guardada->second;
    const std::vector<unsigned char> bytes = leer_archivo(archivo);
    // The size is compared before the cast below, which would otherwise shorten the length without
    // notice.
    if (!es_jpeg_completo(bytes) || bytes.size() > std::numeric_limits<HPDF_UINT>::max())
        throw Fallo(Causa::imagen, fmt::format("la imagen {} no es un JPEG completo", archivo.string()));
    HPDF_Image imagen =
        HPDF_LoadJpegImageFromMem(documento_.manejador(), bytes.data(), static_cast<HPDF_UINT>(bytes.size()));
    documento_.comprobar(fmt::format("HPDF_LoadJpegImageFromMem ({})", archivo.string()), Causa::imagen);
    // Zero sizes are refused because imagen divides by the width. As the handle is stored only
    // after these checks, a failed file is tried anew on the next call.
    if (imagen == nullptr || HPDF_Image_GetWidth(imagen) == 0 || HPDF_Image_GetHeight(imagen) == 0)
        throw Fallo(Causa::imagen, fmt::format("la imagen {} no es un JPEG legible", archivo.string()));
    // A logo drawn on every page is stored once in the file.
    imagenes_.emplace(archivo, imagen);
    return imagen;
}

void EscritorPdf::imagen(const fs::path& archivo, double x, double y, double ancho)
{
    pagina_abierta("imagen");
    HPDF_Image imagen = cargar_imagen(archivo);
    // Multiplying by ancho first keeps the whole sum in double. An image of 800 x 200 pixels drawn
    // 40 mm wide comes out 10 mm high.
    const double alto = ancho * HPDF_Image_GetHeight(imagen) / HPDF_Image_GetWidth(imagen);
    HPDF_Page_DrawImage(pagina_, imagen, static_cast<HPDF_REAL>(x * puntos_por_mm),
                        static_cast<HPDF_REAL>((formato_.alto - y - alto) * puntos_por_mm),
                        static_cast<HPDF_REAL>(ancho * puntos_por_mm),
                        static_cast<HPDF_REAL>(alto * puntos_por_mm));
    documento_.comprobar("HPDF_Page_DrawImage");
}

void EscritorPdf::establecer_y(double distancia)
{
    x_ = formato_.margen;
    // On A4, -15 gives 282 mm from the top; 0 is the top edge.
    y_ = distancia < 0 ? formato_.alto + distancia : distancia;
}

void EscritorPdf::establecer_posicion(double x, double y)
{
    x_ = x;
    y_ = y;
}

void EscritorPdf::rectangulo_negro(double x, double y, double ancho, double alto)
{
    pagina_abierta("rectangulo_negro");
    // Black is set directly on the page and color_relleno_ is left alone, so the next filled cell
    // keeps its colour.
    HPDF_Page_SetRGBFill(pagina_, 0, 0, 0);
    HPDF_Page_Rectangle(pagina_, static_cast<HPDF_REAL>(x * puntos_por_mm),
                        static_cast<HPDF_REAL>((formato_.alto - y - alto) * puntos_por_mm),
                        static_cast<HPDF_REAL>(ancho * puntos_por_mm),
                        static_cast<HPDF_REAL>(alto * puntos_por_mm));
    HPDF_Page_Fill(pagina_);
    documento_.comprobar("HPDF_Page_Rectangle");
}

void EscritorPdf::linea_discontinua(double x1, double x2, double y)
{
    pagina_abierta("linea_discontinua");
    // 3 points drawn, 2 left blank; the dash goes back to solid, so that later frames are whole.
    const HPDF_UINT16 trazo[] = {3, 2};
    HPDF_Page_SetDash(pagina_, trazo, 2, 0);
    HPDF_Page_SetLineWidth(pagina_, 0.5);
    HPDF_Page_SetRGBStroke(pagina_, 0, 0, 0);
    const auto alto_pdf = static_cast<HPDF_REAL>((formato_.alto - y) * puntos_por_mm);
    HPDF_Page_MoveTo(pagina_, static_cast<HPDF_REAL>(x1 * puntos_por_mm), alto_pdf);
    HPDF_Page_LineTo(pagina_, static_cast<HPDF_REAL>(x2 * puntos_por_mm), alto_pdf);
    HPDF_Page_Stroke(pagina_);
    HPDF_Page_SetDash(pagina_, nullptr, 0, 0);
    // Back to PDF's default width, since dibujar_caja strokes its frames without setting one.
    HPDF_Page_SetLineWidth(pagina_, 1);
    documento_.comprobar("HPDF_Page_Stroke");
}

std::vector<unsigned char> EscritorPdf::terminar()
{
    pagina_abierta("terminar");
    // The last footer must be drawn before saving, or it would be missing from the bytes.
    cerrar_pagina();
    // Saved to memory, so that every byte is in hand, and checked, before anyone writes it to disk.
    HPDF_SaveToStream(documento_.manejador());
    documento_.comprobar("HPDF_SaveToStream");
    const HPDF_UINT32 tamano = HPDF_GetStreamSize(documento_.manejador());
    documento_.comprobar("HPDF_GetStreamSize");
    std::vector<unsigned char> bytes(tamano);
    // Works both ways: it goes in as the room available and comes out as the count actually read.
    HPDF_UINT32 leidos = tamano;
    HPDF_ReadFromStream(documento_.manejador(), bytes.data(), &leidos);
    documento_.comprobar("HPDF_ReadFromStream");
    // An empty or partly read document is an error, never a shorter result.
    if (tamano == 0 || leidos != tamano)
        throw std::runtime_error(fmt::format("libharu entregó {} de {} bytes", leidos, tamano));
    return bytes;
}
