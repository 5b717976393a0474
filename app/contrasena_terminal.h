#pragma once

#include <iosfwd>
#include <optional>
#include <string>

// A password typed at the terminal without showing it, as psql asks for one: `pregunta` goes to
// `salida`, the line is read from standard input. None when standard input is no terminal (a script,
// a pipe: nobody to ask) or ends before a line.
std::optional<std::string> leer_contrasena_terminal(const std::string& pregunta, std::ostream& salida);
