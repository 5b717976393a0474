/*
 * Ties the store's change watcher to the list, the form and the message line that Mesa holds.
 * comenzar comes first and can start the watcher and the load on another thread; mostrar_primeras
 * follows and does what is left, creating a missing store or reporting a lost server. After that
 * the watcher's callbacks lead: a change has the list read aside, and mostrar_al_dia then works
 * out what became of the chosen order. listada_ tells a reconnection whether to refresh a listing
 * or make the first one.
 */
#include "desk/lista/puesta_al_dia.h"

#include "desk/apoyo/dialogos.h"
#include "desk/apoyo/espera.h"
#include "desk/dialogos/acceso_servidor.h"
#include "desk/lista/panel_lista.h"
#include "desk/lista/vigia_cambios.h"
#include "desk/orden/formulario.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include <utility>

PuestaAlDia::PuestaAlDia(Mesa& mesa) : mesa_(mesa)
{
    GuardiaAcciones& guardia = mesa.guardia();
    // The callbacks keep `this` and a reference to Mesa's guard, so the Mesa must outlive this
    // object. Those that list or open a dialog run inside the guard; the lost connection only
    // writes a message.
    vigia_ = std::make_unique<VigiaCambios>(
        mesa.almacen(),
        VigiaCambios::Avisos{
            [this, &guardia] {
                guardia.proteger_accion("poner al día", QStringLiteral("No se pudo poner al día la lista"),
                                        [this] { poner_al_dia(); });
            },
            [this](const std::exception_ptr& fallo) { decir_sin_conexion(fallo); },
            [this, &guardia] {
                guardia.proteger_accion("volver a conectar", QStringLiteral("No se pudo mostrar la lista"),
                                        [this] { volver_a_conectar(); });
            },
            [this, &guardia](const store::PruebaConexion& prueba) {
                // Typed here, it is kept for this session: the next try connects with it.
                guardia.proteger_accion("contraseña", QStringLiteral("No se pudo pedir la contraseña"),
                                        [&] { probar_con_acceso(mesa_.almacen().ajuste(), prueba); });
            }});
}

// Defined here because the header only declares VigiaCambios, and unique_ptr needs the whole type
// to destroy it.
PuestaAlDia::~PuestaAlDia() = default;

void PuestaAlDia::comenzar(bool existe, std::unique_ptr<store::Almacen> carga)
{
    // With no store there is nothing to load or watch yet; mostrar_primeras creates it and starts
    // the watcher then.
    if (!existe)
        return;
    // Started before the load, so that a write made while the rows are being read is heard too.
    vigia_->empezar();
    mesa_.lista().comenzar_carga(std::move(carga), [this] {
        // Whatever the message line says at that moment stays: this is no action of the user's.
        mesa_.guardia().proteger_accion("listar", QStringLiteral("No se pudo mostrar la lista"),
                                        [this] { mesa_.terminar_carga(); });
    });
}

void PuestaAlDia::mostrar_primeras(bool existe, const std::exception_ptr& sin_conexion)
{
    // Nothing is created or listed here, and listada_ stays false, so volver_a_conectar makes the
    // whole first load later.
    if (sin_conexion) {
        mesa_.lista().decir_sin_conexion();
        vigia_->empezar_sin_conexion(sin_conexion);
        return;
    }
    // Asked once already: a store that is there is not asked again (a round trip on a server).
    if (!existe)
        crear_si_falta();
    // comenzar has already started it for a store that existed; this is for one just created.
    if (!vigia_->oyendo())
        vigia_->empezar();
    mesa_.lista().mostrar_primeras();
    // Set last: if the listing throws, it stays false and a reconnection loads from the beginning.
    listada_ = true;
}

void PuestaAlDia::dar_por_oido()
{
    vigia_->dar_por_oido();
}

void PuestaAlDia::crear_si_falta()
{
    mesa_.almacen().crear_si_falta([] {
        dialogos::advertencia(QStringLiteral("Bienvenido!"), QStringLiteral("Se creará la base de datos..."));
    });
}

