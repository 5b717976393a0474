/*
 * Tries one connection and sorts how it went into a `PruebaConexion`. `probar` opens it and hands
 * a failed one's message to `clasificar`, which goes through its tests in order, the first match
 * deciding. The connection is closed on the way out, whatever the result.
 */
#include "prueba.h"

#include "conexion.h"

#include <netdb.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>

namespace store::postgres {

namespace {

bool contiene(std::string_view mensaje, std::string_view parte)
{
    // An empty part would be found in every message, so it matches nothing.
    return !parte.empty() && mensaje.find(parte) != std::string_view::npos;
}

// libpq words its own failures in the user's language and the server in its own; the system's texts
// for a refused connection or an unknown name are compared as the system words them, the server's
// in English and Spanish, naming the database and the role the connection asked for.
PruebaConexion::Resultado clasificar(PGconn* conexion, std::string_view mensaje)
{
    using R = PruebaConexion::Resultado;
    if (contiene(mensaje, std::strerror(ECONNREFUSED)) || contiene(mensaje, "Connection refused"))
        return R::rechazada;
    for (const int error : {EAI_NONAME, EAI_AGAIN, EAI_FAIL
#ifdef EAI_NODATA
                            ,
                            EAI_NODATA
#endif
         })
        if (contiene(mensaje, gai_strerror(error)))
            return R::host_desconocido;
    if (contiene(mensaje, "could not translate host name"))
        return R::host_desconocido;
    if (PQconnectionNeedsPassword(conexion))
        return R::falta_contrasena;
    // Tested before the general "does not exist" below, which would take a missing database for a
    // missing permission: database "taller" ends here, role "ana", with no password used, there.
    // `PQdb` may give null, which a string cannot be built from.
    const std::string base = PQdb(conexion) ? PQdb(conexion) : "";
    if (contiene(mensaje, "database \"" + base + "\" does not exist") ||
        contiene(mensaje, "base de datos «" + base + "» no existe"))
        return R::falta_base;
    // Once a password was used, a failure unmatched so far counts as a wrong one, whatever its
    // language.
    if (contiene(mensaje, "password authentication failed") ||
        contiene(mensaje, "autentificación password") || contiene(mensaje, "autenticación password") ||
        PQconnectionUsedPassword(conexion))
        return R::contrasena_erronea;
    if (contiene(mensaje, "pg_hba.conf") || contiene(mensaje, "permission denied") ||
        contiene(mensaje, "permiso denegado") || contiene(mensaje, "does not exist") ||
        contiene(mensaje, "no existe") || contiene(mensaje, "not permitted to log in") ||
        contiene(mensaje, "no tiene permitido"))
        return R::sin_permiso;
    return R::otra;
}

} // namespace

PruebaConexion probar(const std::string& ajuste, const std::optional<std::string>& contrasena)
{
    PruebaConexion prueba;
    // libpq wants `PQfinish` even for a connection that failed.
    std::unique_ptr<PGconn, decltype(&PQfinish)> conexion(nullptr, &PQfinish);
    try {
        conexion.reset(conectar(ajuste, contrasena));
    } catch (const std::exception& error) {
        // Only the detail is filled in here; `resultado` stays as it was made.
        prueba.detalle = error.what();
        return prueba;
    }
    if (PQstatus(conexion.get()) == CONNECTION_OK) {
        prueba.resultado = PruebaConexion::Resultado::conectada;
        if (const char* version = PQparameterStatus(conexion.get(), "server_version"))
            prueba.version = version;
        return prueba;
    }
    // Copied, since the text belongs to the connection; libpq ends it with a newline.
    prueba.detalle = PQerrorMessage(conexion.get());
    while (!prueba.detalle.empty() && (prueba.detalle.back() == '\n' || prueba.detalle.back() == ' '))
        prueba.detalle.pop_back();
    prueba.resultado = clasificar(conexion.get(), prueba.detalle);
    return prueba;
}

} // namespace store::postgres
