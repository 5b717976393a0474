#pragma once

#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace store {

// Where the orders are, as the user gives it: the path of an SQLite file, or a PostgreSQL server's
// connection as libpq reads it (a URI starting with "postgresql://" or "postgres://", or keywords as in
// "host=... dbname=..." and "service=..."). Read here, so that nobody else parses libpq's syntax.
class Ajuste {
public:
    // The fields the settings dialog shows for a server.
    struct Servidor {
        std::string host;
        int puerto = 5432;
        std::string base;
        std::string usuario;
        bool operator==(const Servidor&) const = default;
    };

    Ajuste(std::string texto);
    Ajuste(const char* texto) : Ajuste(std::string(texto)) {}
    Ajuste(const std::filesystem::path& archivo) : Ajuste(archivo.string()) {}
    // A setting made of the server's fields, each value quoted as libpq reads it; the usual port is
    // left out, and so is an empty user (libpq's own is used).
    static Ajuste de_servidor(const Servidor& servidor);

    const std::string& texto() const { return texto_; }
    bool es_servidor() const;
    // The file's path; for a file only.
    std::filesystem::path archivo() const { return texto_; }
    // A server's setting made of those four keywords and no others; none for a URI, a service, a file
    // or anything the fields cannot show whole.
    std::optional<Servidor> servidor() const;
    // How a title names it: the file's name, "servidor del taller en 192.168.1.10", "servidor del taller
    // (taller)" for a service, or "servidor del taller".
    std::string describir() const;

    bool operator==(const Ajuste&) const = default;

private:
    // "clave=valor clave='valor con espacios'" as libpq reads it; none when it is not that.
    std::optional<std::map<std::string, std::string>> claves() const;
    // The host a URI names; empty when it names none.
    std::string host_de_uri() const;

    std::string texto_;
};

} // namespace store
