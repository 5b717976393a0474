/*
 * Keeps the list's rows column by column and serves them to Qt's views. A text cell is only a
 * number into its column's table of texts, and an amount is a double that, when it is a NaN,
 * carries the number of a stored text or a mark for null. Views ask by shown row, which guardada()
 * turns into a stored row before a column is read. Listado::leer adds rows one at a time and folds
 * the texts once the last is in. Loading, adopting or emptying a listing also drops the order, the
 * filter and the cached amounts, since they refer to the old rows.
 */
#include "modelo_registros.h"

#include "montos.h"
#include "plegado.h"

#include "store/numeros.h"
#include "store/suma.h"

#include <QColor>

#include <bit>
#include <cmath>

namespace {

// A quiet NaN carries 51 free bits; numbers of texts need 32, one more value says null.
constexpr std::uint64_t nan_base = 0x7ff8'0000'0000'0000;
// This is 2^32, one above the largest 32-bit text number, so it cannot be mistaken for a text.
constexpr std::uint64_t monto_nulo = 0x1'0000'0000;

// The payload goes into the low bits: text number 5 becomes 0x7ff8000000000005.
double nan_con_carga(std::uint64_t carga)
{
    return std::bit_cast<double>(nan_base | carga);
}

// Meaningful only once std::isnan has said yes: the plain number 1.0 would give 0 here, which
// reads as the number of a text.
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
    // The mark's three bytes are taken off before decoding and put back as the single character
    // U+FEFF.
    utf8.remove_prefix(bom.size());
    return QChar(0xFEFF) + QString::fromUtf8(utf8.data(), static_cast<qsizetype>(utf8.size()));
}

// Both limits count UTF-16 units, as QString::size() does.
constexpr qsizetype largo_maximo_celda = 500;
constexpr qsizetype largo_maximo_aviso = 2000;

// The ellipsis comes on top of the limit: with a limit of 500, a text of 501 units comes out as
// 500 plus the ellipsis, and one of exactly 500 is unchanged.
QString recortar(const QString& texto, qsizetype largo)
{
    return texto.size() > largo ? texto.left(largo) + QChar(0x2026) : texto;
}

} // namespace

int ModeloRegistros::rowCount(const QModelIndex& padre) const
{
    // The list is flat, so a row has no children; Qt asks for them with a valid parent.
    if (padre.isValid())
        return 0;
    // While a filter is on, vista_ holds the shown rows. Otherwise all stored rows show, and
    // montos has one entry for each.
    return static_cast<int>(filtrando_ ? vista_.size() : datos_.montos.size());
}

int ModeloRegistros::columnCount(const QModelIndex& padre) const
{
    return padre.isValid() ? 0 : store::columnas_registro;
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
        if (indice.column() == store::Monto && monto_es_texto(indice.row()))
            return explicar_monto_texto(guardada(indice.row()));
        // The whole text of a cell too narrow for it; a tooltip of a megabyte would be no use.
        QString celda = recortar(texto(indice.row(), indice.column()), largo_maximo_aviso);
        // An empty variant makes Qt show no tooltip for an empty cell.
        return celda.isEmpty() ? QVariant() : QVariant(celda);
    }
    case Qt::ForegroundRole:
        // The same test as the tooltip's, so a red amount is one whose tooltip explains it.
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
    return texto_guardado(guardada(fila), columna);
}

// Takes a stored row, not a shown one, and gives the whole text; data() does the cutting.
QString ModeloRegistros::texto_guardado(std::uint32_t guardada, int columna) const
{
    const std::size_t f = guardada;
    std::string_view valor;
    if (columna == store::Id) {
        return QString::number(id_guardado(guardada));
    } else if (columna == store::Monto) {
        const double monto = datos_.montos[f];
        if (!std::isnan(monto))
            return QString::fromStdString(store::texto_numero(monto));
        const std::uint64_t marca = carga_nan(monto);
        // A null amount shows as an empty cell.
        if (marca == monto_nulo)
            return {};
        // With null ruled out the payload is a 32-bit text number, so the cast loses nothing.
        valor = datos_.montos_texto.texto(static_cast<std::uint32_t>(marca));
    } else {
        const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(columna)]);
        valor = datos_.textos[c].texto(static_cast<std::uint32_t>(datos_.celdas[c][f]));
    }
    return texto_utf8(valor);
}

// Rebuilds the record from the columns with the stored bytes, not the display text: an amount kept
// as text stays a string, and a null one leaves the field as the record was made.
store::Leida ModeloRegistros::leida(int fila) const
{
    const std::uint32_t f = guardada(fila);
    store::Leida leida;
    leida.registro.id = id_guardado(f);
    for (int posicion = 0; posicion < store::columnas_registro; ++posicion)
        if (const auto campo = store::columnas[static_cast<std::size_t>(posicion)].texto) {
            const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(posicion)]);
            leida.registro.*campo = datos_.textos[c].texto(static_cast<std::uint32_t>(datos_.celdas[c][f]));
        }
    const double monto = datos_.montos[f];
    if (!std::isnan(monto))
        leida.registro.monto = monto;
    else if (const std::uint64_t marca = carga_nan(monto); marca != monto_nulo)
        leida.registro.monto = std::string(datos_.montos_texto.texto(static_cast<std::uint32_t>(marca)));
    // versiones stays empty when no row brought a version; the record then keeps its default.
    if (f < datos_.versiones.size())
        leida.version = static_cast<std::int64_t>(datos_.versiones[f]);
    return leida;
}

