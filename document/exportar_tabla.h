#pragma once

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Writing a table of orders out for a spreadsheet, row by row: a workbook (.xlsx) or a CSV file as a
// Spanish spreadsheet opens it. Either file is written whole or not at all (escritura_entera.h).
namespace exportar {

// One cell as the list holds it.
struct Valor {
    enum class Tipo { nulo, entero, numero, importe, texto };
    Tipo tipo = Tipo::nulo;
    std::int64_t entero = 0;
    double numero = 0.0;    // a number, or an amount shown with two decimals (importe)
    std::string_view texto; // UTF-8 as stored; a mangled sequence is written as U+FFFD

    static Valor de_entero(std::int64_t n) { return {Tipo::entero, n, 0.0, {}}; }
    static Valor de_numero(double x) { return {Tipo::numero, 0, x, {}}; }
    static Valor de_importe(double x) { return {Tipo::importe, 0, x, {}}; }
    static Valor de_texto(std::string_view t) { return {Tipo::texto, 0, 0.0, t}; }
};

struct Columna {
    std::string titulo;
    // A text of it that is a date as the form writes it (yyyy-mm-dd) is written as a date.
    bool fecha = false;
    // Its texts open as texts, never as numbers: a phone's or a serial's digits keep their leading zero and
    // every digit. The workbook writes every text as text; the CSV writes such a one after an apostrophe.
    bool texto = false;
};

enum class Formato { xlsx, csv };

class EscritorTabla {
public:
    virtual ~EscritorTabla() = default;
    // One row, a value per column.
    virtual void escribir_fila(std::span<const Valor> fila) = 0;
    // Completes the file and puts it in place. Destroyed without it, nothing is left behind.
    virtual void terminar() = 0;
    // How many texts were too long for a cell and were cut at `letras_maximas_celda`.
    virtual std::size_t textos_recortados() const { return 0; }
};

// The heading row with the columns' titles goes first.
std::unique_ptr<EscritorTabla> crear_escritor(Formato formato, const std::filesystem::path& destino,
                                              std::vector<Columna> columnas);
std::unique_ptr<EscritorTabla> crear_escritor_csv(const std::filesystem::path& destino,
                                                  std::vector<Columna> columnas);
std::unique_ptr<EscritorTabla> crear_escritor_xlsx(const std::filesystem::path& destino,
                                                   std::vector<Columna> columnas);

// A sheet's rows, less the heading and a total.
inline constexpr std::size_t filas_maximas_xlsx = 1'048'576 - 2;
// What a cell of a workbook holds at most, in UTF-16 units; a longer text is cut there.
inline constexpr std::size_t letras_maximas_celda = 32'767;

using Fecha = std::chrono::year_month_day;
// A real date written yyyy-mm-dd, as the form takes it; none for anything else.
std::optional<Fecha> leer_fecha(std::string_view texto);

// Whether a spreadsheet would take the text for a formula or a command (OWASP's CSV-injection list:
// '=', '+', '-', '@', a tab or a carriage return first). Such a text is written after an apostrophe so that
// it opens as the text it is.
inline bool leeria_como_formula(char primera)
{
    return std::string_view("=+-@\t\r").find(primera) != std::string_view::npos;
}

// Whether a spreadsheet opening a CSV file would take the text for a number: a digit first, then only
// digits, decimal or thousands marks and an exponent's "e" ("03514556677", "356938035643809", "1.234,5").
inline bool leeria_como_numero(std::string_view texto)
{
    return !texto.empty() && texto.front() >= '0' && texto.front() <= '9' &&
           texto.find_first_not_of("0123456789.,eE") == std::string_view::npos;
}

// Appends the text with every invalid UTF-8 sequence replaced by U+FFFD, as the list shows it.
void agregar_utf8_valido(std::string& salida, std::string_view texto);

} // namespace exportar
