#pragma once

#include "almacen.h"

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// What the program does with a workshop's server beyond keeping orders in it: trying a connection,
// keeping a password for the session, and moving a workshop's orders over from its file.
namespace store {

// What trying a server said: connected, with the server's version, or why not.
struct PruebaConexion {
    enum class Resultado {
        conectada,
        rechazada,          // nothing listens at that address and port
        host_desconocido,   // the name does not resolve
        falta_contrasena,   // the server asks for a password and none was given
        contrasena_erronea, // the server refused the password given
        falta_base,         // no database of that name
        sin_permiso,        // the role may not connect (pg_hba.conf, no such role, no CONNECT)
        otra,
    };
    Resultado resultado = Resultado::otra;
    std::string version; // the server's, when connected ("16.4")
    std::string detalle; // libpq's line, for standard error; never holds the password
};

// Connects once and says how it went; a password, when given, travels only as a connection parameter.
// With none, the one kept for the session (below) or libpq's own places are used.
PruebaConexion probar_conexion(const std::string& conexion,
                               const std::optional<std::string>& contrasena = {});

// Keeps a password in this process's memory for every later connection made with this setting; an empty
// setting's serves every setting that has none of its own.
void recordar_contrasena(const std::string& conexion, const std::string& contrasena);

// Moves PGPASSWORD from the environment into this process's memory, where it serves every connection as
// libpq would have used it, so that no program this one starts inherits it (on Windows the shell starts
// the PDF viewer with this process's environment, whatever is asked). Called first thing, before any
// other thread runs: the environment is not safe to change while another reads it.
void tomar_contrasena_del_entorno();

// How far a copy went: orders copied so far, of those the source was estimated to hold.
using AvanceCopia = std::function<void(std::int64_t copiadas, std::int64_t estimadas)>;

// What a finished copy put on the server.
struct ResumenCopia {
    std::int64_t ordenes = 0;
    std::int64_t mayor_id = 0;
    bool taller = false; // the workshop's details went too
};

// Copies every order of `origen` into the empty database `destino` names, and the workshop's details
// when given, in one transaction: Ids kept and the next Id past the largest, amounts as stored (a text
// stays a text). A database holding any order, any details or tables of another program is refused
// and left as it was; so is every failure midway. The source is only read.
ResumenCopia copiar_a_servidor(Almacen& origen, const std::optional<TallerServidor>& taller,
                               const std::string& destino, const AvanceCopia& avance = {});

} // namespace store
