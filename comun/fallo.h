#pragma once

#include <stdexcept>
#include <string>

// Why an action failed, in terms the window can put in the user's words. The message (what()) stays
// the technical line for standard error.
enum class Causa {
    desconocida,
    base_ocupada, // another program holds the database past the wait
    solo_lectura, // the database file or its folder cannot be written
    disco_lleno,
    no_es_base,            // the file is not an SQLite database
    falta_base,            // the database file is gone
    tabla_distinta,        // the table's columns are not the ones the program reads
    imagen,                // a shipped picture is missing or damaged
    archivo_no_escribible, // a printed order's file cannot be written
    sin_servidor,          // the database server cannot be reached, or the connection to it was lost
    conexion_rechazada,    // the server answered but refused the session (password, role, database)
    sin_permiso,           // the server's role may read the orders but not write them
    orden_ocupada,         // another session held what the action needed (an order being saved) past the wait
    impresora,             // a printer or the print system did not take the job (FalloImpresion says why)
};

class Fallo : public std::runtime_error {
public:
    Fallo(Causa causa, const std::string& mensaje) : std::runtime_error(mensaje), causa_(causa) {}
    Causa causa() const { return causa_; }

private:
    Causa causa_;
};
