/*
 * Reads a PDF through poppler and turns its pages into plain structs with UTF-8 text and
 * millimetre positions. The searches by word or by height all build on palabras(), which reads the
 * page again on each call. Page numbers must lie in [0, paginas()), as the page pointers are used
 * unchecked.
 */
#include "pdf_leido.h"

#include <poppler-document.h>
#include <poppler-font.h>
#include <poppler-page.h>

#include <algorithm>
#include <stdexcept>

namespace {

// A PDF point is 1/72 inch: a width of 595.28 points comes out as about 210 mm, an A4 page.
constexpr double mm_por_punto = 25.4 / 72.0;

std::string a_utf8(const poppler::ustring& texto)
{
    const poppler::byte_array bytes = texto.to_utf8();
    return std::string(bytes.begin(), bytes.end());
}

} // namespace

PdfLeido::PdfLeido(const std::filesystem::path& archivo)
    : documento_(poppler::document::load_from_file(archivo.string()))
{
    if (!documento_)
        throw std::runtime_error("poppler no pudo abrir " + archivo.string());
}

// Defined here because unique_ptr needs the complete poppler::document to delete it, and the
// header only declares it.
PdfLeido::~PdfLeido() = default;

int PdfLeido::paginas() const
{
    return documento_->pages();
}

std::pair<double, double> PdfLeido::tamano(int pagina) const
{
    // create_page hands over ownership, so each method frees its page on return.
    const std::unique_ptr<poppler::page> hoja(documento_->create_page(pagina));
    const poppler::rectf caja = hoja->page_rect(poppler::media_box);
    return {caja.width() * mm_por_punto, caja.height() * mm_por_punto};
}

std::vector<PalabraPdf> PdfLeido::palabras(int pagina) const
{
    const std::unique_ptr<poppler::page> hoja(documento_->create_page(pagina));
    std::vector<PalabraPdf> salida;
    // Font names and sizes are filled in only when this option asks for them. The size stays in
    // points while the box is converted.
    for (const poppler::text_box& caja : hoja->text_list(poppler::page::text_list_include_font)) {
        const poppler::rectf borde = caja.bbox();
        salida.push_back({a_utf8(caja.text()), borde.left() * mm_por_punto, borde.top() * mm_por_punto,
                          borde.right() * mm_por_punto, borde.bottom() * mm_por_punto,
                          caja.has_font_info() ? caja.get_font_name() : std::string(), caja.get_font_size()});
    }
    return salida;
}

std::string PdfLeido::texto(int pagina) const
{
    const std::unique_ptr<poppler::page> hoja(documento_->create_page(pagina));
    // An empty rectangle means the whole page.
    return a_utf8(hoja->text(poppler::rectf(), poppler::page::physical_layout));
}

std::vector<FuentePdf> PdfLeido::fuentes() const
{
    std::vector<FuentePdf> salida;
    for (const poppler::font_info& fuente : documento_->fonts())
        salida.push_back({fuente.name(), fuente.is_embedded(), fuente.is_subset()});
    return salida;
}

std::string PdfLeido::propiedad(const std::string& clave) const
{
    return a_utf8(documento_->info_key(clave));
}

std::time_t PdfLeido::creacion() const
{
    return documento_->get_creation_date_t();
}

std::optional<PalabraPdf> PdfLeido::buscar(int pagina, std::string_view palabra) const
{
    for (const PalabraPdf& encontrada : palabras(pagina))
        if (encontrada.texto == palabra)
            return encontrada;
    return std::nullopt;
}

std::vector<PalabraPdf> PdfLeido::palabras_entre(int pagina, double arriba, double abajo) const
{
    std::vector<PalabraPdf> linea;
    for (const PalabraPdf& palabra : palabras(pagina)) {
        // Testing the middle keeps a word whose box sticks out of the band: one from 10 to 14 mm
        // has its middle at 12 and falls within 11 to 13.
        const double medio = (palabra.arriba + palabra.abajo) / 2;
        if (arriba <= medio && medio <= abajo)
            linea.push_back(palabra);
    }
    // Poppler's own order need not run left to right.
    std::sort(linea.begin(), linea.end(),
              [](const auto& a, const auto& b) { return a.izquierda < b.izquierda; });
    return linea;
}

std::string PdfLeido::texto_entre(int pagina, double arriba, double abajo) const
{
    std::string salida;
    for (const PalabraPdf& palabra : palabras_entre(pagina, arriba, abajo))
        salida += (salida.empty() ? "" : " ") + palabra.texto;
    return salida;
}
