/*
 * Stores, updates and deletes the order in the form, then brings the list, the form and the
 * message line into step with the store. A save goes in stages: the fields are checked, a doubtful
 * amount is settled, what is needed is copied out of the form, and the order and its details are
 * written before the success box opens. Order and details are two separate writes, so a save can
 * half succeed; that path puts the typed details back in the form. Save and delete share the
 * handling of an order found gone, whose number `mesa_` remembers for the next save.
 */
#include "desk/orden/guardado_orden.h"

#include "desk/apoyo/dialogos.h"
#include "desk/apoyo/espera.h"
#include "desk/apoyo/guardia.h"
#include "desk/lista/panel_lista.h"
#include "desk/orden/montos.h"

#include "store/columnas.h"

#include <utility>

namespace {

// The one call that writes an order's details; false when the order is gone.
bool guardar_detalles_orden(store::Almacen& almacen, std::int64_t id, const store::Detalles& detalles,
                            std::stop_token parar)
{
    return almacen.guardar_detalles(id, detalles, std::move(parar));
}

} // namespace

GuardadoOrden::GuardadoOrden(Mesa& mesa)
    : mesa_(mesa), formulario_(mesa.formulario()), lista_(mesa.lista()), almacen_(mesa.almacen()),
      conflicto_(mesa)
{}

void GuardadoOrden::empezar_orden_nueva()
{
    // Taken before limpiar_campos empties the form; afterwards there would be no typing left to
    // set aside. Without changes, nothing is handed over.
    auto cambios = formulario_.cambios(lista_.id_elegido());
    mesa_.limpiar_campos();
    if (cambios)
        mesa_.apartar_descartados(std::move(*cambios));
}

