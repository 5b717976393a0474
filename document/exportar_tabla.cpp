/*
 * Picks the writer for a format and holds two helpers on text: a date reader that narrows what the
 * store's reader accepts, and a pass that turns a byte string into valid UTF-8. The helpers keep
 * no state. The pass appends to a string its caller owns, so what that string already held stays
 * in front.
 */
#include "exportar_tabla.h"

#include "store/resumen.h"

#include <utility>

namespace exportar {

std::unique_ptr<EscritorTabla> crear_escritor(Formato formato, const std::filesystem::path& destino,
                                              std::vector<Columna> columnas)
{
    // A format other than xlsx falls through to CSV, and so would a value added to the enumeration
    // without a branch here.
    if (formato == Formato::xlsx)
        return crear_escritor_xlsx(destino, std::move(columnas));
    return crear_escritor_csv(destino, std::move(columnas));
}

std::optional<Fecha> leer_fecha(std::string_view texto)
{
    const std::optional<Fecha> fecha = store::leer_fecha(texto);
    // The calendar has no year 0.
    if (!fecha || fecha->year() < std::chrono::year(1))
        return std::nullopt;
    return fecha;
}

// `inicio` marks the first byte not yet copied and `i` the one under test. A bad byte flushes the
// good run before it, adds one U+FFFD and moves on by a single byte: E2 82 41 gives two U+FFFD and
// then "A".
void agregar_utf8_valido(std::string& salida, std::string_view texto)
{
    const std::size_t largo = texto.size();
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(texto[i]); };
    std::size_t inicio = 0;
    std::size_t i = 0;
    while (i < largo) {
        const unsigned char primero = byte(i);
        if (primero < 0x80) {
            ++i;
            continue;
        }
        std::size_t bytes = 0;
        if (primero >= 0xC2 && primero <= 0xDF)
            bytes = 2;
        else if (primero >= 0xE0 && primero <= 0xEF)
            bytes = 3;
        else if (primero >= 0xF0 && primero <= 0xF4)
            bytes = 4;
        // Tested before the later bytes are read, so a sequence cut off by the text's end fails
        // without reading past it.
        bool valida = bytes != 0 && i + bytes <= largo;
        if (valida) {
            // The second byte's range also rules out overlong forms, surrogates and past U+10FFFF.
            const unsigned char segundo = byte(i + 1);
            unsigned char menor = 0x80;
            unsigned char mayor = 0xBF;
            if (primero == 0xE0)
                menor = 0xA0;
            else if (primero == 0xED)
                mayor = 0x9F;
            else if (primero == 0xF0)
                menor = 0x90;
            else if (primero == 0xF4)
                mayor = 0x8F;
            valida = segundo >= menor && segundo <= mayor;
            for (std::size_t k = 2; valida && k < bytes; ++k)
                valida = (byte(i + k) & 0xC0) == 0x80;
        }
        if (valida) {
            i += bytes;
            continue;
        }
        salida.append(texto.substr(inicio, i - inicio));
        salida.append("\xEF\xBF\xBD");
        inicio = ++i;
    }
    salida.append(texto.substr(inicio));
}

} // namespace exportar
