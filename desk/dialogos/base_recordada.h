#pragma once

#include <QString>

#include <optional>
#include <string>

// Which store a working folder uses: the file in the folder, or the workshop's server as the ⚙ dialog
// left it, remembered in the program's settings by the folder's path. Only the connection's host,
// port, database and user are kept; never a password.

// The server's fields as the dialog shows them.
struct ServidorTaller {
    QString host;
    int puerto = 5432;
    QString base;
    QString usuario;
    bool operator==(const ServidorTaller&) const = default;
};

// A libpq setting made of keywords, each value quoted as libpq reads it.
std::string armar_conexion(const ServidorTaller& servidor);
// The fields of a setting made of keywords; none for a URI, a service, or anything else the fields
// cannot show whole.
std::optional<ServidorTaller> leer_conexion(const std::string& ajuste);

// The setting remembered for the folder; none when it uses its own file.
std::optional<std::string> leer_base_recordada(const QString& carpeta);
// None forgets it: the folder goes back to its own file.
void recordar_base(const QString& carpeta, const std::optional<std::string>& ajuste);

// The store to open: the command line's choice, else the folder's remembered one, else the file.
std::string elegir_base(const std::optional<std::string>& de_linea, const QString& carpeta);

// How the window's title names the store in use: the file's name, or the server and its host.
QString describir_base(const std::string& ajuste);

// The window's title: the program's name, and the store in use unless it is the folder's own file
// ("Aplicación BRUVELA — servidor del taller en 192.168.1.10").
QString titulo_ventana(const std::string& ajuste);
