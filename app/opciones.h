#pragma once

#include <QStringList>

#include <iosfwd>
#include <optional>
#include <stdexcept>
#include <string>

// What the command line asks for:
//   --base <conexión>      the store to use this time: a libpq connection string, a URI
//                          ("postgresql://caja@servidor/taller"), "service=NOMBRE", or an SQLite file;
//   --copiar-a <conexión>  copy midata.db and taller.ini from the working folder to an empty server
//                          database, then end;
//   --documentos           work in the user's documents folder (how the menu starts it);
//   --help, -h             print texto_ayuda() and end, without a window.
// "--opción=valor" is read as "--opción valor", and "-base" as "--base". Qt's own options (-platform,
// -style, -display…) are let through; anything else is refused, so that a mistyped option never opens
// another store than the one meant.
struct Opciones {
    std::optional<std::string> base;
    std::optional<std::string> copiar_a;
    bool documentos = false;
    bool ayuda = false;
    bool operator==(const Opciones&) const = default;
};

// An option without its value, given twice or unknown, or an argument that is no option; what() says which
// in one Spanish line.
struct OpcionInvalida : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// `argumentos` as QCoreApplication::arguments() gives them, the program's name first. Never ends the
// process: --help only sets `ayuda`.
Opciones leer_opciones(const QStringList& argumentos);

// What --help prints: how to start the program and each option in one line, in Spanish.
std::string texto_ayuda();

// Runs --copiar-a from the working folder: one line on `salida` when everything is on the server and 0,
// else one line on `errores` and 1.
int copiar_desde_linea(const Opciones& opciones, std::ostream& salida, std::ostream& errores);
