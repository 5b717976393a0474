#pragma once

#include "imprenta/paginas_codigos.h"

#include <QImage>

#include <string>
#include <vector>

// A line as the printer would print it, with the styles in force when it ended.
struct LineaLeida {
    std::string bytes;
    std::string
        texto; // the bytes decoded from the reader's table by the C library's iconv, "?" where it has none
    int tabla = -1; // the last ESC t number before the line; -1 when none was sent
    bool negrita = false;
    bool doble = false;
    bool centrada = false;
};

// What came out between two cuts (or after the last one).
struct TramoLeido {
    std::vector<LineaLeida> lineas;
    // Raster commands that follow one another with nothing between, joined into one picture (1 is ink).
    std::vector<QImage> imagenes;
    // The rows of every raster command, in order.
    std::vector<int> bandas;
};

struct TicketLeido {
    bool reiniciado = false;          // the bytes start with ESC @
    std::vector<TramoLeido> cortados; // one per cut, what came before it
    TramoLeido resto;                 // what came after the last cut
};

// Reads a printer's ESC/POS bytes back, the text decoded from `pagina`. Throws std::runtime_error on a
// command it does not know, a truncated one, a control byte inside a line, or a line left unended at a cut or
// at the end.
TicketLeido leer_escpos(const std::vector<unsigned char>& bytes, PaginaCodigos pagina);

// Bytes of a table as UTF-8, by iconv, one by one; "?" for a byte the table leaves undefined.
std::string decodificar_pagina(const std::string& bytes, PaginaCodigos pagina);
