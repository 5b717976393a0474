#pragma once

#include <string_view>
#include <vector>

// A Code 128 symbol as libzint encodes it, without its quiet zones: its width in modules and its bars,
// each a run of dark modules, left to right.
struct CodigoBarras {
    struct Barra {
        int inicio; // in modules from the symbol's left edge
        int ancho;
    };
    int modulos = 0;
    std::vector<Barra> barras;
};

// Throws a Fallo when libzint cannot encode the text.
CodigoBarras codificar_code128(std::string_view texto);
