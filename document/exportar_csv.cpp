#include "escritura_entera.h"
#include "exportar_tabla.h"

#include "store/numeros.h"

#include <charconv>

// CSV as a Spanish spreadsheet opens it by a double click: UTF-8 with a byte-order mark (without it,
// Excel reads Windows-1252), ';' between fields since ',' is the decimal separator, CRLF line ends.
namespace exportar {

namespace {

constexpr std::size_t tamano_bloque = 1 << 20;

// A field holding the separator, a quote or a line end goes between quotes, its quotes doubled; one a
// spreadsheet would run as a formula, or read as a number in a column of texts, goes after an apostrophe.
void agregar_campo(std::string& salida, std::string_view texto, bool solo_texto)
{
    const bool formula =
        !texto.empty() && (leeria_como_formula(texto.front()) || (solo_texto && leeria_como_numero(texto)));
    if (texto.find_first_of(";\"\r\n") == std::string_view::npos) {
        if (formula)
            salida.push_back('\'');
        agregar_utf8_valido(salida, texto);
        return;
    }
    salida.push_back('"');
    if (formula)
        salida.push_back('\'');
    std::size_t desde = 0;
    for (std::size_t comilla; (comilla = texto.find('"', desde)) != std::string_view::npos;
         desde = comilla + 1) {
        agregar_utf8_valido(salida, texto.substr(desde, comilla + 1 - desde));
        salida.push_back('"');
    }
    agregar_utf8_valido(salida, texto.substr(desde));
    salida.push_back('"');
}

// The number as the list writes it, with the decimal comma.
void agregar_numero(std::string& salida, std::string numero)
{
    for (char& letra : numero)
        if (letra == '.')
            letra = ',';
    salida += numero;
}

class EscritorCsv : public EscritorTabla {
public:
    EscritorCsv(const std::filesystem::path& destino, const std::vector<Columna>& columnas)
        : escritura_(destino)
    {
        for (const Columna& columna : columnas)
            textos_.push_back(columna.texto);
        bloque_.reserve(tamano_bloque + 4096);
        bloque_ = "\xEF\xBB\xBF";
        std::vector<Valor> titulos;
        for (const Columna& columna : columnas)
            titulos.push_back(Valor::de_texto(columna.titulo));
        escribir_fila(titulos);
    }

    void escribir_fila(std::span<const Valor> fila) override
    {
        for (std::size_t c = 0; c < fila.size(); ++c) {
            const Valor& valor = fila[c];
            if (c > 0)
                bloque_.push_back(';');
            switch (valor.tipo) {
            case Valor::Tipo::nulo:
                break;
            case Valor::Tipo::entero: {
                char cifras[24];
                const auto fin = std::to_chars(cifras, cifras + sizeof cifras, valor.entero).ptr;
                bloque_.append(cifras, fin);
                break;
            }
            case Valor::Tipo::numero:
                agregar_numero(bloque_, store::texto_numero(valor.numero));
                break;
            case Valor::Tipo::importe:
                agregar_numero(bloque_, store::texto_dos_decimales(valor.numero));
                break;
            case Valor::Tipo::texto:
                agregar_campo(bloque_, valor.texto, c < textos_.size() && textos_[c]);
                break;
            }
        }
        bloque_ += "\r\n";
        if (bloque_.size() >= tamano_bloque) {
            escritura_.escribir(bloque_.data(), bloque_.size());
            bloque_.clear();
        }
    }

    void terminar() override
    {
        escritura_.escribir(bloque_.data(), bloque_.size());
        bloque_.clear();
        escritura_.confirmar();
    }

private:
    EscrituraEntera escritura_;
    std::string bloque_;
    std::vector<bool> textos_; // by column: its texts stay texts
};

} // namespace

std::unique_ptr<EscritorTabla> crear_escritor_csv(const std::filesystem::path& destino,
                                                  std::vector<Columna> columnas)
{
    return std::make_unique<EscritorCsv>(destino, columnas);
}

} // namespace exportar
