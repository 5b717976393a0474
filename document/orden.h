#pragma once

#include "store/registro.h"

#include <string>
#include <vector>

// The shop's terms, printed under every order.
extern const std::vector<std::string> condiciones;

// Writes the order's sheet to "orden_<id>.pdf" in the current folder, says so on standard output
// and hands the file to the system's viewer; returns whether the viewer could be started. Values print
// as given, however long. Throws at the step that failed; then no file was replaced, nothing was said
// and no viewer was started. Standard output that cannot be written does not stop it.
bool crear_pdf_orden(const store::Registro& orden, const std::vector<std::string>& condiciones);
