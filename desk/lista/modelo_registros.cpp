/*
 * Presents a Listado to Qt's views as a table, making cell texts on request. A view row becomes a
 * stored row through guardada(): by the filter's list while searching, else by the sort's while
 * sorted, else unchanged. Loading replaces the rows inside a model reset or a row insertion, while
 * sort, filtrar and mostrar_pendientes change only the view, through cambiar_vista, which carries
 * the persistent indexes over. The sort, the filter and the cached values of text amounts refer to
 * the present listing by number, so they must not outlive it.
 */
#include "desk/lista/modelo_registros.h"

#include "desk/orden/montos.h"

#include "document/exportar_tabla.h"
#include "store/numeros.h"
#include "store/suma.h"

#include <QColor>
#include <QDateTime>

#include <algorithm>
#include <cmath>
#include <exception>
#include <numeric>

namespace {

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
constexpr qsizetype largo_maximo_aviso = 2000;

QString recortar(const QString& texto, qsizetype largo)
{
    // The ellipsis comes on top of the limit: a text of 600 UTF-16 units cut at 500 gives 501.
    return texto.size() > largo ? texto.left(largo) + QChar(0x2026) : texto;
}

} // namespace

int ModeloRegistros::rowCount(const QModelIndex& padre) const
{
    // Cells have no children; answering with rows here would make the table look like a tree to
    // Qt.
    if (padre.isValid())
        return 0;
    return static_cast<int>(filtro_.activo() ? filtro_.filas() : datos_.filas());
}

int ModeloRegistros::columnCount(const QModelIndex& padre) const
{
    return padre.isValid() ? 0 : columnas_mostrables;
}

QVariant ModeloRegistros::data(const QModelIndex& indice, int rol) const
{
    if (!indice.isValid())
        return {};
    switch (rol) {
    case Qt::DisplayRole:
        // A cell shows a dozen letters; eliding a stored megabyte on every paint would freeze the list.
        return recortar(texto(indice.row(), indice.column()), largo_maximo_celda);
    case Qt::ToolTipRole: {
        // This test must come first, because explicar_monto_texto takes the text's number without
        // checking that there is one.
        if (indice.column() == store::Monto && monto_es_texto(indice.row()))
            return explicar_monto_texto(guardada(indice.row()));
        // The whole text of a cell too narrow for it; a tooltip of a megabyte would be no use.
        QString celda = recortar(texto(indice.row(), indice.column()), largo_maximo_aviso);
        return celda.isEmpty() ? QVariant() : QVariant(celda);
    }
    case Qt::ForegroundRole:
        if (indice.column() == store::Monto && monto_es_texto(indice.row()))
            return QColor(0xc6, 0x28, 0x28);
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(Qt::Alignment(Qt::AlignCenter));
    default:
        return {};
    }
}

QVariant ModeloRegistros::headerData(int seccion, Qt::Orientation orientacion, int rol) const
{
    if (orientacion != Qt::Horizontal || seccion < 0 || seccion >= columnas_mostrables)
        return {};
    if (rol == Qt::DisplayRole) {
        // The two columns past the store's have no entry in store::columnas, so they are answered
        // before that array is indexed.
        if (seccion == columna_telefono)
            return QStringLiteral("Teléfono");
        if (seccion == columna_aviso)
            return QStringLiteral("Avisado hace");
        return QString::fromLatin1(store::columnas[static_cast<std::size_t>(seccion)].encabezado);
    }
    if (rol == Qt::ToolTipRole && seccion == columna_aviso)
        return QStringLiteral("Días desde el último aviso al cliente");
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
    return texto_guardado(guardada(fila), columna);
}

QString ModeloRegistros::texto_guardado(std::uint32_t guardada, int columna) const
{
    const std::size_t f = guardada;
    std::string_view valor;
    // The order of these cases matters: the extra columns lie past the end of lugar_texto, and Id
    // and amount are kept apart from the text columns. Only what is left may be looked up by its
    // place among the texts.
    if (columna >= store::columnas_registro) {
        return texto_seguimiento(guardada, columna);
    } else if (columna == store::Id) {
        return QString::number(id_guardado(guardada));
    } else if (columna == store::Monto) {
        const double monto = datos_.montos[f];
        if (!std::isnan(monto))
            return QString::fromStdString(store::texto_numero(monto));
        const auto numero = datos_.numero_monto_texto(f);
        // Neither a number nor a text, so the amount is null and the cell stays blank.
        if (!numero)
            return {};
        valor = datos_.montos_texto.texto(*numero);
    } else {
        const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(columna)]);
        valor = datos_.textos[c].texto(static_cast<std::uint32_t>(datos_.celdas[c][f]));
    }
    return texto_utf8(valor);
}

