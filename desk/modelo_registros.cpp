#include "modelo_registros.h"

#include "store/esquema.h"

#include <charconv>
#include <cmath>
#include <filesystem>
#include <limits>
#include <stdexcept>
#include <system_error>

namespace {

const char* const encabezados[store::columnas_registro] = {
    "ID", "Nombre", "Producto", "Fecha", "Marca", "Falla", "Reparacion", "Estado", "Monto"};

} // namespace

std::string texto_numero(double valor)
{
    // SQLite reads 9e999 back as infinity; "inf" it would keep as text.
    if (std::isinf(valor))
        return valor > 0 ? "9e999" : "-9e999";
    char texto[32];
    const auto resultado = std::to_chars(std::begin(texto), std::end(texto), valor);
    return {texto, resultado.ptr};
}

int ModeloRegistros::rowCount(const QModelIndex& padre) const
{
    return padre.isValid() ? 0 : static_cast<int>(ids_.size());
}

int ModeloRegistros::columnCount(const QModelIndex& padre) const
{
    return padre.isValid() ? 0 : store::columnas_registro;
}

QVariant ModeloRegistros::data(const QModelIndex& indice, int rol) const
{
    if (!indice.isValid())
        return {};
    if (rol == Qt::DisplayRole)
        return texto(indice.row(), indice.column());
    if (rol == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

QVariant ModeloRegistros::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    if (orientacion != Qt::Horizontal || seccion < 0 || seccion >= store::columnas_registro)
        return {};
    if (rol == Qt::DisplayRole)
        return QString::fromLatin1(encabezados[seccion]);
    if (rol == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

Qt::ItemFlags ModeloRegistros::flags(const QModelIndex& indice) const
{
    return indice.isValid() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable : Qt::NoItemFlags;
}

QString ModeloRegistros::texto(int fila, int columna) const
{
    const auto f = static_cast<std::size_t>(fila);
    if (columna == store::Id)
        return QString::number(ids_[f]);
    if (columna == store::Monto) {
        switch (tipos_monto_[f]) {
        case TipoMonto::nulo:
            return {};
        case TipoMonto::numero:
            return QString::fromStdString(texto_numero(montos_[f]));
        case TipoMonto::texto:
            break;
        }
    }
    const std::string_view valor = celda(f, columna - 1);
    return QString::fromUtf8(valor.data(), static_cast<qsizetype>(valor.size()));
}

std::string_view ModeloRegistros::celda(std::size_t fila, int ranura) const
{
    const std::size_t base = fila * textos_por_fila;
    const std::uint32_t inicio = ranura == 0 ? 0 : fines_[base + static_cast<std::size_t>(ranura) - 1];
    const std::uint32_t fin = fines_[base + static_cast<std::size_t>(ranura)];
    return std::string_view(textos_).substr(inicios_[fila] + inicio, fin - inicio);
}

void ModeloRegistros::limpiar()
{
    // clear() keeps the capacity, so the next reload of a large list allocates nothing.
    ids_.clear();
    montos_.clear();
    tipos_monto_.clear();
    textos_.clear();
    inicios_.clear();
    fines_.clear();
}

void ModeloRegistros::reservar()
{
    // The file's size bounds what a full listing holds; pages not written to cost no memory.
    std::error_code error;
    const auto tamano = std::filesystem::file_size(store::sql::nombre_base_datos, error);
    if (error)
        return;
    const std::size_t filas = tamano / 64 + 16;
    ids_.reserve(filas);
    montos_.reserve(filas);
    tipos_monto_.reserve(filas);
    inicios_.reserve(filas);
    fines_.reserve(filas * textos_por_fila);
    textos_.reserve(tamano);
}

void ModeloRegistros::agregar(const store::Fila& fila)
{
    const std::size_t inicio = textos_.size();
    inicios_.push_back(inicio);
    for (int columna = store::Nombre; columna <= store::Estado; ++columna) {
        textos_.append(fila.texto(columna));
        const std::size_t largo = textos_.size() - inicio;
        if (largo > std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("un registro tiene textos demasiado largos para la lista");
        fines_.push_back(static_cast<std::uint32_t>(largo));
    }
    ids_.push_back(fila.entero(store::Id));
    if (fila.es_numero(store::Monto)) {
        tipos_monto_.push_back(TipoMonto::numero);
        montos_.push_back(fila.real(store::Monto));
    } else {
        tipos_monto_.push_back(fila.es_nulo(store::Monto) ? TipoMonto::nulo : TipoMonto::texto);
        montos_.push_back(0.0);
        textos_.append(fila.texto(store::Monto));
    }
    const std::size_t largo = textos_.size() - inicio;
    if (largo > std::numeric_limits<std::uint32_t>::max())
        throw std::length_error("un registro tiene textos demasiado largos para la lista");
    fines_.push_back(static_cast<std::uint32_t>(largo));
}

void ModeloRegistros::vaciar()
{
    beginResetModel();
    limpiar();
    endResetModel();
}

void ModeloRegistros::cargar(store::Conexion& conexion, std::string_view sql,
                             const store::Parametros& parametros)
{
    beginResetModel();
    try {
        limpiar();
        reservar();
        conexion.recorrer(sql, parametros, [this](const store::Fila& fila) { agregar(fila); });
    } catch (...) {
        limpiar();
        endResetModel();
        throw;
    }
    endResetModel();
}
