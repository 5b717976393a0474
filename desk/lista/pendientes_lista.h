#pragma once

#include "desk/lista/panel_lista.h"
#include "desk/lista/seguimiento_lista.h"

#include <QString>

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <thread>

class QToolButton;
class QWidget;
class TablaRegistros;
class CampoBusqueda;

// What waits for someone, over the list: "Por avisar" (repaired or not repairable, the client not told of
// it since), "Sin retirar" (told, not collected: the longest waiting first, with the days since the notice)
// and "Vencidas" (past the promised date, not delivered), each a button with its count beside the list's
// count. One at a time narrows the list in place of a search; typing a search, or the same button again,
// lets it go. The orders' details it needs are read aside after every listing.
class PendientesLista {
public:
    using Pendiente = SeguimientoLista::Pendiente;

    PendientesLista(QWidget* padre, TablaRegistros& tabla, CampoBusqueda& busqueda, store::Almacen& almacen,
                    PanelLista::Guardia guardia, std::function<void()> al_filtrar);
    PendientesLista(const PendientesLista&) = delete;
    PendientesLista& operator=(const PendientesLista&) = delete;

    // Reads the details afresh for the listing just shown; the counts and a filter on follow once read.
    void leer();
    // Narrows the list to the orders waiting in this way, or lets the filter go when it is the one on.
    void alternar(Pendiente cual);
    // A search or a listing afresh took the list's narrowing: no filter is on any longer.
    void soltar();
    // Narrows a listing read afresh as the last one was.
    void filtrar_de_nuevo();
    // What the count says while a filter is on ("Sin retirar"); empty when none is.
    QString nombre_activo() const;
    // The counts the buttons show, by `Pendiente`; none while the orders' details were not read yet.
    const std::optional<std::array<int, 3>>& cuentas() const { return cuentas_; }
    QWidget* botones() const { return marco_; }
    QToolButton* boton(Pendiente cual) const { return botones_[static_cast<std::size_t>(cual)]; }

private:
    void mostrar_cuentas();
    void marcar(std::optional<Pendiente> cual);

    TablaRegistros& tabla_;
    CampoBusqueda& busqueda_;
    store::Almacen& almacen_;
    PanelLista::Guardia guardia_;
    std::function<void()> al_filtrar_;
    QWidget* marco_ = nullptr;
    std::array<QToolButton*, 3> botones_{};
    std::optional<Pendiente> activo_;
    std::unique_ptr<store::Almacen> almacen_aparte_; // the last read's, for the next one
    bool leyendo_ = false;
    bool leer_otra_vez_ = false;
    std::optional<std::array<int, 3>> cuentas_;
    // Last: stopped and waited for before anything the read's answer touches goes.
    std::jthread hilo_;
};
