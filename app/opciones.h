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
//   --documentos           work in the user's documents folder (how the menu starts it).
// "--opción=valor" is read as "--opción valor". Anything else is Qt's or left alone.
struct Opciones {
    std::optional<std::string> base;
    std::optional<std::string> copiar_a;
    bool documentos = false;
    bool operator==(const Opciones&) const = default;
};

// An option without its value, or given twice; what() says which, in Spanish.
struct OpcionInvalida : std::invalid_argument {
    using std::invalid_argument::invalid_argument;
};

// `argumentos` as QCoreApplication::arguments() gives them, the program's name first.
Opciones leer_opciones(const QStringList& argumentos);

// Runs --copiar-a from the working folder: one line on `salida` when everything is on the server and 0,
// else one line on `errores` and 1.
int copiar_desde_linea(const Opciones& opciones, std::ostream& salida, std::ostream& errores);