// An empty result means the order was not written. A failed write of the details still returns a
// Guardada, marked as an error, because the order itself is in the store by then.
std::optional<GuardadoOrden::Guardada> GuardadoOrden::guardar()
{
    // Decides the whole save: with a value the order of that Id is updated, without one a new
    // order is inserted.
    const std::optional<std::int64_t> elegido = mesa_.orden_del_formulario();
    store::Registro registro = formulario_.valores();
    if (registro.nombre.empty() || registro.producto.empty() || registro.marca.empty()) {
        dialogos::advertencia(QStringLiteral("Error"),
                              QStringLiteral("Los campos Nombre, Producto y Marca son obligatorios"));
        // Straight to the first field still to fill.
        for (const int posicion : {store::Nombre, store::Producto, store::Marca})
            if (store::texto_columna(registro, posicion).empty()) {
                formulario_.enfocar(posicion);
                break;
            }
        return std::nullopt;
    }
    if (!formulario_.fecha_aceptable()) {
        dialogos::advertencia(QStringLiteral("Error"),
                              QStringLiteral("Fecha Recibido: escriba una fecha como 2026-02-28"));
        formulario_.enfocar_fecha();
        return std::nullopt;
    }
    if (!formulario_.fecha_prometida_aceptable()) {
        dialogos::advertencia(QStringLiteral("Error"),
                              QStringLiteral("Fecha prometida: escriba una fecha como 28/02/2026"));
        formulario_.enfocar_fecha_prometida();
        return std::nullopt;
    }
    if (!decidir_monto())
        return std::nullopt;
    // Read again because decidir_monto may have typed the chosen reading into the amount field;
    // the earlier copy would store the old text.
    registro = formulario_.valores();
    auto aviso = formulario_.aviso_monto();
    // Said once the order is stored: what was kept, not what will be.
    if (aviso)
        aviso->replace(QStringLiteral("se guardará como"), QStringLiteral("se guardó como"));

    // The details go with the order, in the same wait, once it is written.
    const store::Detalles detalles = formulario_.detalles();
    const auto& cargado = formulario_.cargado();
    // A copy, not a reference: conservar_detalles clears the form before it shows these again. If
    // the form's loaded order is not the one being saved, there is no earlier state to compare
    // with and a default one stands in.
    const DetallesLeidos detalles_antes =
        cargado && elegido == cargado->id ? cargado->detalles : DetallesLeidos{};
    EscrituraDetalles guardado_detalles;
    guardado_detalles.detalles = detalles;
    // Emptied details are still written when the stored ones held something, since that is how
    // they get cleared; empty over empty is skipped. If the earlier details could not be read,
    // nothing is written over them.
    guardado_detalles.pendientes =
        detalles_antes.legibles && (!detalles.vacios() || !detalles_antes.guardados.detalles.vacios());

    // Committed and closed before any box shows: the box then reports what is really stored, and
    // no write lock is held while it waits for the user.
    QString mensaje;
    QString hecho;
    std::int64_t id = 0;
    if (elegido) {
        store::Registro cambiado = registro;
        // Sets the outer `id` as well, which the callback below captures by reference and needs
        // before it runs.
        cambiado.id = id = *elegido;
        const auto sobrescritura = conflicto_.actualizar(cambiado, [&](std::stop_token parar) {
            guardar_detalles(id, guardado_detalles, std::move(parar));
        });
        if (sobrescritura == ConflictoOrden::Sobrescritura::dejada)
            return std::nullopt;
        if (sobrescritura == ConflictoOrden::Sobrescritura::no_existe) {
            decir_desaparecida(id);
            return std::nullopt;
        }
        mensaje = QStringLiteral("Registro actualizado correctamente");
        hecho = QStringLiteral("Orden #%1 actualizada").arg(id);
    } else {
        // The insert comes first because it yields the Id the details are stored under. The stop
        // token is copied for the first call and moved into the last one that uses it.
        espera::esperar(
            QStringLiteral("Guardando la orden…"),
            [&](std::stop_token parar) {
                id = almacen_.insertar(registro, parar);
                guardar_detalles(id, guardado_detalles, std::move(parar));
            },
            true);
        mensaje = QStringLiteral("Registro insertado correctamente");
        hecho = QStringLiteral("Orden #%1 guardada").arg(id);
        // After decir_desaparecida the form is no longer tied to its order, so the save comes
        // through this branch. If order 12 vanished and the insert gave 15, the text says that 12
        // no longer existed and was stored as the new order 15.
        if (const auto desaparecida = mesa_.desaparecida(); desaparecida && *desaparecida != id) {
            mensaje += QStringLiteral("\n\nLa orden #%1 ya no existía: se guardó como la orden nueva #%2.")
                           .arg(*desaparecida)
                           .arg(id);
            hecho = QStringLiteral("Orden #%1 guardada como nueva (la #%2 ya no existía)")
                        .arg(id)
                        .arg(*desaparecida);
        }
    }
    // `hechos` starts as true, so a save with no details to write passes here. The early return
    // matters: the steps below clear the form and would lose the details that were not stored.
    if (!guardado_detalles.hechos) {
        conservar_detalles(id, detalles_antes, detalles, guardado_detalles.fallo);
        return Guardada{id, mesa_.linea().texto(), Aviso::error};
    }
    // The store keeps no unlock code for a delivered order: the clerk hears it went.
    if (!detalles.codigo.empty() && registro.estado == "ENTREGADO")
        hecho += QStringLiteral(" · su código de desbloqueo se borró al entregarla");
    // The order is already stored here, so the text handed over speaks of a failed reload and not
    // of a failed save.
    seguir_tras(QStringLiteral("La orden se guardó, pero no se pudo volver a cargar la lista"), [&] {
        dialogos::informacion(QStringLiteral("Éxito"), mensaje);
        mesa_.cargar_registros();
        mesa_.limpiar_campos();
        lista_.mostrar_orden(id);
    });
    // Until something else is typed or chosen, Ctrl+P prints it.
    mesa_.poner_recien_guardada(id);
    mesa_.actualizar_estado();
    // A notice about the amount turns the result into an error even though the save worked; the
    // print path reads this flag to choose how its own message is shown.
    Guardada guardada{id, aviso ? hecho + QStringLiteral(". ") + *aviso : hecho,
                      aviso ? Aviso::error : Aviso::nota};
    mesa_.mostrar_mensaje(guardada.dicho, guardada.aviso);
    return guardada;
}

