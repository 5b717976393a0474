#pragma once

// The light appearance with a blue colour theme, set once before any window exists.
void aplicar_apariencia();
