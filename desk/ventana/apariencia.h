#pragma once

#include <QFont>

// The light appearance with a blue colour theme, set once before any window exists.
void aplicar_apariencia();

// Arial bold at a size in pixels, as the window's texts were drawn for; Liberation Sans or another
// metric twin stands in where Arial is not installed.
QFont fuente_negrita(int pixeles);
