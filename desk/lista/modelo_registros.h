#pragma once

#include "desk/lista/filtro_lista.h"
#include "desk/lista/listado.h"
#include "desk/lista/orden_lista.h"
#include "desk/lista/seguimiento_lista.h"

#include "store/almacen.h"
#include "store/columnas.h"

#include <QAbstractTableModel>

#include <array>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace exportar {
struct Valor;
}

// The listed work orders, in a Listado. A cell's QString is made only when the view asks for it, which
// is for the rows being painted.
//
// Rows are numbered as the view shows them. Sorted, the view walks a permutation of the stored rows
// (32 bits a row, kept by an OrdenLista) instead of moving them; a sort proxy model would keep far more
// per row. Searching, it walks the rows a FiltroLista found, in the same order.
class ModeloRegistros : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    // Past the table's columns, two the list hides until asked: the client's phone and the days since the
    // client was told the order's status, both from the orders' details.
    static constexpr int columna_telefono = store::columnas_registro;
    static constexpr int columna_aviso = store::columnas_registro + 1;
    static constexpr int columnas_mostrables = store::columnas_registro + 2;

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;
    // By one column, numbers by value; -1 returns to the store's order. The chosen rows stay chosen.
    void sort(int columna, Qt::SortOrder orden = Qt::AscendingOrder) override;

    // Removes every row.
    void vaciar();
    // Replaces the rows with those the filter lists and returns their total; on failure the list is
    // left empty.
    store::Valor cargar(store::Almacen& almacen, const store::Filtro& filtro);
    // Replaces the rows with a listing read elsewhere, on another thread perhaps.
    void adoptar(Listado&& listado);
    // Removes every row and hands over their storage, emptied but with its room, for the next listing to
    // be read into on another thread.
    Listado tomar_listado();
    // Replaces the rows shown, a listing's first ones neither sorted nor narrowed, with the whole
    // listing: the rest are added after them, and whatever was chosen stays chosen.
    void completar(Listado&& listado);

    std::int64_t id(int fila) const { return id_guardado(guardada(fila)); }
    // A cell as the list shows it.
    QString texto(int fila, int columna) const;
    // The order as listed, every value as the store gave it, to save over it only while it is still so.
    store::Leida leida(int fila) const;
    // A cell as stored, to write it out: the texts' bytes stay in the model.
    exportar::Valor valor_exportado(int fila, int columna) const;
    // Shows only the rows in which every word of `consulta` appears somewhere, case and accents
    // aside: in one of the texts, in the Id or in the amount as the list shows them; a word that is a
    // whole number, or "#" and one, also finds that Id exactly. A query that goes on from the last one
    // searches only what that one found. Empty, every row shows again. Chosen rows still shown stay chosen.
    void filtrar(const QString& consulta);
    bool filtrando() const { return filtro_.activo(); }
    // Every row held, shown or not.
    int filas_guardadas() const { return static_cast<int>(datos_.filas()); }
    // What SQLite's SUM gives over the amounts of the rows shown, met in the store's order as SUM
    // meets them; an amount kept as text counts as SUM counts it.
    store::Valor suma_mostrada() const;

    // The row that shows the order with this Id; none when it is not listed.
    std::optional<int> fila_de_id(std::int64_t id) const;
    // An amount kept as text that is not empty: the total adds only the number it starts with.
    bool monto_es_texto(int fila) const;

    // What the orders' details say, read after the listing; `hoy` is when days are counted from.
    void usar_seguimiento(std::shared_ptr<const SeguimientoLista> seguimiento, std::chrono::sys_days hoy);
    const SeguimientoLista* seguimiento() const { return seguimiento_.get(); }
    std::chrono::sys_days hoy() const { return hoy_; }
    // Shows only the orders waiting for someone in the way asked, the longest waiting first for those
    // told and not collected; `nombre` says it in place of a search. Returns how many.
    int mostrar_pendientes(SeguimientoLista::Pendiente cual, const QString& nombre);
    // How many listed orders wait in each way, by `SeguimientoLista::Pendiente`, counted in one walk.
    std::array<int, 3> contar_pendientes() const;
    // The status of a stored row as listed.
    std::string_view estado_guardado(std::uint32_t guardada) const;

private:
    std::uint32_t guardada(int fila) const
    {
        const auto f = static_cast<std::size_t>(fila);
        return filtro_.activo()  ? filtro_.guardada(f)
               : orden_.activo() ? orden_.guardada(f)
                                 : static_cast<std::uint32_t>(fila);
    }
    std::int64_t id_guardado(std::uint32_t guardada) const { return datos_.id(guardada); }
    QString texto_guardado(std::uint32_t guardada, int columna) const;
    QString explicar_monto_texto(std::uint32_t guardada) const;
    void limpiar();

    // Runs `cambiar`, which changes which stored rows show and in what order, and keeps every
    // persistent index (the selection, the current row) on its order, or drops it if no longer shown.
    void cambiar_vista(const std::function<void()>& cambiar);
    // The view row of each stored row; -1 for one not shown.
    std::vector<int> filas_de(const std::vector<std::uint32_t>& guardadas) const;
    // What SUM adds for each amount kept as text, computed the first time it is wanted after a load.
    const std::vector<store::Valor>& valores_montos_texto() const;

    // The stored rows of the orders the details' digits find.
    std::vector<std::uint32_t> filas_por_digitos(const QString& consulta) const;
    QString texto_seguimiento(std::uint32_t guardada, int columna) const;

    Listado datos_;
    std::shared_ptr<const SeguimientoLista> seguimiento_;
    std::chrono::sys_days hoy_{};
    mutable std::vector<store::Valor> valores_montos_texto_;
    OrdenLista orden_;   // while sorted, the stored row of each row shown
    FiltroLista filtro_; // while searching, the rows shown and their order
};
