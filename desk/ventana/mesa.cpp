#include "desk/ventana/mesa.h"

#include "desk/apoyo/espera.h"
#include "desk/lista/panel_lista.h"
#include "desk/ventana/guardia_acciones.h"

#include <utility>

Mesa::Mesa(store::Almacen& almacen, FormularioIngreso& formulario, PanelLista& lista, LineaMensaje& linea,
           GuardiaAcciones& guardia)
    : almacen_(almacen), formulario_(formulario), lista_(lista), linea_(linea), guardia_(guardia)
{}

void Mesa::mostrar_mensaje(const QString& texto, Aviso aviso)
{
    linea_.mostrar(texto, aviso);
}

void Mesa::cargar_registros(const store::Filtro& filtro)
{
    elegida_.reset();
    emit listando();
    lista_.cargar(filtro);
    // A reload chooses nothing; the form keeps its texts, which "Guardar" would now store anew.
    actualizar_estado();
}

void Mesa::refrescar_lista()
{
    emit listando();
    lista_.refrescar();
}

void Mesa::terminar_carga()
{
    // Every action passes here: the state line is worked out again only when rows arrived.
    if (lista_.terminar_carga())
        actualizar_estado();
}

void Mesa::limpiar_campos()
{
    recien_guardada_.reset();
    desaparecida_.reset();
    formulario_.limpiar();
    lista_.limpiar_eleccion();
}

std::optional<std::int64_t> Mesa::orden_del_formulario() const
{
    if (const auto elegido = lista_.id_elegido())
        return elegido;
    if (const auto& cargado = formulario_.cargado())
        return cargado->id;
    return std::nullopt;
}

bool Mesa::hay_cambios_sin_guardar() const
{
    const std::optional<std::int64_t> elegido = orden_del_formulario();
    const auto& cargado = formulario_.cargado();
    return formulario_.hay_cambios() && (!elegido || (cargado && cargado->id == *elegido));
}

void Mesa::tomar_eleccion()
{
    elegida_ = lista_.id_elegido();
}

void Mesa::cambiar_eleccion()
{
    guardia_.ejecutar(
        "selección", QStringLiteral("No se pudo mostrar la orden elegida"), [this] { mostrar_elegida(); },
        true);
    elegida_ = lista_.id_elegido();
    // Once another order is chosen, Ctrl+P prints that one.
    if (elegida_) {
        recien_guardada_.reset();
        desaparecida_.reset();
    }
    actualizar_estado();
}

void Mesa::mostrar_elegida()
{
    const auto fila = lista_.fila_elegida();
    if (!fila)
        return;
    auto descartados =
        formulario_.mostrar(lista_.leida(*fila), [&](int posicion) { return lista_.texto(*fila, posicion); });
    if (!descartados)
        return;
    // Whether the dropped typing belonged to an order chosen then, or to a new one.
    descartados->elegida = descartados->origen.has_value() && elegida_ == descartados->origen->id;
    apartar_descartados(std::move(*descartados));
}

void Mesa::apartar_descartados(FormularioIngreso::Descartados descartados)
{
    mostrar_mensaje(QStringLiteral("Se descartaron los cambios sin guardar %1; Ctrl+Z los recupera.")
                        .arg(descartados.elegida
                                 ? QStringLiteral("de la orden #%1").arg(descartados.origen->id)
                                 : QStringLiteral("de la orden nueva")),
                    Aviso::nota);
    formulario_.guardar_descartados(std::move(descartados));
}

DetallesLeidos Mesa::leer_detalles(std::int64_t id)
{
    // The order shows all the same, from the list: only its details are missing, and said so.
    DetallesLeidos leidos;
    leidos.legibles = false;
    guardia_.proteger_accion(
        "detalles", QStringLiteral("No se leyeron los datos de cliente y equipo de la orden #%1").arg(id),
        [&] {
            espera::esperar(QStringLiteral("Leyendo la orden #%1…").arg(id), [&](std::stop_token) {
                leidos.guardados = almacen_.leer_detalles(id).value_or(store::DetallesGuardados{});
                // Delivery erased the code if the history's last word on it says so; only a delivered
                // order's is read.
                if (leidos.guardados.entregada)
                    for (const store::NotaDetalle& nota : almacen_.historial_detalles(id))
                        if (nota.campo == "codigo") {
                            leidos.codigo_borrado = nota.despues == "borrado al entregar";
                            break;
                        }
            });
            leidos.legibles = true;
        });
    return leidos;
}

void Mesa::formulario_cambiado()
{
    // Typing a new order: Ctrl+P is about it now, not the one saved before.
    if (recien_guardada_ && formulario_.hay_cambios())
        recien_guardada_.reset();
    actualizar_estado();
}

void Mesa::comprobar_monto()
{
    // Said the moment it happens; nothing stored changes because of it.
    const auto aviso = formulario_.comprobar_monto();
    if (aviso)
        mostrar_mensaje(*aviso, Aviso::error);
    else if (!aviso_monto_.isEmpty() && linea_.texto() == aviso_monto_)
        linea_.limpiar();
    aviso_monto_ = aviso.value_or(QString());
}

void Mesa::actualizar_estado()
{
    QString texto;
    const auto& cargado = formulario_.cargado();
    if (const auto id = lista_.id_elegido()) {
        texto = QStringLiteral("Orden #%1").arg(*id);
        if (cargado && cargado->id == *id && formulario_.hay_cambios())
            texto += QStringLiteral(" · cambios sin guardar");
    } else if (recien_guardada_ && !formulario_.hay_cambios()) {
        texto = QStringLiteral("Nueva orden · Ctrl+P imprime la orden #%1").arg(*recien_guardada_);
    } else if (cargado) {
        // A search or another desk left it out of the list: "Guardar" still writes over it.
        texto = QStringLiteral("Orden #%1 · no elegida en la lista").arg(cargado->id);
        if (formulario_.hay_cambios())
            texto += QStringLiteral(" · cambios sin guardar");
    } else if (desaparecida_ && formulario_.hay_cambios()) {
        texto = QStringLiteral("Nueva orden · con los datos de la orden #%1, que ya no existe")
                    .arg(*desaparecida_);
    } else {
        texto = QStringLiteral("Nueva orden");
    }
    linea_.poner_estado(texto);
}
