#pragma once

#include <string>

// Hands a file to the system's default viewer and returns at once, without waiting for it. A viewer
// that cannot be started is not reported: the file is already written and named on standard output.
void abrir_con_visor(const std::string& archivo);
