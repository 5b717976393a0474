#pragma once

#include "comun/enteros_compactos.h"
#include "comun/textos_unicos.h"

#include "store/columnas.h"
#include "store/conexion.h"

#include <QAbstractTableModel>

#include <array>
#include <cstdint>
#include <filesystem>
#include <vector>

// The listed work orders, kept compactly so that a million of them stay cheap: each column's distinct
// texts once, as UTF-8, with a narrow number per cell; Ids and amounts in plain arrays. A cell's
// QString is made only when the view asks for it, which is for the rows being painted.
class ModeloRegistros : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;

    int rowCount(const QModelIndex& padre = {}) const override;
    int columnCount(const QModelIndex& padre = {}) const override;
    QVariant data(const QModelIndex& indice, int rol = Qt::DisplayRole) const override;
    QVariant headerData(int seccion, Qt::Orientation orientacion, int rol = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& indice) const override;

    // Removes every row.
    void vaciar();
    // Replaces the rows with those of a listing query; on failure the list is left empty.
    void cargar(store::Conexion& conexion, std::string_view sql, const store::Parametros& parametros);

    std::int64_t id(int fila) const
    {
        return static_cast<std::int64_t>(ids_[static_cast<std::size_t>(fila)]);
    }
    // A cell as the list shows it.
    QString texto(int fila, int columna) const;

private:
    static constexpr int columnas_texto = store::Estado - store::Nombre + 1;

    void agregar(const store::Fila& fila);
    void reservar(const std::filesystem::path& archivo);
    void limpiar();

    EnterosCompactos ids_;
    std::array<EnterosCompactos, columnas_texto> celdas_; // per column, each row's text number
    std::array<TextosUnicos, columnas_texto> textos_;
    // An amount stored as a number, or a NaN that says null or which text of montos_texto_ it is:
    // SQLite never returns NaN for a stored number, it stores NULL instead.
    std::vector<double> montos_;
    TextosUnicos montos_texto_;
};
