/*
 * Runs an action under a guard and turns the exception that comes out of it into one sentence on
 * the message line. An action passes through its preparation and its own work inside the same
 * guard, which hands the failure back as an exception pointer instead of letting it fly. That
 * pointer is rethrown locally wherever its type matters: to take out a later step's own text, to
 * recognise a cancelled wait, to find the cause and to extract the connection detail.
 */
#include "desk/ventana/guardia_acciones.h"

#include "desk/apoyo/guardia.h"

#include "comun/fallo.h"
#include "imprenta/fallo_impresion.h"
#include "store/almacen.h"

#include <utility>

namespace {

// What stopped an action, in the user's words; the technical line goes to standard error.
QString explicar(Causa causa, const QString& base_datos)
{
    switch (causa) {
    case Causa::base_ocupada:
        return QStringLiteral("otro programa está usando la base de datos");
    case Causa::solo_lectura:
        return QStringLiteral("la base de datos %1 o su carpeta son de solo lectura").arg(base_datos);
    case Causa::disco_lleno:
        return QStringLiteral("el disco está lleno");
    case Causa::no_es_base:
        return QStringLiteral("el archivo %1 no es una base de datos válida").arg(base_datos);
    case Causa::falta_base:
        return QStringLiteral("no se encuentra el archivo %1 (¿se movió o se borró?)").arg(base_datos);
    case Causa::tabla_distinta:
        return QStringLiteral("la tabla de órdenes de %1 no tiene las columnas que este programa lee")
            .arg(base_datos);
    case Causa::imagen:
        return QStringLiteral("falta la imagen del logo o está dañada");
    case Causa::archivo_no_escribible:
        return QStringLiteral("no se pudo escribir el documento PDF (la carpeta es de solo lectura o el "
                              "archivo está abierto en otro programa)");
    case Causa::sin_servidor:
        return QStringLiteral("no hay conexión con el servidor del taller");
    case Causa::conexion_rechazada:
        return QStringLiteral("el servidor del taller no admitió la conexión");
    case Causa::orden_ocupada:
        return QStringLiteral("otro puesto la está guardando en este momento; vuelva a intentarlo en unos "
                              "segundos (lo escrito sigue en el formulario)");
    case Causa::sin_permiso:
        return QStringLiteral(
            "sin permiso: el usuario de este puesto en el servidor solo puede consultar las "
            "órdenes");
    case Causa::impresora:
        return QStringLiteral("la impresora no recibió el trabajo");
    case Causa::desconocida:
        break;
    }
    // Reached by `desconocida`, which leaves the switch without a text of its own.
    return QStringLiteral("ocurrió un error inesperado (el detalle está en la salida de errores)");
}

QString explicar(const std::exception_ptr& fallo, Causa causa, const QString& base_datos)
{
    // A printing failure explains itself. If the exception with this cause is of another type, the
    // empty handler lets the general printer text below stand.
    if (causa == Causa::impresora)
        try {
            std::rethrow_exception(fallo);
        } catch (const FalloImpresion& impresion) {
            return QString::fromStdString(impresion.explicacion());
        } catch (...) {
        }
    QString texto = explicar(causa, base_datos);
    if (causa == Causa::sin_servidor || causa == Causa::conexion_rechazada)
        if (const QString detalle = detalle_conexion(fallo); !detalle.isEmpty())
            texto += QStringLiteral(" (%1)").arg(detalle);
    return texto;
}

// `fallo` must not be null, which rethrow_exception does not allow; the guard returns earlier when
// nothing failed. An exception that is not a Fallo carries no cause and counts as unknown.
Causa causa_de(const std::exception_ptr& fallo)
{
    try {
        std::rethrow_exception(fallo);
    } catch (const Fallo& conocido) {
        return conocido.causa();
    } catch (...) {
        return Causa::desconocida;
    }
}

} // namespace

// Who else can say whether the password, the database or the network is wrong.
QString detalle_conexion(const std::exception_ptr& fallo)
{
    QString detalle;
    try {
        std::rethrow_exception(fallo);
    } catch (const std::exception& conocido) {
        // simplified() turns line breaks and runs of spaces into single spaces, so a message of
        // several lines fits on one. An exception without what() leaves the detail empty, and the
        // caller then adds no parentheses.
        detalle = QString::fromUtf8(conocido.what()).simplified();
    } catch (...) {
    }
    // Each prefix is tried once, outermost first: "no se pudo conectar con PostgreSQL: FATAL: x"
    // becomes "FATAL: x" and then "x". In the opposite order the inner "FATAL: " would not yet be
    // at the start when its turn came.
    for (const QString& prefijo : {QStringLiteral("no se pudo conectar con PostgreSQL: "),
                                   QStringLiteral("PostgreSQL: "), QStringLiteral("FATAL: ")})
        if (detalle.startsWith(prefijo))
            detalle.remove(0, prefijo.size());
    detalle.replace(QStringLiteral(" FATAL: "), QStringLiteral(" "));
    constexpr int largo_maximo = 200;
    if (detalle.size() > largo_maximo)
        detalle = detalle.left(largo_maximo) + QStringLiteral("…");
    return detalle;
}

// The line is held by reference and must outlive the guard.
GuardiaAcciones::GuardiaAcciones(LineaMensaje& linea, QString base_datos)
    : linea_(linea), base_datos_(std::move(base_datos))
{}

void GuardiaAcciones::antes_de_cada_accion(std::function<void(bool es_eleccion)> preparar)
{
    // There is one preparation at a time: a second call replaces the first.
    preparar_ = std::move(preparar);
}

void GuardiaAcciones::ejecutar(const char* nombre, const QString& que_no_se_hizo,
                               const std::function<void()>& accion, bool es_eleccion)
{
    linea_.limpiar();
    proteger_accion(nombre, que_no_se_hizo, [&] {
        // Inside the guard, so a preparation that throws stops the action before it starts and is
        // reported with the action's own text. An empty std::function would throw when called,
        // hence the test.
        if (preparar_)
            preparar_(es_eleccion);
        accion();
    });
}

void GuardiaAcciones::proteger_accion(const char* nombre, const QString& que_no_se_hizo,
                                      const std::function<void()>& accion)
{
    std::exception_ptr fallo = proteger(nombre, accion);
    if (!fallo)
        return;
    QString no_hecho = que_no_se_hizo;
    try {
        std::rethrow_exception(fallo);
    } catch (const FalloTras& tras) {
        // The step's text and its inner cause replace both the caller's text and the wrapper, so
        // the explanation below is of what really went wrong. Other exceptions reach the empty
        // handler and keep the caller's text.
        no_hecho = tras.que_no_se_hizo();
        fallo = tras.causa();
    } catch (const store::LecturaInterrumpida&) {
        // The clerk cancelled a wait: nothing failed.
        linea_.mostrar(no_hecho + QStringLiteral(": se canceló la espera."), LineaMensaje::Aviso::nota);
        return;
    } catch (...) {
    }
    // The caller's text comes without final punctuation: "No se guardó" and a full disk give "No
    // se guardó: el disco está lleno."
    linea_.mostrar(no_hecho + QStringLiteral(": ") + explicar(fallo, causa_de(fallo), base_datos_) +
                       QLatin1Char('.'),
                   LineaMensaje::Aviso::error);
}
