#include "modelo_registros.h"

#include "store/numeros.h"

#include <bit>
#include <cmath>
#include <filesystem>
#include <system_error>

namespace {

// A quiet NaN carries 51 free bits; numbers of texts need 32, one more value says null.
constexpr std::uint64_t nan_base = 0x7ff8'0000'0000'0000;
constexpr std::uint64_t monto_nulo = 0x1'0000'0000;

double nan_con_carga(std::uint64_t carga)
{
    return std::bit_cast<double>(nan_base | carga);
}

std::uint64_t carga_nan(double valor)
{
    return std::bit_cast<std::uint64_t>(valor) & ~nan_base;
}

// Qt's UTF-8 decoding drops a leading byte-order mark; a stored text keeps it, so that saving the form
// unchanged stores the same bytes.
QString texto_utf8(std::string_view utf8)
{
    constexpr std::string_view bom = "\xEF\xBB\xBF";
    if (utf8.substr(0, bom.size()) != bom)
        return QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
    utf8.remove_prefix(bom.size());
    return QChar(0xFEFF) + QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

constexpr qsizetype largo_maximo_celda = 500;

} // namespace

int ModeloRegistros::rowCount(const QModelIndex& padre) const
{
    return padre.isValid() ? 0 : static_cast<int>(montos_.size());
}

int ModeloRegistros::columnCount(const QModelIndex& padre) const
{
    return padre.isValid() ? 0 : store::columnas_registro;
}

QVariant ModeloRegistros::data(const QModelIndex& indice, int rol) const
{
    if (!indice.isValid())
        return {};
    if (rol == Qt::DisplayRole) {
        // A cell shows a dozen letters; eliding a stored megabyte on every paint would freeze the list.
        QString celda = texto(indice.row(), indice.column());
        if (celda.size() > largo_maximo_celda)
            celda = celda.left(largo_maximo_celda) + QChar(0x2026);
        return celda;
    }
    if (rol == Qt::TextAlignmentRole)
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    return {};
}

QVariant ModeloRegistros::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    if (orientacion != Qt::Horizontal || seccion < 0 || seccion >= store::columnas_registro)
        return {};
    if (rol == Qt::DisplayRole)
        return QString::fromLatin1(store::columnas[static_cast<std::size_t>(seccion)].encabezado);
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
    std::string_view valor;
    if (columna == store::Id) {
        return QString::number(id(fila));
    } else if (columna == store::Monto) {
        const double monto = montos_[f];
        if (!std::isnan(monto))
            return QString::fromStdString(store::texto_numero(monto));
        const std::uint64_t marca = carga_nan(monto);
        if (marca == monto_nulo)
            return {};
        valor = montos_texto_.texto(static_cast<std::uint32_t>(marca));
    } else {
        const auto c = static_cast<std::size_t>(columna - store::Nombre);
        valor = textos_[c].texto(static_cast<std::uint32_t>(celdas_[c][f]));
    }
    return texto_utf8(valor);
}

void ModeloRegistros::limpiar()
{
    // Everything keeps its capacity, so the next reload of a large list allocates nothing.
    ids_.clear();
    montos_.clear();
    montos_texto_.limpiar();
    for (auto& columna : celdas_)
        columna.clear();
    for (auto& columna : textos_)
        columna.limpiar();
}

void ModeloRegistros::reservar(const std::filesystem::path& archivo)
{
    // The file's size bounds how many rows a full listing holds; pages not written to cost no memory.
    std::error_code error;
    const auto tamano = std::filesystem::file_size(archivo, error);
    if (error)
        return;
    const std::size_t filas = tamano / 64 + 16;
    ids_.reserve(filas);
    montos_.reserve(filas);
    for (auto& columna : celdas_)
        columna.reserve(filas);
}

void ModeloRegistros::agregar(const store::Fila& fila)
{
    ids_.push_back(static_cast<std::uint64_t>(fila.entero(store::Id)));
    for (int columna = store::Nombre; columna <= store::Estado; ++columna) {
        const auto c = static_cast<std::size_t>(columna - store::Nombre);
        celdas_[c].push_back(textos_[c].agregar(fila.texto(columna)));
    }
    if (fila.es_numero(store::Monto))
        montos_.push_back(fila.real(store::Monto));
    else if (fila.es_nulo(store::Monto))
        montos_.push_back(nan_con_carga(monto_nulo));
    else
        montos_.push_back(nan_con_carga(montos_texto_.agregar(fila.texto(store::Monto))));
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
        reservar(conexion.archivo());
        conexion.recorrer_registros(sql, parametros, [this](const store::Fila& fila) { agregar(fila); });
    } catch (...) {
        limpiar();
        endResetModel();
        throw;
    }
    endResetModel();
}
