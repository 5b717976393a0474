/*
 * Builds a worksheet's XML in a string that its owner may empty between rows. The constructor
 * writes everything up to the end of the heading row, agregar_fila() adds one row element and
 * terminar() closes the sheet, in that order. Cells open through empezar_celda(), which reuses the
 * row number that empezar_fila() left as digits. A cell's text passes through a scratch string,
 * where invalid UTF-8 is replaced and the length cut, and is then escaped into the XML.
 */
#include "hoja_xlsx.h"

#include "store/numeros.h"

#include <array>
#include <charconv>
#include <chrono>
#include <cmath>

namespace exportar {

namespace {

// The bytes of `texto` that make at most `letras_maximas_celda` UTF-16 units; `texto` is valid UTF-8.
std::size_t medir_corte(const std::string& texto)
{
    // A 4-byte sequence is a surrogate pair in UTF-16 and counts as two units. After 32,766 units
    // an emoji no longer fits, so the cut falls before it and not inside the pair.
    std::size_t unidades = 0;
    std::size_t i = 0;
    while (i < texto.size()) {
        const auto primero = static_cast<unsigned char>(texto[i]);
        const std::size_t bytes = primero < 0x80 ? 1 : primero < 0xE0 ? 2 : primero < 0xF0 ? 3 : 4;
        const std::size_t cuenta = bytes == 4 ? 2 : 1;
        if (unidades + cuenta > letras_maximas_celda)
            break;
        unidades += cuenta;
        i += bytes;
    }
    return i;
}

// Takes the column counted from 0. There is no zero digit, hence the n - 1 at each step: 25 gives
// Z, and 26 gives AA, since n = 27 leaves remainder 0, an A, and then n = 1, another A in front.
std::string letras_columna(std::size_t columna)
{
    std::string letras;
    for (std::size_t n = columna + 1; n > 0; n = (n - 1) / 26)
        letras.insert(letras.begin(), static_cast<char>('A' + (n - 1) % 26));
    return letras;
}

// The bytes that a text's plain copy stops at: XML's own, those XML 1.0 forbids, '_' (maybe the
// start of what reads as an escape) and the first byte of U+FFFE and U+FFFF.
constexpr std::array<bool, 256> especiales = [] {
    // Tab and LF can stand in XML as they are. A mark here means a closer look, not an escape:
    // agregar_texto_celda() still copies a plain '_' or another letter that begins with EF.
    std::array<bool, 256> tabla{};
    for (int c = 0; c < 0x20; ++c)
        tabla[static_cast<std::size_t>(c)] = c != '\t' && c != '\n';
    for (const unsigned char c : {'&', '<', '>', '_'})
        tabla[c] = true;
    tabla[0xEF] = true;
    return tabla;
}();

bool es_hexadecimal(char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'F') || (c >= 'a' && c <= 'f');
}

// Writes four hexadecimal digits, so `codigo` must fit in 16 bits: 0x0B becomes _x000B_. The array
// has no closing zero, so its size is the escape's length.
void agregar_escape(std::string& xml, unsigned codigo)
{
    constexpr char cifras[] = "0123456789ABCDEF";
    const char escape[] = {'_',
                           'x',
                           cifras[(codigo >> 12) & 0xF],
                           cifras[(codigo >> 8) & 0xF],
                           cifras[(codigo >> 4) & 0xF],
                           cifras[codigo & 0xF],
                           '_'};
    xml.append(escape, sizeof escape);
}

bool es_espacio(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Enough for to_chars, whose error code is therefore not looked at: a 64-bit integer takes at most
// 20 characters and a double's shortest form 24.
constexpr std::size_t largo_numero = 32;

} // namespace

// `inicio` is the first byte not yet written. A special byte that needs an escape flushes the run
// before it; one that does not stays in the run. For "a&b" it appends "a", the entity and, after
// the loop, "b".
void agregar_texto_celda(std::string& xml, std::string_view texto)
{
    const std::size_t largo = texto.size();
    std::size_t inicio = 0;
    for (std::size_t i = 0; i < largo; ++i) {
        const auto byte = static_cast<unsigned char>(texto[i]);
        if (!especiales[byte])
            continue;
        std::string_view escape;
        switch (byte) {
        case '&':
            escape = "&amp;";
            break;
        case '<':
            escape = "&lt;";
            break;
        case '>':
            escape = "&gt;";
            break;
        // A reader would turn a bare CR, or CR LF, into LF.
        case '\r':
            escape = "&#13;";
            break;
        // Escaping the first '_' is enough to break the pattern: "_x0041_" goes out as
        // "_x005F_x0041_" and shows as typed, not as "A".
        case '_':
            // Excel reads _xHHHH_ as the letter it names: such a text keeps its '_' as an escape too.
            if (i + 6 < largo && texto[i + 1] == 'x' && es_hexadecimal(texto[i + 2]) &&
                es_hexadecimal(texto[i + 3]) && es_hexadecimal(texto[i + 4]) &&
                es_hexadecimal(texto[i + 5]) && texto[i + 6] == '_')
                escape = "_x005F_";
            break;
        // U+FFFE is EF BF BE and U+FFFF is EF BF BF, so masking the last bit matches both. U+FFFD,
        // EF BF BD, does not match and is copied.
        case 0xEF:
            if (i + 2 < largo && static_cast<unsigned char>(texto[i + 1]) == 0xBF &&
                (static_cast<unsigned char>(texto[i + 2]) & 0xFE) == 0xBE) {
                xml.append(texto.substr(inicio, i - inicio));
                agregar_escape(xml, static_cast<unsigned char>(texto[i + 2]) == 0xBE ? 0xFFFE : 0xFFFF);
                inicio = i + 3;
                // Two here and one from the loop pass the sequence's three bytes.
                i += 2;
            }
            continue;
        default: // a control character
            xml.append(texto.substr(inicio, i - inicio));
            agregar_escape(xml, byte);
            inicio = i + 1;
            continue;
        }
        if (escape.empty())
            continue;
        xml.append(texto.substr(inicio, i - inicio));
        xml.append(escape);
        inicio = i + 1;
    }
    xml.append(texto.substr(inicio));
}

// Excel counts a 29 February 1900 that did not exist, hence two origins: 28 February 1900 is 59
// and 1 March is 61, with 60 left to the false day. Dates before 1900 give zero or less, which is
// why agregar_fila() writes those as text.
std::int64_t serie_excel(const Fecha& fecha)
{
    using namespace std::chrono;
    const sys_days dia(fecha);
    const sys_days origen = dia < sys_days(1900y / March / 1d) ? sys_days(1899y / December / 31d)
                                                               : sys_days(1899y / December / 30d);
    return (dia - origen).count();
}

HojaXlsx::HojaXlsx(const std::vector<Columna>& columnas)
{
    // 512 KiB, twice the block at which the writer empties it, so a row's overshoot rarely makes
    // it grow.
    xml_.reserve(1 << 19);
    xml_ += R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
            "\n"
            R"(<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
            R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
            R"(<sheetViews><sheetView tabSelected="1" workbookViewId="0">)"
            R"(<pane ySplit="1" topLeftCell="A2" activePane="bottomLeft" state="frozen"/>)"
            R"(<selection pane="bottomLeft"/></sheetView></sheetViews>)"
            R"(<sheetFormatPr defaultRowHeight="15"/>)";
    // The format allows no empty cols element, so it is left out when there are no columns.
    if (!columnas.empty()) {
        xml_ += "<cols>";
        for (std::size_t c = 0; c < columnas.size(); ++c) {
            // 18 and 12 characters wide, with the padding Excel adds to a width typed in.
            const std::string numero = std::to_string(c + 1);
            xml_ += R"(<col min=")" + numero + R"(" max=")" + numero + R"(" width=")" +
                    (columnas[c].fecha ? "12.7109375" : "18.7109375") + R"(" customWidth="1"/>)";
        }
        xml_ += "</cols>";
    }
    xml_ += "<sheetData>";
    // Filled before the heading row, whose cells look their letters up here. The size before the
    // push is the new column's index.
    for (const Columna& columna : columnas) {
        fechas_.push_back(columna.fecha);
        letras_.push_back(letras_columna(letras_.size()));
    }
    empezar_fila();
    for (std::size_t c = 0; c < columnas.size(); ++c)
        agregar_texto(c, columnas[c].titulo, EstiloCelda::encabezado);
    xml_ += "</row>";
}

