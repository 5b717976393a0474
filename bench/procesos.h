#pragma once

#include <string>
#include <vector>

// Other programs run by the benchmarks, each in a process of its own.
namespace procesos {

struct Lanzamiento {
    std::string salida;            // everything the child wrote to its standard output
    double ms_primera_linea = 0.0; // wall time from the spawn to the end of the child's first line
};

// Runs `argumentos` (an absolute program path first) with this process's environment and waits for
// it. Throws when it cannot start or does not end with status 0.
Lanzamiento lanzar(const std::vector<std::string>& argumentos);

// The value after `nombre` in the child's "name value" lines.
double leer_cifra(const std::string& salida, const std::string& nombre);

} // namespace procesos
