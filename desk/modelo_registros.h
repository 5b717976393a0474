#pragma once

#include "store/conexion.h"

#include <QAbstractTableModel>

#include <cstdint>
#include <string>
#include <vector>

// The listed work orders, kept compactly so that a million of them stay cheap: the texts of every
// row in one UTF-8 buffer, Ids and amounts in plain arrays. A cell's QString is made only when the
// view asks for it, which is for the rows being painted.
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

    std::int64_t id(int fila) const { return ids_[static_cast<std::size_t>(fila)]; }
    // A cell as the list shows it.
    QString texto(int fila, int columna) const;

private:
    enum class TipoMonto : std::uint8_t { nulo, numero, texto };
    static constexpr int textos_por_fila = 8; // Nombre..Estado, then the amount when stored as text

    void agregar(const store::Fila& fila);
    std::string_view celda(std::size_t fila, int ranura) const;
    void reservar();
    void limpiar();

    std::vector<std::int64_t> ids_;
    std::vector<double> montos_;
    std::vector<TipoMonto> tipos_monto_;
    std::string textos_;
    std::vector<std::uint64_t> inicios_; // where each row's texts begin in textos_
    std::vector<std::uint32_t> fines_;   // where each text ends, counted from its row's beginning
};

// The shortest text that reads back as the same double, so a copied amount saves unchanged.
std::string texto_numero(double valor);