QString ModeloRegistros::texto_seguimiento(std::uint32_t guardada, int columna) const
{
    // The details are read after the listing, so the rows can be painted before there are any;
    // both columns are blank until then.
    if (!seguimiento_)
        return {};
    const std::int64_t id = id_guardado(guardada);
    if (columna == columna_telefono)
        return texto_utf8(seguimiento_->telefono(id));
    const std::optional<int> dias = seguimiento_->dias_desde_aviso(
        id, hoy_, std::chrono::seconds(QDateTime::currentDateTime().offsetFromUtc()));
    if (!dias)
        return {};
    // A negative count, from a notice dated after hoy_, reads the same as one of today.
    if (*dias <= 0)
        return QStringLiteral("hoy");
    return *dias == 1 ? QStringLiteral("1 día") : QStringLiteral("%1 días").arg(*dias);
}

store::Leida ModeloRegistros::leida(int fila) const
{
    const std::uint32_t f = guardada(fila);
    store::Leida leida;
    leida.registro.id = id_guardado(f);
    // Columns without a text member are passed over here; the Id is already set and the amount
    // follows below.
    for (int posicion = 0; posicion < store::columnas_registro; ++posicion)
        if (const auto campo = store::columnas[static_cast<std::size_t>(posicion)].texto) {
            const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(posicion)]);
            leida.registro.*campo = datos_.textos[c].texto(static_cast<std::uint32_t>(datos_.celdas[c][f]));
        }
    // The number goes over as the stored double, not through its shown text, so formatting cannot
    // alter it. A null amount sets nothing and leaves the field as it was made.
    const double monto = datos_.montos[f];
    if (!std::isnan(monto))
        leida.registro.monto = monto;
    else if (const auto numero = datos_.numero_monto_texto(f))
        leida.registro.monto = std::string(datos_.montos_texto.texto(*numero));
    // With no versions kept the vector is empty and the version stays at its default.
    if (f < datos_.versiones.size())
        leida.version = static_cast<std::int64_t>(datos_.versiones[f]);
    return leida;
}

// Tells the views nothing, so it has to run between beginResetModel and endResetModel, as its
// callers do. The details and hoy_ stay, since they are looked up by Id and not by row.
void ModeloRegistros::limpiar()
{
    // Everything keeps its capacity, so the next reload of a large list allocates nothing.
    datos_.limpiar();
    valores_montos_texto_.clear();
    orden_.vaciar();
    filtro_.vaciar();
}

std::optional<int> ModeloRegistros::fila_de_id(std::int64_t id) const
{
    // Ids are held unsigned, so the one sought is converted the same way: -1 is compared as the
    // largest 64-bit value.
    const auto buscado = static_cast<std::uint64_t>(id);
    const std::size_t filas = datos_.filas();
    std::size_t guardada = 0;
    while (guardada < filas && datos_.ids[guardada] != buscado)
        ++guardada;
    if (guardada == filas)
        return std::nullopt;
    // The order may be listed but hidden by the search; filas_de then gives -1, which is reported
    // as none.
    const int fila = filas_de({static_cast<std::uint32_t>(guardada)}).front();
    return fila < 0 ? std::nullopt : std::optional<int>(fila);
}

bool ModeloRegistros::monto_es_texto(int fila) const
{
    const auto numero = datos_.numero_monto_texto(guardada(fila));
    // An empty text is left out, so such a cell gets neither the red colour nor the explanation.
    return numero && !datos_.montos_texto.texto(*numero).empty();
}

const std::vector<store::Valor>& ModeloRegistros::valores_montos_texto() const
{
    // Empty while there are texts means not computed yet. The values are indexed by text number,
    // so whatever replaces datos_ must clear them, as limpiar and completar do.
    if (valores_montos_texto_.empty() && datos_.montos_texto.cantidad() > 0) {
        std::vector<std::string_view> textos;
        textos.reserve(datos_.montos_texto.cantidad());
        for (std::uint32_t n = 0; n < datos_.montos_texto.cantidad(); ++n)
            textos.push_back(datos_.montos_texto.texto(n));
        valores_montos_texto_ = store::valores_en_suma(textos);
    }
    return valores_montos_texto_;
}

