#pragma once

#include "desk/orden/conflicto_orden.h"
#include "desk/ventana/mesa.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>
#include <stop_token>

// Writing the form's order: "Nuevo" (an empty form, dropped typing kept for Ctrl+Z), "Guardar" (a new
// order, or over the chosen one, asking when another desk changed it meanwhile) and "Eliminar".
class GuardadoOrden : public QObject {
    Q_OBJECT
public:
    using Aviso = Mesa::Aviso;

    // What a save did: the order's Id and what the message line said of it.
    struct Guardada {
        std::int64_t id;
        QString dicho;
        Aviso aviso;
    };

    explicit GuardadoOrden(Mesa& mesa);

    void empezar_orden_nueva();
    void guardar_o_actualizar_registro() { guardar(); }
    // Saves the form as "Guardar" does; none when nothing was saved.
    std::optional<Guardada> guardar();
    void eliminar_registro();

signals:
    // An order was deleted here: Ctrl+Z may bring it back.
    void orden_eliminada(std::int64_t id);

private:
    // The details a save writes after the order, and how that went.
    struct EscrituraDetalles {
        store::Detalles detalles;
        bool pendientes = false; // a new order's empty details are not written
        bool hechos = true;
        QString fallo;
    };
    void guardar_detalles(std::int64_t id, EscrituraDetalles& detalles, std::stop_token parar);
    // The order was written but not its details: it is chosen, the typed details kept over it unsaved.
    void conservar_detalles(std::int64_t id, const DetallesLeidos& antes, const store::Detalles& escritos,
                            const QString& fallo);
    // An amount that reads two ways is asked about before it is stored, and the chosen reading typed
    // back into its field; false when the clerk goes back to correct it.
    bool decidir_monto();
    // An order found gone by a save or a delete: said, and the form's typing kept as a new order's.
    void decir_desaparecida(std::int64_t id);

    Mesa& mesa_;
    FormularioIngreso& formulario_;
    PanelLista& lista_;
    store::Almacen& almacen_;
    ConflictoOrden conflicto_;
};