// forma_suma is not touched here; leer() sets it again before reading.
void Listado::limpiar()
{
    ids.clear();
    versiones.clear();
    montos.clear();
    montos_texto.limpiar();
    for (auto& columna : celdas)
        columna.clear();
    for (auto& columna : textos)
        columna.limpiar();
    for (auto& columna : plegados)
        columna.clear();
    plegados_montos.clear();
}

// Appends to the folded columns, so they must be empty on entry. Each folded text ends in a zero
// byte, which is how sorting finds text n again: the order of the numbers must be kept.
void Listado::plegar_textos(const std::stop_token& parar)
{
    // A stop request is heard every few thousand texts: folding a million takes a tenth of a second.
    constexpr std::uint32_t cada = 4096;
    for (std::size_t c = 0; c < textos.size(); ++c) {
        std::string& plegados_columna = plegados[c];
        const TextosUnicos& textos_columna = textos[c];
        // Folding mostly shortens a text (an accented letter takes two bytes, its plain one one).
        plegados_columna.reserve(textos_columna.bytes() + textos_columna.cantidad() + 16);
        for (std::uint32_t numero = 0; numero < textos_columna.cantidad(); ++numero) {
            // Number 0 passes the test too, so a column with any text asks at least once, however
            // short it is.
            if (numero % cada == 0 && parar.stop_requested())
                throw store::LecturaInterrumpida();
            plegar(textos_columna.texto(numero), plegados_columna);
            plegados_columna.push_back('\0');
        }
    }
    for (std::uint32_t numero = 0; numero < montos_texto.cantidad(); ++numero) {
        plegar(montos_texto.texto(numero), plegados_montos);
        plegados_montos.push_back('\0');
    }
}

// versiones is left out because it may stay empty for the whole listing.
void Listado::reservar(std::size_t cuantas)
{
    ids.reserve(cuantas);
    montos.reserve(cuantas);
    for (auto& columna : celdas)
        columna.reserve(cuantas);
}

void Listado::agregar(const store::FilaLeida& fila)
{
    // Kept from the first row that has one, so that a file's listing spends nothing on them.
    if (fila.version != 0 || !versiones.empty()) {
        // Earlier rows get version 0, so that positions match: if the fourth row is the first with
        // a version, three zeros go in before it. This must run before the row enters the other
        // columns.
        while (versiones.size() < filas())
            versiones.push_back(0);
        versiones.push_back(static_cast<std::uint64_t>(fila.version));
    }
    ids.push_back(static_cast<std::uint64_t>(fila.id));
    for (int columna = 0; columna < store::columnas_registro; ++columna) {
        if (store::lugar_texto[static_cast<std::size_t>(columna)] < 0)
            continue;
        const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(columna)]);
        celdas[c].push_back(textos[c].agregar(fila.textos[static_cast<std::size_t>(columna)]));
    }
    // Each of the three kinds adds one entry to montos, which keeps it level with ids and the
    // cells.
    switch (fila.monto.tipo) {
    case store::MontoLeido::Tipo::numero:
        montos.push_back(fila.monto.numero);
        break;
    case store::MontoLeido::Tipo::nulo:
        montos.push_back(nan_con_carga(monto_nulo));
        break;
    case store::MontoLeido::Tipo::texto:
        montos.push_back(nan_con_carga(montos_texto.agregar(fila.monto.texto)));
        break;
    }
}

// A listing still being read has no folded texts yet, as leer() makes them last. The copy
// therefore folds its own, after clearing what it copied because folding appends.
Listado Listado::copia() const
{
    Listado copia = *this;
    for (auto& columna : copia.plegados)
        columna.clear();
    copia.plegados_montos.clear();
    copia.plegar_textos();
    return copia;
}

// Returns the total that listar() gives. If reading, the callback or folding throws, a stop
// request included, the listing is left empty and the exception goes on to the caller.
store::Valor Listado::leer(store::Almacen& almacen, const store::Filtro& filtro,
                           const std::function<void(const Listado&)>& tras_cada_fila, std::stop_token parar)
{
    try {
        limpiar();
        forma_suma = almacen.forma_suma();
        // Room for every row at once: pages never written to cost no memory.
        reservar(almacen.filas_estimadas());
        store::Valor total = almacen.listar(
            filtro,
            [&](const store::FilaLeida& fila) {
                // The row goes in first, so the callback sees it in the listing, though its texts
                // are not folded yet.
                agregar(fila);
                if (tras_cada_fila)
                    tras_cada_fila(*this);
            },
            parar);
        plegar_textos(parar);
        return total;
    } catch (...) {
        limpiar();
        throw;
    }
}