void PuestaAlDia::poner_al_dia()
{
    // Read aside: a million orders take a second to list, and the clerk goes on working meanwhile.
    mesa_.lista().refrescar_aparte([this](const std::function<void()>& mostrar) {
        // The rows arrive after poner_al_dia has returned, outside the guard that called it, so
        // showing them needs a guard of its own.
        mesa_.guardia().proteger_accion("poner al día", QStringLiteral("No se pudo poner al día la lista"),
                                        [&] { mostrar_al_dia(mostrar); });
    });
}

void PuestaAlDia::mostrar_al_dia(const std::function<void()>& mostrar)
{
    // The choice, its row and its values are taken before `mostrar` replaces the rows; afterwards
    // the old values could no longer be compared.
    const std::optional<std::int64_t> elegida = mesa_.elegida();
    const auto fila_antes = mesa_.lista().fila_elegida();
    const std::optional<store::Leida> antes =
        elegida && fila_antes ? std::optional(mesa_.lista().leida(*fila_antes)) : std::nullopt;
    mostrar();
    if (!elegida) {
        mesa_.actualizar_estado();
        return;
    }
    if (const auto fila = mesa_.lista().fila_elegida()) {
        // Unchanged by this desk, the form follows what the other one stored; typing is left alone,
        // and saving it over the other desk's change asks first.
        const store::Leida ahora = mesa_.lista().leida(*fila);
        const bool cambio = mesa_.formulario().mostrar_de_nuevo(
            ahora, [&](int posicion) { return mesa_.lista().texto(*fila, posicion); });
        // A new version counts even when the values are equal. With no earlier row to compare,
        // this is false and nothing is said about typing kept in the form.
        const bool cambiada_alla = antes && (antes->version != ahora.version ||
                                             !store::mismos_valores(antes->registro, ahora.registro));
        if (cambio)
            mesa_.mostrar_mensaje(
                QStringLiteral("La orden #%1 se modificó en otro equipo; se muestra como quedó.")
                    .arg(*elegida),
                Mesa::Aviso::nota);
        else if (cambiada_alla && mesa_.formulario().hay_cambios())
            mesa_.mostrar_mensaje(
                QStringLiteral("La orden #%1 se modificó en otro equipo; lo que usted escribió sigue "
                               "aquí y, al guardar, se le preguntará qué queda.")
                    .arg(*elegida),
                Mesa::Aviso::nota);
    } else {
        // `elegida` is a local copy, so the number still serves the read and the messages once the
        // choice is forgotten. The store is asked because a row missing from the list may mean a
        // deleted order or one that no longer fits the listing.
        mesa_.olvidar_eleccion();
        bool existe = false;
        espera::esperar(QStringLiteral("Leyendo la orden #%1…").arg(*elegida),
                        [&](std::stop_token) { existe = mesa_.almacen().leer(*elegida).has_value(); });
        mesa_.mostrar_mensaje(
            existe ? QStringLiteral("La orden #%1 se modificó en otro equipo y ya no está en esta lista.")
                         .arg(*elegida)
                   : QStringLiteral("La orden #%1 se eliminó en otro equipo.").arg(*elegida),
            Mesa::Aviso::nota);
    }
    mesa_.actualizar_estado();
}

void PuestaAlDia::decir_sin_conexion(const std::exception_ptr& fallo)
{
    mesa_.mostrar_mensaje(
        QStringLiteral("No hay conexión con el servidor del taller: %1. Se vuelve a intentar "
                       "cada %2 segundos; lo escrito en la orden se conserva.")
            .arg(detalle_conexion(fallo))
            .arg(VigiaCambios::intervalo_reintento_ms / 1000),
        Mesa::Aviso::error);
}

void PuestaAlDia::volver_a_conectar()
{
    // After an earlier listing, a refresh keeps the chosen order and what is typed. Without one,
    // the store may not even exist, so it is created if need be before the full load.
    if (listada_) {
        poner_al_dia();
    } else {
        crear_si_falta();
        mesa_.cargar_registros();
        listada_ = true;
    }
    // Reached only if the steps above did not throw. A refresh is still being read aside at this
    // point, so its own message about the chosen order can replace this one.
    mesa_.mostrar_mensaje(QStringLiteral("Conectado con el servidor del taller."), Mesa::Aviso::nota);
}
