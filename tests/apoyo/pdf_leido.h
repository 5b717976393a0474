#pragma once

#include <ctime>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace poppler {
class document;
}

// A word as poppler reads it, with its box in millimetres from the page's top-left corner.
struct PalabraPdf {
    std::string texto;
    double izquierda = 0;
    double arriba = 0;
    double derecha = 0;
    double abajo = 0;
    std::string fuente;
    double tamano = 0; // points
};

struct FuentePdf {
    std::string nombre;
    bool incrustada = false;
    bool subconjunto = false; // only the glyphs the document uses
};

// A PDF file read back with poppler, for tests. Pages count from 0.
class PdfLeido {
public:
    // Throws std::runtime_error when the file is missing or not a PDF.
    explicit PdfLeido(const std::filesystem::path& archivo);
    ~PdfLeido();
    PdfLeido(const PdfLeido&) = delete;
    PdfLeido& operator=(const PdfLeido&) = delete;

    int paginas() const;
    // Width and height in millimetres.
    std::pair<double, double> tamano(int pagina) const;
    std::vector<PalabraPdf> palabras(int pagina) const;
    std::string texto(int pagina) const;
    std::vector<FuentePdf> fuentes() const;
    // A property from the document's information ("Title", "Author", "Creator"), and its creation time.
    std::string propiedad(const std::string& clave) const;
    std::time_t creacion() const;

    // The first word on the page that reads exactly so.
    std::optional<PalabraPdf> buscar(int pagina, std::string_view palabra) const;
    // The words whose vertical middle lies between the two heights, left to right, joined with one
    // space: one printed line, as a reader sees it.
    std::vector<PalabraPdf> palabras_entre(int pagina, double arriba, double abajo) const;
    std::string texto_entre(int pagina, double arriba, double abajo) const;

private:
    std::unique_ptr<poppler::document> documento_;
};