QString ModeloRegistros::explicar_monto_texto(std::uint32_t guardada) const
{
    const std::uint32_t numero = *datos_.numero_monto_texto(guardada);
    const std::string_view texto = datos_.montos_texto.texto(numero);
    QString aviso =
        QStringLiteral("Monto guardado como texto («%1»): ").arg(recortar(texto_utf8(texto), 100));
    aviso += QStringLiteral("el total lo suma como %1.").arg(texto_sumado(valores_montos_texto()[numero]));
    // The same reading the amount's field suggests while it is typed.
    if (const QString sugerido = sugerir_monto(texto_utf8(texto)); !sugerido.isEmpty())
        aviso += QStringLiteral(" Escriba %1 y guarde la orden.").arg(sugerido);
    else
        aviso += QStringLiteral(" Escriba solo el número, con punto para los decimales, y guarde la orden.");
    return aviso;
}

Listado ModeloRegistros::tomar_listado()
{
    beginResetModel();
    limpiar();
    // Moved only after limpiar, so what is handed over has no rows but keeps its capacity. The
    // assignment below gives datos_ a known empty state, as a moved-from object's contents are not
    // specified.
    Listado tomado = std::move(datos_);
    datos_ = Listado{};
    endResetModel();
    return tomado;
}

void ModeloRegistros::vaciar()
{
    beginResetModel();
    limpiar();
    endResetModel();
}

store::Valor ModeloRegistros::cargar(store::Almacen& almacen, const store::Filtro& filtro)
{
    beginResetModel();
    store::Valor total;
    try {
        limpiar();
        total = datos_.leer(almacen, filtro);
    } catch (...) {
        // The reset has to be closed on failure too, or the views would go on waiting for its end.
        // By now leer has emptied the rows, so they find an empty table.
        endResetModel();
        throw;
    }
    endResetModel();
    return total;
}

// Relies on the rows shown being the first ones of the new listing, in the same order. With 200
// shown and 1000 read, rows 200 to 999 are announced as inserted and indexes on the first 200 stay
// valid. When sorted, filtered or left with fewer rows, view rows and stored rows no longer line
// up that way, so the whole model is reset instead.
void ModeloRegistros::completar(Listado&& listado)
{
    const int mostradas = filas_guardadas();
    const int todas = static_cast<int>(listado.filas());
    if (filtro_.activo() || orden_.activo() || todas < mostradas) {
        adoptar(std::move(listado));
        return;
    }
    if (todas > mostradas)
        beginInsertRows({}, mostradas, todas - 1);
    datos_ = std::move(listado);
    // The cached values are numbered by the former listing's texts, and the new one may hold more
    // of them.
    valores_montos_texto_.clear();
    if (todas > mostradas)
        endInsertRows();
}

void ModeloRegistros::adoptar(Listado&& listado)
{
    // The sort and the filter hold row numbers of the old listing, so limpiar drops both before
    // the new rows come in, and the list starts in the store's order.
    beginResetModel();
    limpiar();
    datos_ = std::move(listado);
    endResetModel();
}

// Takes only the store's own columns, since a column other than Id and amount is looked up in
// lugar_texto. Texts are not copied here, so a value should be used before the rows are replaced.
exportar::Valor ModeloRegistros::valor_exportado(int fila, int columna) const
{
    const std::uint32_t f = guardada(fila);
    if (columna == store::Id)
        return exportar::Valor::de_entero(id_guardado(f));
    if (columna == store::Monto) {
        const double monto = datos_.montos[f];
        if (!std::isnan(monto))
            return exportar::Valor::de_numero(monto);
        if (const auto numero = datos_.numero_monto_texto(f))
            return exportar::Valor::de_texto(datos_.montos_texto.texto(*numero));
        return {};
    }
    const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(columna)]);
    return exportar::Valor::de_texto(datos_.textos[c].texto(static_cast<std::uint32_t>(datos_.celdas[c][f])));
}

void ModeloRegistros::sort(int columna, Qt::SortOrder orden)
{
    // A column out of range or an empty listing leaves nothing to sort, but an active sort lets
    // the call through, so that -1 can undo it.
    if ((columna < 0 || columna >= store::columnas_registro || datos_.filas() == 0) && !orden_.activo())
        return;
    cambiar_vista([&] {
        orden_.ordenar(datos_, columna, orden == Qt::DescendingOrder);
        // The filter keeps its own list of shown rows, and guardada() asks it first. Without this
        // step a search in progress would go on showing the old order.
        if (filtro_.activo())
            filtro_.reordenar(orden_.guardadas());
    });
}

