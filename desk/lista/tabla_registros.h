#pragma once

#include "desk/lista/panel_lista.h"

#include <QAbstractItemView>

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

class ModeloRegistros;
class QFrame;
class QTableView;

// The list's table, in a frame of its own in the second row of the window's: the orders' columns,
// which grow with the window, sorted by a click on a heading, the rows chosen whole. It keeps in
// sight what it should: a chosen row, the rows in sight across a listing afresh, and the end of the
// list while the first listing arrives.
//
// A sort by a heading runs through the window's guard, given as `guardia`.
class TablaRegistros {
public:
    // What the list shows of one listing, to show it again over the next one.
    struct Vista {
        std::optional<std::int64_t> elegido;
        int columna; // the heading sorted by, -1 for the store's order
        Qt::SortOrder sentido;
        std::optional<std::int64_t> arriba; // the order in the top row in sight
        bool al_final;                      // following the end
    };

    TablaRegistros(QFrame* principal, PanelLista::Guardia guardia);
    TablaRegistros(const TablaRegistros&) = delete;
    TablaRegistros& operator=(const TablaRegistros&) = delete;

    void al_cambiar_eleccion(std::function<void()> avisar);
    // The first selected row, the one every action concerns; none when nothing is selected.
    std::optional<int> fila_elegida() const;
    std::optional<std::int64_t> id_elegido() const;
    // Every chosen row, in the shown order.
    std::vector<int> filas_elegidas() const;
    void limpiar_eleccion();
    // Chooses the order with this Id (choosing nothing when it is not listed) without telling anyone;
    // whether it was listed.
    bool restaurar_eleccion(std::optional<std::int64_t> id);
    // Chooses this row alone, as a click does, and scrolls to it.
    void elegir(int fila);
    // Scrolls the list to the order with this Id, choosing nothing; nothing when it is not listed.
    void mostrar_orden(std::int64_t id);
    // Scrolls the list to a row once the view has laid out what it lists now.
    void llevar_a_la_vista(int fila, QAbstractItemView::ScrollHint donde = QAbstractItemView::EnsureVisible);
    // Scrolls to the last row, and keeps it in view as the rest of the first listing arrives, until
    // the user scrolls away or the list is loaded afresh.
    void seguir_final();
    // Empties the list for a listing afresh, in the store's order, no longer following its end.
    void vaciar();

    Vista recordar_vista() const;
    // Sorts a listing afresh as the last one was sorted.
    void ordenar_como(const Vista& vista);
    // Chooses again what was chosen and brings back the rows in sight, not the chosen one scrolled
    // into it.
    void restaurar_vista(const Vista& vista);

    // Whether the clerk asked for the column of days since the notice, from the heading's menu.
    bool aviso_pedido() const { return aviso_pedido_; }

    QFrame* marco() const { return marco_; }
    QTableView* lista() const { return tabla_; }
    ModeloRegistros& modelo() const { return *modelo_; }

private:
    void crear_columnas(const PanelLista::Guardia& guardia);
    // The heading's menu: which of the columns from the details show.
    void crear_menu_columnas();

    QFrame* marco_ = nullptr;
    QTableView* tabla_ = nullptr;
    ModeloRegistros* modelo_ = nullptr;
    bool seguir_final_ = false;
    bool aviso_pedido_ = false;
};
