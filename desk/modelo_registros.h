#pragma once

#include "comun/enteros_compactos.h"
#include "comun/textos_unicos.h"

#include "store/almacen.h"
#include "store/columnas.h"

#include <QAbstractTableModel>

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

namespace exportar {
struct Valor;
}

// The rows of one listing, kept compactly so that a million of them stay cheap: each column's distinct
// texts once, as UTF-8, with a narrow number per cell; Ids and amounts in plain arrays. It holds no Qt
// object, so that a listing can be read away from the window's thread.
struct Listado {
    static constexpr int columnas_texto = store::columnas_texto;

    EnterosCompactos ids;
    std::array<EnterosCompactos, columnas_texto> celdas; // per column, each row's text number
    std::array<TextosUnicos, columnas_texto> textos;
    // An amount stored as a number, or a NaN that says null or which text of montos_texto it is:
    // SQLite never returns NaN for a stored number, it stores NULL instead.
    std::vector<double> montos;
    TextosUnicos montos_texto;
    // Each row's version, as the store hands it to a save; empty from a store that keeps none.
    EnterosCompactos versiones;
    // Per text column, each distinct text folded (plegado.h) and ended by a NUL, in number order:
    // what sorting and searching compare, folded once per load.
    std::array<std::string, columnas_texto> plegados;
    std::string plegados_montos; // the amounts kept as text, folded like the other texts
    store::FormaSuma forma_suma = store::FormaSuma::simple; // the store's, for totals added here

    std::size_t filas() const { return montos.size(); }
    // Replaces the rows with those the filter lists and returns their total, read from one snapshot;
    // on failure the rows are left empty. When given, `tras_cada_fila` sees the rows read so far after
    // each one; throwing from it stops the read, as does a stop request, folding included.
    store::Valor leer(store::Almacen& almacen, const store::Filtro& filtro,
                      const std::function<void(const Listado&)>& tras_cada_fila = {},
                      std::stop_token parar = {});
    // The rows read so far, ready to be shown while the rest are read.
    Listado copia() const;
    // Forgets every row but keeps the memory, so that the next read of a similar listing allocates nothing.
    void limpiar();

private:
    void reservar(std::size_t filas);
    void agregar(const store::FilaLeida& fila);
    void plegar_textos(const std::stop_token& parar = {});
};

// The listed work orders, in a Listado. A cell's
// QString is made only when the view asks for it, which is for the rows being painted.
//
// Rows are numbered as the view shows them. Sorted, the view walks a permutation of the stored rows
// (32 bits a row) instead of moving them; a sort proxy model would keep far more per row.
class ModeloRegistros : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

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
    // A cell as stored, to write it out (modelo_exportar.cpp): the texts' bytes stay in the model.
    exportar::Valor valor_exportado(int fila, int columna) const;
    // Shows only the rows in which every word of `consulta` appears somewhere, case and accents
    // aside: in one of the texts, in the Id or in the amount as the list shows them; a word that is a
    // whole number, or "#" and one, also finds that Id exactly. A query that goes on from the last one
    // searches only what that one found. Empty, every row shows again. Chosen rows still shown stay chosen.
    void filtrar(const QString& consulta);
    bool filtrando() const { return filtrando_; }
    // Every row held, shown or not.
    int filas_guardadas() const { return static_cast<int>(datos_.montos.size()); }
    // What SQLite's SUM gives over the amounts of the rows shown, met in the store's order as SUM
    // meets them; an amount kept as text counts as SUM counts it.
    store::Valor suma_mostrada() const;

    // The row that shows the order with this Id; none when it is not listed.
    std::optional<int> fila_de_id(std::int64_t id) const;
    // An amount kept as text that is not empty: the total adds only the number it starts with.
    bool monto_es_texto(int fila) const;

private:
    std::uint32_t guardada(int fila) const
    {
        const auto f = static_cast<std::size_t>(fila);
        return filtrando_ ? vista_[f] : orden_.empty() ? static_cast<std::uint32_t>(fila) : orden_[f];
    }
    std::int64_t id_guardado(std::uint32_t guardada) const
    {
        return static_cast<std::int64_t>(datos_.ids[guardada]);
    }
    QString texto_guardado(std::uint32_t guardada, int columna) const;
    QString explicar_monto_texto(std::uint32_t guardada) const;
    // The number among datos_.montos_texto of an amount kept as text; none for a number or null.
    std::optional<std::uint32_t> numero_monto_texto(std::uint32_t guardada) const;
    void limpiar();

    // Sorting (modelo_orden.cpp): each gives the stored rows in the new order.
    std::vector<std::uint32_t> ordenar_ids(bool descendente) const;
    std::vector<std::uint32_t> ordenar_textos(int columna, bool descendente) const;
    std::vector<std::uint32_t> ordenar_montos(bool descendente) const;
    // Runs `cambiar`, which changes which stored rows show and in what order, and keeps every
    // persistent index (the selection, the current row) on its order, or drops it if no longer shown.
    void cambiar_vista(const std::function<void()>& cambiar);
    // The view row of each stored row; -1 for one not shown.
    std::vector<int> filas_de(const std::vector<std::uint32_t>& guardadas) const;
    // The filter (modelo_filtro.cpp): whether a stored row holds a folded word, and the shown rows
    // rebuilt from filas_filtro_ in the current order.
    struct Palabra;
    bool contiene(std::uint32_t guardada, const Palabra& palabra) const;
    bool contiene_en_numeros(std::uint32_t guardada, const Palabra& palabra) const; // Id or amount
    // Few rows left are searched in their own folded texts rather than in every distinct text.
    struct Pocas;
    bool son_pocas(std::size_t candidatas) const;
    Pocas plegar_filas(const std::vector<std::uint32_t>& candidatas) const;
    void rehacer_vista();
    // What SUM adds for the n-th text amount, computed the first time it is wanted after a load.
    const store::Valor& valor_monto_texto(std::uint32_t numero) const;

    Listado datos_;
    mutable std::vector<store::Valor> valores_montos_texto_;
    std::vector<std::uint32_t> orden_; // the stored row of each view row while sorted

    bool filtrando_ = false;
    std::string consulta_;                   // the folded query the shown rows answer
    std::vector<std::uint8_t> filas_filtro_; // per stored row, whether it answers the query
    std::vector<std::uint32_t> vista_;       // the stored row of each view row while filtering
};
