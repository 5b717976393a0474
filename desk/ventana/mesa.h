#pragma once

#include "desk/orden/formulario.h"
#include "desk/ventana/linea_mensaje.h"

#include "store/almacen.h"

#include <QObject>
#include <QString>

#include <cstdint>
#include <optional>

class GuardiaAcciones;
class PanelLista;

// What every flow of the window shares: the form, the list, the message line, the store and the guard,
// and which order the form is about, which the state line shows ("Orden #12 · cambios sin guardar").
class Mesa : public QObject {
    Q_OBJECT
public:
    using Aviso = LineaMensaje::Aviso;

    Mesa(store::Almacen& almacen, FormularioIngreso& formulario, PanelLista& lista, LineaMensaje& linea,
         GuardiaAcciones& guardia);

    store::Almacen& almacen() const { return almacen_; }
    FormularioIngreso& formulario() const { return formulario_; }
    PanelLista& lista() const { return lista_; }
    LineaMensaje& linea() const { return linea_; }
    GuardiaAcciones& guardia() const { return guardia_; }

    void mostrar_mensaje(const QString& texto, Aviso aviso);

    // Lists afresh: the form keeps its texts, which "Guardar" would now store anew.
    void cargar_registros(const store::Filtro& filtro = {});
    // Lists the same search and sort afresh, keeping the choice where it can.
    void refrescar_lista();
    // Shows the rest of a long first listing, if any is still being read.
    void terminar_carga();
    // An empty form and no choice.
    void limpiar_campos();

    // The order "Guardar", "Eliminar" and "Imprimir" concern: the chosen row's, or else the one the form
    // shows; a search or another desk's change that leaves it out of the list does not make it new.
    std::optional<std::int64_t> orden_del_formulario() const;
    // Whether the form holds typing "Guardar" has not stored, for the order "Guardar" would store.
    bool hay_cambios_sin_guardar() const;

    // The order chosen in the list, as of the last change of choice.
    std::optional<std::int64_t> elegida() const { return elegida_; }
    // Takes the list's choice as the chosen order now.
    void tomar_eleccion();
    void olvidar_eleccion() { elegida_.reset(); }
    // The choice of row changed: the chosen order is shown in the form.
    void cambiar_eleccion();
    // Shows the chosen row in the form; typing it replaces is said and kept for Ctrl+Z.
    void mostrar_elegida();
    // Typing dropped by a choice, "Nuevo" or a search: said, and kept for Ctrl+Z.
    void apartar_descartados(FormularioIngreso::Descartados descartados);
    // An order's details as stored; empty ones when it has none. The one read of them, waited for.
    DetallesLeidos leer_detalles(std::int64_t id);

    // The order just saved as new, which Ctrl+P prints while the emptied form is left alone.
    std::optional<std::int64_t> recien_guardada() const { return recien_guardada_; }
    void poner_recien_guardada(std::optional<std::int64_t> id) { recien_guardada_ = id; }
    // The order the form's typing belonged to, found gone by a save: the next save stores it anew.
    std::optional<std::int64_t> desaparecida() const { return desaparecida_; }
    void poner_desaparecida(std::int64_t id) { desaparecida_ = id; }

    // Any field changed: what "Guardar" will do may have too.
    void formulario_cambiado();
    // The amount's field changed: a reading that will not count as it reads is said at once.
    void comprobar_monto();
    // The state line: what "Guardar" will do with the form as it is.
    void actualizar_estado();

signals:
    // The list is about to be read afresh: it will show every write up to now, this desk's own included.
    void listando();

private:
    store::Almacen& almacen_;
    FormularioIngreso& formulario_;
    PanelLista& lista_;
    LineaMensaje& linea_;
    GuardiaAcciones& guardia_;
    std::optional<std::int64_t> elegida_;
    std::optional<std::int64_t> recien_guardada_;
    std::optional<std::int64_t> desaparecida_;
    QString aviso_monto_; // the amount's warning as the message line last showed it
};