void ModeloRegistros::filtrar(const QString& consulta)
{
    // Searching happens before cambiar_vista, which must still find the old view in place to note
    // which orders the indexes are on.
    auto hallazgo = filtro_.buscar(datos_, consulta.toStdString());
    if (!hallazgo)
        return;
    // A phone or serial typed however it was written finds its order too, by the details' digits.
    if (const std::vector<std::uint32_t> por_digitos = filas_por_digitos(consulta); !por_digitos.empty()) {
        std::vector<std::uint32_t>& guardadas = hallazgo->guardadas;
        // The rows found may be in shown order, while set_difference and inplace_merge need
        // ascending ones, hence a sorted copy. With {7, 2} found and {2, 5} by digits, the copy is
        // {2, 7}, only 5 is missing, and the merge gives {2, 5, 7}. If nothing is missing the
        // original list and its order are kept.
        std::vector<std::uint32_t> ya(guardadas);
        std::sort(ya.begin(), ya.end());
        std::vector<std::uint32_t> faltan;
        std::set_difference(por_digitos.begin(), por_digitos.end(), ya.begin(), ya.end(),
                            std::back_inserter(faltan));
        if (!faltan.empty()) {
            // In the store's order, which the shown sort then puts in its own.
            ya.insert(ya.end(), faltan.begin(), faltan.end());
            std::inplace_merge(ya.begin(), ya.end() - static_cast<std::ptrdiff_t>(faltan.size()), ya.end());
            guardadas = std::move(ya);
            hallazgo->en_orden = false;
        }
    }
    cambiar_vista([&] { filtro_.mostrar(std::move(*hallazgo), datos_.filas(), orden_.guardadas()); });
}

// The rows come out ascending because the stored rows are walked in order, and filtrar's
// set_difference depends on that. The binary search in turn needs por_digitos to give its Ids in
// ascending order.
std::vector<std::uint32_t> ModeloRegistros::filas_por_digitos(const QString& consulta) const
{
    std::vector<std::uint32_t> filas;
    if (!seguimiento_)
        return filas;
    const std::vector<std::int64_t> ids = seguimiento_->por_digitos(consulta.toStdString());
    if (ids.empty())
        return filas;
    for (std::uint32_t guardada = 0; guardada < datos_.filas(); ++guardada)
        if (std::binary_search(ids.begin(), ids.end(), id_guardado(guardada)))
            filas.push_back(guardada);
    return filas;
}

void ModeloRegistros::usar_seguimiento(std::shared_ptr<const SeguimientoLista> seguimiento,
                                       std::chrono::sys_days hoy)
{
    seguimiento_ = std::move(seguimiento);
    hoy_ = hoy;
    // Only the two columns fed by the details are repainted. With no rows the last index would be
    // at row -1, which is not valid.
    if (rowCount() > 0)
        emit dataChanged(index(0, columna_telefono), index(rowCount() - 1, columna_aviso));
}

// The view points into the listing's own texts, so it must not be kept past a reload.
std::string_view ModeloRegistros::estado_guardado(std::uint32_t guardada) const
{
    const auto c = static_cast<std::size_t>(store::lugar_texto[store::Estado]);
    return datos_.textos[c].texto(static_cast<std::uint32_t>(datos_.celdas[c][guardada]));
}

std::array<int, 3> ModeloRegistros::contar_pendientes() const
{
    // Without details an empty object answers instead, so the walk below needs no separate case.
    SeguimientoLista vacio;
    const SeguimientoLista& seguimiento = seguimiento_ ? *seguimiento_ : vacio;
    std::array<int, 3> cuantas{};
    // One walk of a million rows, each row's Id and status read once for the three ways; each way keeps
    // its own place in the details, as each asks them differently.
    std::array<std::size_t, 3> pistas{};
    for (std::uint32_t guardada = 0; guardada < datos_.filas(); ++guardada) {
        const std::int64_t id = id_guardado(guardada);
        const std::string_view estado = estado_guardado(guardada);
        // The position in the array is cast to Pendiente, so the values of that enumeration must
        // stay 0, 1 and 2 in step with the counts returned.
        for (std::size_t cual = 0; cual < cuantas.size(); ++cual)
            cuantas[cual] += seguimiento.pendiente(static_cast<SeguimientoLista::Pendiente>(cual), id, estado,
                                                   hoy_, pistas[cual]);
    }
    return cuantas;
}