// Rows count from 1, the heading being row 1. The digits are kept because the references of the
// row's cells repeat them.
void HojaXlsx::empezar_fila()
{
    ++filas_;
    fila_largo_ = static_cast<std::size_t>(
        std::to_chars(fila_texto_, fila_texto_ + sizeof fila_texto_, filas_).ptr - fila_texto_);
    xml_ += R"(<row r=")";
    xml_.append(fila_texto_, fila_largo_);
    xml_ += R"(">)";
}

// Leaves the cell open: the caller adds the value and the closing tag. With `texto` the string
// lies in the cell itself, so the package needs no shared strings part.
void HojaXlsx::empezar_celda(std::size_t columna, EstiloCelda estilo, bool texto)
{
    // A value past the columns given still gets a place of its own.
    while (columna >= letras_.size()) {
        letras_.push_back(letras_columna(letras_.size()));
        fechas_.push_back(false);
    }
    // Every cell says where it is, as Excel writes them: the format allows leaving it out after the
    // cell before, but not every program that reads workbooks does.
    xml_ += R"(<c r=")";
    xml_ += letras_[columna];
    xml_.append(fila_texto_, fila_largo_);
    xml_ += '"';
    // The style goes out as a single digit, the position of its format among the workbook's cell
    // formats, so values above 9 would not work. Normal is 0, the default, and is left out.
    if (estilo != EstiloCelda::normal) {
        xml_ += R"( s=")";
        xml_ += static_cast<char>('0' + static_cast<int>(estilo));
        xml_ += '"';
    }
    if (texto)
        xml_ += R"( t="inlineStr")";
    xml_ += '>';
}