// Sends no signal to the views: callers wrap it in a model reset.
void ModeloRegistros::limpiar()
{
    // Everything keeps its capacity, so the next reload of a large list allocates nothing.
    datos_.limpiar();
    valores_montos_texto_.clear();
    orden_.clear();
    filtrando_ = false;
    consulta_.clear();
    filas_filtro_.clear();
    vista_.clear();
}

// Searches the stored ids one by one, since they need not be in order. An unknown id and one
// hidden by the filter both give nullopt.
std::optional<int> ModeloRegistros::fila_de_id(std::int64_t id) const
{
    // Ids are stored unsigned; converting both sides alike keeps negative ones comparable.
    const auto buscado = static_cast<std::uint64_t>(id);
    const std::size_t filas = datos_.montos.size();
    std::size_t guardada = 0;
    while (guardada < filas && datos_.ids[guardada] != buscado)
        ++guardada;
    if (guardada == filas)
        return std::nullopt;
    const int fila = filas_de({static_cast<std::uint32_t>(guardada)}).front();
    return fila < 0 ? std::nullopt : std::optional<int>(fila);
}

// Gives nullopt for a number and for null. An empty text still has a number, so callers that care
// must test for it.
std::optional<std::uint32_t> ModeloRegistros::numero_monto_texto(std::uint32_t guardada) const
{
    const double monto = datos_.montos[guardada];
    if (!std::isnan(monto))
        return std::nullopt;
    const std::uint64_t marca = carga_nan(monto);
    if (marca == monto_nulo)
        return std::nullopt;
    return static_cast<std::uint32_t>(marca);
}

bool ModeloRegistros::monto_es_texto(int fila) const
{
    const auto numero = numero_monto_texto(guardada(fila));
    return numero && !datos_.montos_texto.texto(*numero).empty();
}

// The values of all the texts are worked out together on the first request and kept. The reference
// holds only until the cache is cleared, as happens when the listing changes.
const store::Valor& ModeloRegistros::valor_monto_texto(std::uint32_t numero) const
{
    if (valores_montos_texto_.empty() && datos_.montos_texto.cantidad() > 0) {
        std::vector<std::string_view> textos;
        textos.reserve(datos_.montos_texto.cantidad());
        for (std::uint32_t n = 0; n < datos_.montos_texto.cantidad(); ++n)
            textos.push_back(datos_.montos_texto.texto(n));
        valores_montos_texto_ = store::valores_en_suma(textos);
    }
    return valores_montos_texto_[numero];
}

// The row's amount must be a text, because the optional is read unchecked; data() makes sure with
// monto_es_texto().
QString ModeloRegistros::explicar_monto_texto(std::uint32_t guardada) const
{
    const std::uint32_t numero = *numero_monto_texto(guardada);
    const std::string_view texto = datos_.montos_texto.texto(numero);
    QString aviso =
        QStringLiteral("Monto guardado como texto («%1»): ").arg(recortar(texto_utf8(texto), 100));
    aviso += QStringLiteral("el total lo suma como %1.").arg(texto_sumado(valor_monto_texto(numero)));
    // The same reading the amount's field suggests while it is typed.
    if (const QString sugerido = sugerir_monto(texto_utf8(texto)); !sugerido.isEmpty())
        aviso += QStringLiteral(" Escriba %1 y guarde la orden.").arg(sugerido);
    else
        aviso += QStringLiteral(" Escriba solo el número, con punto para los decimales, y guarde la orden.");
    return aviso;
}

// Hands the emptied listing to the caller with its capacity, so its memory can serve another
// reading.
Listado ModeloRegistros::tomar_listado()
{
    beginResetModel();
    limpiar();
    Listado tomado = std::move(datos_);
    // A moved-from listing has no promised contents; a fresh one leaves the model surely empty.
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
        // The reset must be closed on failure too, or the views would stay waiting for its end.
        // leer() has already emptied the listing, so they find no rows.
        endResetModel();
        throw;
    }
    endResetModel();
    return total;
}

// Swaps a partial listing for the full one without a reset. The new listing must begin with the
// rows already shown, in the same order, since no signal is sent about them.
void ModeloRegistros::completar(Listado&& listado)
{
    const int mostradas = filas_guardadas();
    const int todas = static_cast<int>(listado.filas());
    // A filter or a sort breaks the match between shown and stored rows, and a shorter listing has
    // nothing to append: these cases take a full reset.
    if (filtrando_ || !orden_.empty() || todas < mostradas) {
        adoptar(std::move(listado));
        return;
    }
    // With 1000 rows shown and 5000 read, rows 1000 to 4999 are announced as new.
    if (todas > mostradas)
        beginInsertRows({}, mostradas, todas - 1);
    datos_ = std::move(listado);
    // The cached values go by the old listing's text numbers; they are worked out again when next
    // asked for.
    valores_montos_texto_.clear();
    if (todas > mostradas)
        endInsertRows();
}

void ModeloRegistros::adoptar(Listado&& listado)
{
    beginResetModel();
    // Clears the order, filter and cache, whose row and text numbers belong to the old listing.
    limpiar();
    datos_ = std::move(listado);
    endResetModel();
}
