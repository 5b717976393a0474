#pragma once

#include "store/servidor.h"

#include <QString>

#include <optional>
#include <string>

// Tries a server and, when it asks for a password libpq's own places (~/.pgpass, the service file,
// PGPASSWORD) do not give, takes the keyring's, else asks the user in a box until it is right or the
// user cancels. A password that works is kept in memory for the session, and in the keyring when the
// user ticks it. Returns how the last try went. `primera`, when given, is the first try, made already.
store::PruebaConexion probar_con_acceso(const std::string& ajuste,
                                        std::optional<store::PruebaConexion> primera = std::nullopt);

// The same before the desk opens its store; a file needs nothing. Any other failure (a server down,
// no such database) is left for the store to say when it is opened. Returns whether the desk connected:
// otherwise a server that did not answer (or the clerk stopped waiting for) is not waited for again.
bool preparar_acceso(const std::string& ajuste);

// What a try says to the user, in a sentence.
QString explicar_prueba(const store::PruebaConexion& prueba, const std::string& ajuste);