void HojaXlsx::agregar_fila(std::span<const Valor> fila)
{
    empezar_fila();
    for (std::size_t c = 0; c < fila.size(); ++c) {
        const Valor& valor = fila[c];
        switch (valor.tipo) {
        // Writes no cell; the next one's own reference keeps it in its column.
        case Valor::Tipo::nulo:
            break;
        case Valor::Tipo::entero: {
            empezar_celda(c, EstiloCelda::normal, false);
            char cifras[largo_numero];
            xml_ += "<v>";
            xml_.append(cifras, std::to_chars(cifras, cifras + sizeof cifras, valor.entero).ptr);
            xml_ += "</v></c>";
            break;
        }
        case Valor::Tipo::numero:
        case Valor::Tipo::importe: {
            const EstiloCelda estilo =
                valor.tipo == Valor::Tipo::importe ? EstiloCelda::importe : EstiloCelda::normal;
            // A sheet has no infinity: it goes as the text the list shows for it.
            if (std::isfinite(valor.numero))
                agregar_numero(c, valor.numero, estilo);
            else
                agregar_texto(c, store::texto_numero(valor.numero), EstiloCelda::normal);
            break;
        }
        // A text in a date column that is no date, or one before 1900 such as "1899-12-31", drops
        // out of the nested tests and is written as text. The size test comes first because a row
        // may be longer than the heading.
        case Valor::Tipo::texto:
            if (c < fechas_.size() && fechas_[c])
                if (const auto fecha = leer_fecha(valor.texto);
                    fecha && fecha->year() >= std::chrono::year(1900)) {
                    empezar_celda(c, EstiloCelda::fecha, false);
                    char cifras[largo_numero];
                    xml_ += "<v>";
                    xml_.append(cifras,
                                std::to_chars(cifras, cifras + sizeof cifras, serie_excel(*fecha)).ptr);
                    xml_ += "</v></c>";
                    break;
                }
            agregar_texto(c, valor.texto, EstiloCelda::normal);
            break;
        }
    }
    xml_ += "</row>";
}

void HojaXlsx::agregar_numero(std::size_t columna, double numero, EstiloCelda estilo)
{
    empezar_celda(columna, estilo, false);
    // The shortest form that reads back as the same double.
    char cifras[largo_numero];
    xml_ += "<v>";
    xml_.append(cifras, std::to_chars(cifras, cifras + sizeof cifras, numero).ptr);
    xml_ += "</v></c>";
}

void HojaXlsx::agregar_texto(std::size_t columna, std::string_view texto, EstiloCelda estilo)
{
    celda_.clear();
    // Replaced before the cut: medir_corte() relies on valid UTF-8, and a replacement can change
    // the length.
    agregar_utf8_valido(celda_, texto);
    if (celda_.empty())
        return;
    // UTF-8 takes at least one byte per UTF-16 unit, so a text of up to 32,767 bytes fits without
    // being counted. 20,000 letters "ñ" are 40,000 bytes but 20,000 units: medir_corte() returns
    // the full size and nothing is cut.
    if (celda_.size() > letras_maximas_celda) {
        const std::size_t corte = medir_corte(celda_);
        if (corte < celda_.size()) {
            celda_.resize(corte);
            ++recortados_;
        }
    }
    empezar_celda(columna, estilo, true);
    // Without it a reader may drop the spaces a text begins or ends with.
    if (es_espacio(celda_.front()) || es_espacio(celda_.back()))
        xml_ += R"(<is><t xml:space="preserve">)";
    else
        xml_ += "<is><t>";
    agregar_texto_celda(xml_, celda_);
    xml_ += "</t></is></c>";
}

// The closing tags stay in the buffer, so the owner has to empty it once more. The margins follow
// the rows because the format fixes the order of a worksheet's elements.
void HojaXlsx::terminar()
{
    xml_ += "</sheetData>"
            R"(<pageMargins left="0.7" right="0.7" top="0.75" bottom="0.75" header="0.3" footer="0.3"/>)"
            "</worksheet>";
}

} // namespace exportar