// The outcome travels through `detalles`. `hechos` false with an empty `fallo` means the order was
// gone; with text, the write threw. An exception is caught here so that it cannot make the order's
// own write look failed.
void GuardadoOrden::guardar_detalles(std::int64_t id, EscrituraDetalles& detalles, std::stop_token parar)
{
    if (!detalles.pendientes)
        return;
    // The order is stored by now: a failure here is said apart, and the typing kept for another try.
    try {
        detalles.hechos = guardar_detalles_orden(almacen_, id, detalles.detalles, std::move(parar));
    } catch (const std::exception& error) {
        detalles.hechos = false;
        detalles.fallo = QString::fromStdString(error.what());
    }
}

void GuardadoOrden::conservar_detalles(std::int64_t id, const DetallesLeidos& antes,
                                       const store::Detalles& escritos, const QString& fallo)
{
    if (!fallo.isEmpty())
        escribir_diagnostico("Guardar", fallo.toStdString());
    // The order shows as stored, chosen, with the details it still has and the typed ones over them,
    // unsaved: "Guardar" tries again, and closing asks first.
    seguir_tras(QStringLiteral("La orden #%1 se guardó, pero no sus datos de cliente y equipo").arg(id), [&] {
        // The order of these steps counts: the form is cleared, the stored order is chosen and
        // shown with its earlier details, and the typed ones go on top last, so that they stand as
        // changes against what is stored.
        mesa_.cargar_registros();
        mesa_.limpiar_campos();
        lista_.restaurar_eleccion(id);
        mesa_.tomar_eleccion();
        if (const auto fila = lista_.fila_elegida())
            formulario_.mostrar_con_detalles(
                lista_.leida(*fila), [&](int posicion) { return lista_.texto(*fila, posicion); }, antes);
        formulario_.poner_detalles(escritos);
        mesa_.actualizar_estado();
    });
    // Shown last because guardar reads the message line straight afterwards and returns that text
    // as what the save said.
    mesa_.mostrar_mensaje(
        QStringLiteral("La orden #%1 se guardó, pero no sus datos de cliente y equipo%2: "
                       "siguen sin guardar en Cliente y equipo; Guardar vuelve a intentarlo.")
            .arg(id)
            .arg(fallo.isEmpty() ? QStringLiteral(" (la orden ya no existe)") : QString()),
        Aviso::error);
}

// Returns true at once for an amount that was not changed or that has no second reading, so the
// question appears just for newly typed, doubtful amounts.
bool GuardadoOrden::decidir_monto()
{
    const QString escrito = formulario_.texto_monto();
    if (!formulario_.monto_cambiado())
        return true;
    const auto lecturas = leer_monto_dudoso(escrito);
    if (!lecturas)
        return true;
    // The answer comes back as the label's text, so these strings are compared below as well as
    // shown. With readings 1500 and 1.5 the choices are "Guardar 1500", "Guardar 1.5" and
    // "Corregir".
    const QString local = QStringLiteral("Guardar %1").arg(lecturas->local);
    const QString tal_cual = lecturas->tal_cual_es_texto
                                 ? QStringLiteral("Guardar el texto «%1»").arg(escrito)
                                 : QStringLiteral("Guardar %1").arg(lecturas->tal_cual);
    const QString corregir = QStringLiteral("Corregir");
    QString texto;
    if (lecturas->tal_cual_es_texto) {
        texto = QStringLiteral("El monto «%1» no es un número tal como está escrito: guardado así queda como "
                               "texto y el total lo suma como %2. ¿Guardar %3?")
                    .arg(escrito, texto_sumado(store::Valor(escrito.toStdString())), lecturas->local);
    } else {
        QString palabras = escribir_en_palabras(lecturas->local.toLongLong());
        // The four texts go into one arg call, which replaces them in a single pass; chained calls
        // could take a "%1" typed by the clerk for a place marker.
        texto = QStringLiteral("El monto «%1» puede leerse como %2 (%3) o como %4, según se lea el punto. "
                               "¿Cuál se guarda?")
                    .arg(escrito, palabras, lecturas->local, lecturas->tal_cual);
    }
    const QString respuesta =
        dialogos::elegir(QStringLiteral("Monto a Pagar"), texto, {local, tal_cual, corregir}, local);
    if (respuesta == local) {
        formulario_.poner_monto(lecturas->local);
        return true;
    }
    if (respuesta == tal_cual) {
        // When the amount is kept as text the field already holds exactly that, so there is
        // nothing to type back.
        if (!lecturas->tal_cual_es_texto)
            formulario_.poner_monto(lecturas->tal_cual);
        return true;
    }
    // Any answer other than the two readings ends here, which makes not saving the fallback.
    formulario_.enfocar(store::Monto);
    mesa_.mostrar_mensaje(QStringLiteral("No se guardó la orden: corrija el monto y vuelva a guardar."),
                          Aviso::nota);
    return false;
}