int ModeloRegistros::mostrar_pendientes(SeguimientoLista::Pendiente cual, const QString& nombre)
{
    SeguimientoLista vacio;
    const SeguimientoLista& seguimiento = seguimiento_ ? *seguimiento_ : vacio;
    FiltroLista::Hallazgo hallazgo;
    // Not a query anyone types: a control character leads it.
    hallazgo.consulta = "\x01" + nombre.toStdString();
    std::size_t pista = 0;
    for (std::uint32_t guardada = 0; guardada < datos_.filas(); ++guardada)
        if (seguimiento.pendiente(cual, id_guardado(guardada), estado_guardado(guardada), hoy_, pista))
            hallazgo.guardadas.push_back(guardada);
    if (cual == SeguimientoLista::Pendiente::sin_retirar) {
        // The earliest notice comes first, which is the longest wait. Being stable, the sort
        // leaves orders told at the same time in the store's order.
        std::stable_sort(
            hallazgo.guardadas.begin(), hallazgo.guardadas.end(), [&](std::uint32_t a, std::uint32_t b) {
                return seguimiento.hora_aviso(id_guardado(a)) < seguimiento.hora_aviso(id_guardado(b));
            });
        // Tells mostrar to keep this order instead of arranging the rows by the store's or the
        // current sort's.
        hallazgo.en_orden = true;
    }
    // Counted now because the rows are moved into the filter on the next line.
    const int cuantas = static_cast<int>(hallazgo.guardadas.size());
    cambiar_vista([&] { filtro_.mostrar(std::move(hallazgo), datos_.filas(), orden_.guardadas()); });
    return cuantas;
}

store::Valor ModeloRegistros::suma_mostrada() const
{
    // The values go in by text number, so a text shared by many rows is converted once.
    return filtro_.sumar(datos_, valores_montos_texto());
}

// View rows are turned into stored rows before the change and back afterwards, since only the
// stored numbers mean the same on both sides. An index on view row 0 showing stored row 7 moves to
// view row 3 if that is where 7 shows next.
void ModeloRegistros::cambiar_vista(const std::function<void()>& cambiar)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    // Taken after the signal, because selection models make their persistent indexes while
    // answering it; a list taken earlier would miss them.
    const QModelIndexList antes = persistentIndexList();
    std::vector<std::uint32_t> guardadas;
    guardadas.reserve(static_cast<std::size_t>(antes.size()));
    for (const QModelIndex& indice : antes)
        guardadas.push_back(guardada(indice.row()));
    std::exception_ptr fallo;
    try {
        cambiar();
    } catch (...) {
        // Left in the store's order, which needs nothing more.
        orden_.soltar();
        // Kept rather than thrown at once: the layout change is already announced, so the indexes
        // must be moved and layoutChanged sent before the caller hears of the failure.
        fallo = std::current_exception();
    }

    QModelIndexList despues;
    despues.reserve(antes.size());
    // Has to follow the change, as filas_de reads the view as it is now.
    const std::vector<int> filas = filas_de(guardadas);
    // A row of -1 makes index() return an invalid one, and that is how Qt is told to drop the
    // index of an order no longer shown.
    for (qsizetype i = 0; i < antes.size(); ++i)
        despues.append(index(filas[static_cast<std::size_t>(i)], antes[i].column()));
    changePersistentIndexList(antes, despues);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (fallo)
        std::rethrow_exception(fallo);
}

std::vector<int> ModeloRegistros::filas_de(const std::vector<std::uint32_t>& guardadas) const
{
    // A whole inverse only when many rows are wanted; -1 for a row not shown.
    std::vector<int> filas(guardadas.size(), -1);
    // The inverse takes one walk and an int for each stored row, about 4 MB for a million, however
    // many rows are asked for. Up to eight are instead sought one by one, without that memory, at
    // the cost of up to eight walks of the view.
    if (guardadas.size() > 8) {
        // Sized by the stored rows and not the shown ones, as it is indexed by stored row; those
        // the search hides keep their -1.
        std::vector<int> inversa(datos_.filas(), -1);
        for (int fila = 0; fila < rowCount(); ++fila)
            inversa[guardada(fila)] = fila;
        for (std::size_t i = 0; i < guardadas.size(); ++i)
            filas[i] = inversa[guardadas[i]];
        return filas;
    }
    for (std::size_t i = 0; i < guardadas.size(); ++i)
        for (int fila = 0; fila < rowCount(); ++fila)
            if (guardada(fila) == guardadas[i]) {
                filas[i] = fila;
                // A stored row shows at most once, so the first match is the only one.
                break;
            }
    return filas;
}
