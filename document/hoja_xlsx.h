#pragma once

#include "exportar_tabla.h"

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// A workbook's one sheet as SpreadsheetML, row by row, into a buffer that the caller empties as it
// goes: the heading row in bold and kept in view, numbers as numbers, the form's dates as dates with
// their style, and every other value as an inline text, so that nothing of the sheet is held back.
namespace exportar {

// The cell formats, by their place in the workbook's styles.xml.
enum class EstiloCelda : int { normal = 0, encabezado = 1, fecha = 2, importe = 3 };

class HojaXlsx {
public:
    // Starts the sheet with the columns' widths and the heading row.
    explicit HojaXlsx(const std::vector<Columna>& columnas);

    void agregar_fila(std::span<const Valor> fila);
    // Closes the sheet; nothing may be added after.
    void terminar();

    // What is written and not yet taken.
    std::string& xml() { return xml_; }
    std::size_t filas() const { return filas_; }
    std::size_t textos_recortados() const { return recortados_; }

private:
    void empezar_fila();
    void empezar_celda(std::size_t columna, EstiloCelda estilo, bool texto);
    void agregar_texto(std::size_t columna, std::string_view texto, EstiloCelda estilo);
    void agregar_numero(std::size_t columna, double numero, EstiloCelda estilo);

    std::vector<bool> fechas_;        // a column of dates
    std::vector<std::string> letras_; // each column's letters: A, B, ... AA
    std::string xml_;
    std::string celda_;
    char fila_texto_[24] = {};
    std::size_t fila_largo_ = 0;
    std::size_t filas_ = 0;
    std::size_t recortados_ = 0;
};

// Appends a text as a cell's <t> content: XML's escapes, and OOXML's _xHHHH_ for what XML 1.0 cannot
// hold at all, and for a text that would read as such an escape. `texto` is valid UTF-8.
void agregar_texto_celda(std::string& xml, std::string_view texto);

// Excel's serial number of a day of 1900 or later: days since 1899-12-30, but one fewer before March
// 1900, since Excel counts a 29 February 1900 that never was.
std::int64_t serie_excel(const Fecha& fecha);

} // namespace exportar
