/*
 * Tries connections to a server, finds the password when one is asked for, and puts the outcome
 * into words. Each try made here runs on another thread while the clerk sees a wait that can be
 * given up. `probar_con_acceso` goes from a try without a password to the keyring's and then to
 * the user's, stopping at the first outcome that another password would not change;
 * `preparar_acceso` reduces that to whether the desk connected.
 */
#include "desk/dialogos/acceso_servidor.h"

#include "desk/apoyo/dialogos.h"
#include "desk/apoyo/espera.h"
#include "desk/apoyo/segundo_plano.h"
#include "desk/dialogos/base_recordada.h"
#include "desk/dialogos/llavero.h"

#include "store/almacen.h"
#include "store/servidor.h"

#include <QObject>

#include <iostream>
#include <optional>

using Resultado = store::PruebaConexion::Resultado;

namespace {

// The detail of a try given up; `explicar_prueba` tells it as "No se pudo conectar: se dejó de
// esperar al servidor".
constexpr const char* no_esperada = "se dejó de esperar al servidor";

// A server that takes the connection and never answers keeps a try for its whole connect timeout: the
// try runs aside, in sight, and the clerk may stop waiting for it. One left behind ends on its own and is
// dropped.
store::PruebaConexion probar_aparte(const std::string& ajuste, const std::optional<std::string>& contrasena)
{
    // Declared before `esta_espera`, so it is destroyed after it: while the callback can still be
    // delivered, the place it writes to exists.
    std::optional<segundo_plano::Resultado<store::PruebaConexion>> llegada;
    // Gone with this call: a try the clerk stopped waiting for answers nobody.
    QObject esta_espera;
    // The settings and the password are copied into the job, which may go on after this call has
    // returned.
    segundo_plano::ejecutar(
        &esta_espera, [ajuste, contrasena] { return store::probar_conexion(ajuste, contrasena); },
        [&llegada](segundo_plano::Resultado<store::PruebaConexion> prueba) {
            llegada.emplace(std::move(prueba));
        });
    // Giving up counts as `otra`, which the caller does not take for a password problem: no
    // password box follows it.
    if (!espera::esperar_llegada(
            QStringLiteral("Conectando con el %1…").arg(describir_base(ajuste)),
            [&llegada] { return llegada.has_value(); }, true))
        return {Resultado::otra, {}, no_esperada};
    return llegada->tomar();
}

} // namespace

store::PruebaConexion probar_con_acceso(const std::string& ajuste,
                                        std::optional<store::PruebaConexion> primera)
{
    // Without a password of ours the first try leaves libpq to its own places; a try the caller
    // has already made is not repeated.
    store::PruebaConexion prueba = primera ? std::move(*primera) : probar_aparte(ajuste, std::nullopt);
    if (prueba.resultado != Resultado::falta_contrasena)
        return prueba;
    // A saved password that does not connect, whatever the reason, is passed over in silence and
    // the user is asked.
    if (const auto guardada = llavero::leer(ajuste)) {
        store::PruebaConexion con_guardada = probar_aparte(ajuste, guardada->toStdString());
        if (con_guardada.resultado == Resultado::conectada) {
            store::recordar_contrasena(ajuste, guardada->toStdString());
            return con_guardada;
        }
    }
    const QString servidor = describir_base(ajuste);
    QString texto = QStringLiteral("El %1 pide una contraseña para conectarse.").arg(servidor);
    // Cancelling ends the loop with `prueba` as the last try left it: `falta_contrasena` at the
    // first box, `contrasena_erronea` after a wrong password.
    while (const auto contrasena =
               dialogos::pedir_contrasena(QStringLiteral("Contraseña del servidor"), texto)) {
        prueba = probar_aparte(ajuste, contrasena->texto.toStdString());
        if (prueba.resultado == Resultado::contrasena_erronea ||
            prueba.resultado == Resultado::falta_contrasena) {
            texto = QStringLiteral("La contraseña no es correcta. El %1 pide una contraseña para conectarse.")
                        .arg(servidor);
            continue;
        }
        // The failure is no longer about the password, so asking again would not help.
        if (prueba.resultado != Resultado::conectada)
            return prueba;
        // Kept for the session first, whatever becomes of the keyring: a failure there costs a
        // warning, and the result is still `conectada`.
        store::recordar_contrasena(ajuste, contrasena->texto.toStdString());
        if (contrasena->recordar)
            if (const QString error = llavero::guardar(ajuste, contrasena->texto); !error.isEmpty()) {
                std::cerr << "bruvela: no se guardó la contraseña en el llavero: " << error.toStdString()
                          << std::endl;
                dialogos::advertencia(QStringLiteral("Contraseña del servidor"),
                                      QStringLiteral("La contraseña sirve para esta sesión, pero no se pudo "
                                                     "guardar en el llavero del sistema: %1")
                                          .arg(error));
            }
        return prueba;
    }
    return prueba;
}

bool preparar_acceso(const std::string& ajuste)
{
    // For a file the left side is already true, so no connection is tried.
    return !store::es_servidor(ajuste) || probar_con_acceso(ajuste).resultado == Resultado::conectada;
}

QString explicar_prueba(const store::PruebaConexion& prueba, const std::string& ajuste)
{
    const auto campos = leer_conexion(ajuste);
    // A text that cannot be split into fields, or one without a host, still gives a readable
    // sentence, with "el servidor" in the host's place.
    const QString host = campos && !campos->host.isEmpty() ? campos->host : QStringLiteral("el servidor");
    switch (prueba.resultado) {
    case Resultado::conectada:
        return QStringLiteral("Conexión correcta: PostgreSQL %1.")
            .arg(QString::fromStdString(prueba.version));
    case Resultado::rechazada:
        return QStringLiteral(
                   "%1 rechazó la conexión: no hay un servidor PostgreSQL atendiendo en ese puerto "
                   "(¿está apagado, o es otro el puerto?).")
            .arg(host);
    case Resultado::host_desconocido:
        return QStringLiteral("No se encuentra el equipo «%1» en la red: revise el nombre o la dirección.")
            .arg(host);
    case Resultado::falta_contrasena:
        return QStringLiteral("El servidor pide una contraseña y no se dio ninguna.");
    case Resultado::contrasena_erronea:
        return QStringLiteral("El servidor no aceptó la contraseña: no es la de ese usuario.");
    case Resultado::falta_base:
        return QStringLiteral("El servidor no tiene una base de datos llamada «%1».")
            .arg(campos ? campos->base : QString());
    case Resultado::sin_permiso:
        return QStringLiteral(
            "El servidor no da permiso de conectarse a ese usuario desde este equipo (revise "
            "el usuario y pg_hba.conf en el servidor).");
    // The one outcome without a sentence of its own: it leaves the switch and is told with the
    // detail the try brought.
    case Resultado::otra:
        break;
    }
    return QStringLiteral("No se pudo conectar: %1").arg(QString::fromStdString(prueba.detalle));
}
