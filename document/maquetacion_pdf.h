#pragma once

#include "fuentes_pdf.h"

#include <cstddef>
#include <vector>

// How a text measured by the writer's fonts, in thousandths of its size, fits the room a cell gives
// it in millimetres. Nothing here measures or draws: the writer measures, asks here, and draws.
namespace maquetacion_pdf {

inline constexpr double puntos_por_mm = 72.0 / 25.4;

// A width in thousandths of the size, at `tamano` points, in millimetres.
double convertir_a_mm(unsigned long milesimas, double tamano);
// Millimetres in thousandths of the size at `tamano` points, rounded down; a negative width is none.
unsigned long convertir_a_milesimas(double mm, double tamano);

// A text on one line: its first `letras`, then "…" when `suspensivos`, at `tamano` points.
struct Linea {
    std::size_t letras;
    bool suspensivos;
    double tamano;
};

// The text at `tamano` when it fits `espacio` millimetres; else smaller, down to `reduccion` of it;
// else cut at that size where its start and a "…" as wide as `suspensivos` fill the room, spaces
// before the cut left out. A text measured only in part is always cut.
Linea ajustar_linea(const FuentesPdf::TextoMedido& texto, unsigned long suspensivos, double tamano,
                    double reduccion, double espacio);

struct Renglon {
    std::size_t desde;
    std::size_t hasta;
};

// Greedy lines: each takes as many letters as fit (`anchos` are theirs), the first `primero` wide and
// the others `siguientes`, then gives back the word it would cut, unless that word alone fills the
// line. The spaces where a line breaks print on neither line.
std::vector<Renglon> partir_renglones(const std::vector<Letra>& letras,
                                      const std::vector<unsigned long>& anchos, unsigned long primero,
                                      unsigned long siguientes);

} // namespace maquetacion_pdf
