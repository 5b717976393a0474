/*
 * Has libzint encode a text as Code 128 and turns the resulting row of modules into runs of dark
 * ones, measured from the left edge. The symbol is held by a unique_ptr, so it is released on the
 * failure paths too.
 */
#include "codigo_barras.h"

#include "comun/fallo.h"

#include <fmt/format.h>
#include <zint.h>

#include <memory>

namespace {

struct Liberar {
    void operator()(zint_symbol* simbolo) const { ZBarcode_Delete(simbolo); }
};

// libzint keeps a linear symbol's modules in its first row, eight to a byte, the lowest bit first.
bool leer_modulo(const zint_symbol& simbolo, int columna)
{
    return ((simbolo.encoded_data[0][columna >> 3] >> (columna & 7)) & 1) != 0;
}

} // namespace

CodigoBarras codificar_code128(std::string_view texto)
{
    const std::unique_ptr<zint_symbol, Liberar> simbolo(ZBarcode_Create());
    if (!simbolo)
        throw Fallo(Causa::desconocida, "libzint no pudo crear el símbolo");
    simbolo->symbology = BARCODE_CODE128;
    const int resultado = ZBarcode_Encode(simbolo.get(), reinterpret_cast<const unsigned char*>(texto.data()),
                                          static_cast<int>(texto.size()));
    // Results below ZINT_ERROR are warnings, and the symbol made with them is used.
    if (resultado >= ZINT_ERROR)
        throw Fallo(Causa::desconocida,
                    fmt::format("libzint no codificó \"{}\": {} ({})", texto, simbolo->errtxt, resultado));

    CodigoBarras codigo;
    codigo.modulos = simbolo->width;
    for (int columna = 0; columna < simbolo->width;) {
        if (!leer_modulo(*simbolo, columna)) {
            ++columna;
            continue;
        }
        // The modules 11011 give the bars {0, 2} and {3, 2}. The width is tested before the
        // module, so a bar touching the right edge ends there.
        const int inicio = columna;
        while (columna < simbolo->width && leer_modulo(*simbolo, columna))
            ++columna;
        codigo.barras.push_back({inicio, columna - inicio});
    }
    return codigo;
}
