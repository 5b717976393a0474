#pragma once

#include "taller.h"

#include "store/registro.h"

#include <string>
#include <vector>

// The sample terms, printed under every order until the workshop gives its own.
extern const std::vector<std::string> condiciones;

// Writes the order's sheet to "orden_<id>.pdf" in the current folder, headed with the workshop's
// details and closed with its conditions, says so on standard output
// and hands the file to the system's viewer; returns whether the viewer could be started. Values print
// as given, however long. Throws at the step that failed; then no file was replaced, nothing was said
// and no viewer was started. Standard output that cannot be written does not stop it.
bool crear_pdf_orden(const store::Registro& orden, const DatosTaller& taller);