void GuardadoOrden::decir_desaparecida(std::int64_t id)
{
    // Deleted meanwhile by another program: the typing stays, no longer tied to it, so that the next
    // "Guardar" stores it anew and says so.
    dialogos::advertencia(QStringLiteral("Advertencia"), QStringLiteral("El registro ya no existe."));
    const auto& cargado = formulario_.cargado();
    // The form is untied just when it holds the vanished order; if it shows another one, that
    // order keeps its tie. The number is remembered so that the next insert can mention it.
    if (cargado && cargado->id == id) {
        formulario_.desligar();
        mesa_.poner_desaparecida(id);
    }
    mesa_.cargar_registros();
    mesa_.mostrar_mensaje(
        QStringLiteral("La orden #%1 ya no existe: otro equipo la eliminó. Lo escrito sigue en el "
                       "formulario; Guardar lo guarda como orden nueva.")
            .arg(id),
        Aviso::error);
}

void GuardadoOrden::eliminar_registro()
{
    const std::optional<std::int64_t> elegido = mesa_.orden_del_formulario();
    if (!elegido) {
        dialogos::advertencia(QStringLiteral("Advertencia"),
                              QStringLiteral("Selecciona un registro para eliminar."));
        return;
    }
    const std::int64_t id = *elegido;
    // Named as the list shows it, or as the form does when a search left it out.
    QString nombre;
    QString producto;
    if (const auto fila = lista_.fila_elegida(); fila && lista_.id_elegido() == id) {
        nombre = lista_.texto(*fila, store::Nombre);
        producto = lista_.texto(*fila, store::Producto);
    } else {
        const store::Registro& leido = formulario_.cargado()->leida.registro;
        nombre = QString::fromStdString(leido.nombre);
        producto = QString::fromStdString(leido.producto);
    }
    // The Id is filled in first and the two free texts together, so a "%" sequence inside a name
    // is not taken for the product's place.
    const QString cual = QStringLiteral("Orden #%1 · %2 · %3").arg(id).arg(nombre, producto);
    if (!dialogos::preguntar(QStringLiteral("Confirmación"),
                             QStringLiteral("¿Estás seguro de que deseas eliminar este registro?"), cual))
        return;
    // Stays false unless the store reports the deletion, which tells an order deleted here from
    // one already gone.
    bool eliminada = false;
    espera::esperar(
        QStringLiteral("Eliminando la orden #%1…").arg(id),
        [&](std::stop_token parar) { eliminada = almacen_.eliminar(id, std::move(parar)); }, true);
    if (!eliminada) {
        // Nothing was deleted here, so nothing is reported done.
        decir_desaparecida(id);
        return;
    }
    seguir_tras(QStringLiteral("La orden se eliminó, pero no se pudo volver a cargar la lista"), [&] {
        mesa_.cargar_registros();
        mesa_.limpiar_campos();
        dialogos::informacion(QStringLiteral("Éxito"), QStringLiteral("Registro eliminado correctamente"));
    });
    // Reached after a deletion the store confirmed, so a listener is not told of an order that had
    // vanished on its own.
    emit orden_eliminada(id);
    mesa_.mostrar_mensaje(QStringLiteral("Orden #%1 eliminada · Ctrl+Z la recupera").arg(id), Aviso::nota);
}
