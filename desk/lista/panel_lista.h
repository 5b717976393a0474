#pragma once

#include "desk/lista/busquedas.h"

#include "store/almacen.h"
#include "store/registro.h"

#include <QObject>
#include <QString>

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

class CampoBusqueda;
class CargaInicial;
class ModeloRegistros;
class PendientesLista;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;
class TablaRegistros;

// The list of stored orders with everything around it: the table itself (a TablaRegistros, sorted by
// a click on a heading), the search buttons, the total of what it lists, the field that narrows it as
// one types with the count of orders shown (a CampoBusqueda), and the listings read on a thread of
// their own: the first one at start-up, and those brought up to date after another desk wrote.
//
// Whatever the user starts here runs through the window's guard, given as `Guardia`.
class PanelLista : public QObject {
    Q_OBJECT
public:
    using Guardia = std::function<void(const char* nombre, const QString& que_no_se_hizo,
                                       const std::function<void()>& accion)>;

    struct Marcos {
        QFrame* principal; // the window's frame: the list's own frame goes in its second row
        QFrame* busquedas; // the search buttons
        QFrame* total;     // "Total:" and its box
    };
    PanelLista(const Marcos& marcos, store::Almacen& almacen, Guardia guardia);
    ~PanelLista();
    PanelLista(const PanelLista&) = delete;
    PanelLista& operator=(const PanelLista&) = delete;

    // Lists afresh with its total, in the store's order, the search field emptied, nothing chosen.
    void cargar(const store::Filtro& filtro = {});
    // Lists afresh what was written elsewhere, keeping what this desk shows: the search buttons' filter,
    // the field's narrowing, the sort, the chosen order and the rows in sight.
    void refrescar();
    // The same, read on a thread of its own while the list stays as it is and usable. Once read, and no
    // box waits for an answer, `al_leer` gets on this thread what shows it (which throws what the read
    // threw). Asked again meanwhile, it reads once more after showing. A reload drops it.
    using AlLeer = std::function<void(const std::function<void()>& mostrar)>;
    void refrescar_aparte(AlLeer al_leer);
    // Says in place of the count that there is no store to list from.
    void decir_sin_conexion();
    // Starts reading every order on a thread of its own, from a store that is there already, opened
    // for that thread (`abrir_para_hilo`); `al_terminar` runs on this thread once it is read.
    void comenzar_carga(std::unique_ptr<store::Almacen> almacen, std::function<void()> al_terminar);
    // Shows the first rows read, or the whole list when it was short, scrolled to the newest orders at
    // its end; a failed read is read again here, to fail as any reload fails.
    void mostrar_primeras();
    // Waits for the rest of a long first listing, if any is still being read, and shows it with its
    // total; returns whether there was one.
    bool terminar_carga();
    // Stops a first listing still being read.
    void abandonar_carga();

    // The first selected row, the one every action concerns; none when nothing is selected.
    std::optional<int> fila_elegida() const;
    std::optional<std::int64_t> id_elegido() const;
    QString texto(int fila, int columna) const;
    // The order of a row as listed, to save over it only while it is still so stored.
    store::Leida leida(int fila) const;
    void limpiar_eleccion();
    // Chooses the order with this Id (choosing nothing when it is not listed) without telling anyone;
    // whether it was listed.
    bool restaurar_eleccion(std::optional<std::int64_t> id);
    // Scrolls the list to the order with this Id, choosing nothing; nothing when it is not listed.
    void mostrar_orden(std::int64_t id);

    void enfocar_busqueda();
    // Narrows the list to what the field holds, now; typing does it as soon as the window is free.
    void aplicar_busqueda();
    // Enter in the field: chooses the one order left, or the shown one whose number was typed.
    void elegir_encontrada();
    // Chooses the order as a click on its row would; false when the list does not show it.
    bool elegir_orden(std::int64_t id);

    // What the list shows, for writing it out: its rows in the shown order, and its total as the box
    // shows it. A search still waiting to narrow the list is done first.
    const ModeloRegistros& modelo_mostrado();
    double total_mostrado() const { return total_mostrado_; }
    // Every chosen row, in the shown order.
    std::vector<int> filas_elegidas() const;

    // The list and the search buttons and field, in the counter's Tab order; and the list alone.
    std::vector<QWidget*> orden_tabulacion() const;
    // How many orders the last listing read, before the search field narrows them.
    int cantidad_listada() const;
    QTableView* lista() const;
    // The buttons of what waits for someone, beside the list's count.
    PendientesLista& pendientes() const { return *pendientes_; }

signals:
    // A search button was pressed: the window asks and lists.
    void busqueda_pedida(const Busqueda& busqueda);
    // The choice of rows changed, or which of several chosen rows is meant.
    void eleccion_cambiada();

private:
    // Runs `tomar`, which takes from the first listing's thread, aside unless the listing has it `lista`.
    void tomar_carga(const std::function<void()>& tomar, bool lista);
    void crear_total(QFrame* marco);
    void crear_botones_busqueda(QFrame* marco);
    // The field has narrowed the list: the count, the total and the rows in sight follow.
    void mostrar_filtrada();
    void mostrar_cantidad();
    void escribir_total(const store::Valor& suma);
    // Lists again with `listar`, then puts back what this desk showed.
    void rehacer(const std::function<store::Valor()>& listar);
    // The orders the filter lists, read on a thread while the window waits, in place of the rows shown
    // (`vaciada`: the list was emptied for them); their total.
    store::Valor leer(const store::Filtro& filtro, bool vaciada);
    void entregar_refresco();
    void abandonar_refresco();

    store::Almacen& almacen_;
    Guardia guardia_;
    QLabel* total_label_ = nullptr;
    QLineEdit* total_entry_ = nullptr;
    std::array<QPushButton*, busquedas.size()> botones_busqueda_{};
    std::unique_ptr<TablaRegistros> tabla_;
    ModeloRegistros* modelo_ = nullptr; // the table's
    std::unique_ptr<CampoBusqueda> busqueda_;
    std::unique_ptr<PendientesLista> pendientes_;
    store::Filtro filtro_;   // what the search buttons last asked the store for
    store::Valor total_sql_; // the listing's own total, shown again when the field is emptied
    double total_mostrado_ = 0.0;
    // The store the last listing read aside was read from, for the next one.
    std::unique_ptr<store::Almacen> almacen_aparte_;
    // While the first listing is still being read. Its thread posts to the list, so it goes first.
    std::unique_ptr<CargaInicial> carga_;
    // The first listing is being waited for here: its end, announced meanwhile, is taken by that wait.
    bool tomando_carga_ = false;
    // While a listing afresh is being read aside; a number tells its end from an abandoned one's.
    std::unique_ptr<CargaInicial> refresco_;
    unsigned vuelta_refresco_ = 0;
    bool refrescar_de_nuevo_ = false;
    AlLeer al_refrescar_;
};
