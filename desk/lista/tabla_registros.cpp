#include "desk/lista/tabla_registros.h"

#include "desk/lista/ajuste_lista.h"
#include "desk/lista/modelo_registros.h"

#include "store/columnas.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QMenu>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>
#include <utility>

namespace {

// Rows are chosen whole, so no single cell shows a focus frame of its own.
class DelegadoFila : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* opcion, const QModelIndex& indice) const override
    {
        QStyledItemDelegate::initStyleOption(opcion, indice);
        opcion->state &= ~QStyle::State_HasFocus;
    }
};

// Whether a choice of whole rows holds more than one, without listing them (Ctrl+A over a million).
bool varias_filas(const QItemSelection& eleccion)
{
    int filas = 0;
    for (const QItemSelectionRange& tramo : eleccion)
        if ((filas += tramo.height()) > 1)
            return true;
    return false;
}

} // namespace

TablaRegistros::TablaRegistros(QFrame* principal, PanelLista::Guardia guardia)
{
    marco_ = new QFrame(principal);
    marco_->setObjectName(QStringLiteral("tree_frame"));
    marco_->setAutoFillBackground(true);
    auto* rejilla = new QGridLayout(marco_);
    // 10 px around the frame (20 below it), then 10 px around the list inside it.
    rejilla->setContentsMargins(20, 20, 20, 30);
    static_cast<QGridLayout*>(principal->layout())->addWidget(marco_, 1, 0, 1, 5, Qt::AlignCenter);

    modelo_ = new ModeloRegistros(marco_);
    // A table view drawn as a list: a tree view keeps an item of its own for every row, 40 bytes
    // each, which at a million orders outweighs everything else the list holds.
    tabla_ = new QTableView(marco_);
    tabla_->setObjectName(QStringLiteral("tree"));
    tabla_->setModel(modelo_);
    tabla_->setShowGrid(false);
    tabla_->setWordWrap(false);
    tabla_->setCornerButtonEnabled(false);
    tabla_->setSelectionBehavior(QAbstractItemView::SelectRows);
    tabla_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tabla_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are chosen whole, so Tab leaves the list instead of walking its cells one by one.
    tabla_->setTabKeyNavigation(false);
    tabla_->setItemDelegate(new DelegadoFila(tabla_));
    crear_columnas(guardia);
    tabla_->setFixedWidth(100 * store::columnas_registro + 2 * tabla_->frameWidth() +
                          tabla_->verticalScrollBar()->sizeHint().width());
    new AjusteLista(principal->window(), tabla_,
                    {store::Nombre, store::Producto, store::Marca, store::Falla, store::Reparacion});
    // While following the end, the list stays scrolled to its last row as rows arrive and the view
    // lays them out; scrolling away from it stops that.
    QScrollBar* barra = tabla_->verticalScrollBar();
    QObject::connect(barra, &QScrollBar::rangeChanged, tabla_, [this, barra](int, int maximo) {
        if (seguir_final_)
            barra->setValue(maximo);
    });
    QObject::connect(barra, &QScrollBar::valueChanged, tabla_, [this, barra](int valor) {
        if (valor != barra->maximum())
            seguir_final_ = false;
    });
    rejilla->addWidget(tabla_, 0, 0);
}

void TablaRegistros::crear_columnas(const PanelLista::Guardia& guardia)
{
    QHeaderView* filas = tabla_->verticalHeader();
    filas->hide();
    filas->setSectionResizeMode(QHeaderView::Fixed);
    filas->setDefaultSectionSize(tabla_->fontMetrics().height() + 4);
    QHeaderView* encabezado = tabla_->horizontalHeader();
    encabezado->setSectionsMovable(false);
    encabezado->setHighlightSections(false);
    encabezado->setStretchLastSection(false);
    encabezado->setDefaultAlignment(Qt::AlignCenter);
    encabezado->setMinimumSectionSize(20);
    for (int columna = 0; columna < store::columnas_registro; ++columna) {
        encabezado->setSectionResizeMode(columna, QHeaderView::Interactive);
        tabla_->setColumnWidth(columna, 100);
    }
    // The phone and the days since the notice show only when asked for.
    for (const int columna : {ModeloRegistros::columna_telefono, ModeloRegistros::columna_aviso}) {
        tabla_->setColumnHidden(columna, true);
        tabla_->setColumnWidth(columna, 100);
    }
    crear_menu_columnas();
    // A click on a heading sorts by it, a second one the other way round, a third one returns to the
    // store's order; so does every reload.
    encabezado->setSortIndicatorClearable(true);
    encabezado->setSortIndicator(-1, Qt::AscendingOrder);
    tabla_->setSortingEnabled(true);
    // The view would sort unguarded; the sort runs as an action instead, like every other one.
    QObject::disconnect(encabezado, &QHeaderView::sortIndicatorChanged, tabla_, nullptr);
    QObject::connect(encabezado, &QHeaderView::sortIndicatorChanged, tabla_,
                     [this, guardia, encabezado](int columna, Qt::SortOrder orden) {
                         // The columns from the details keep the list's order: they are not sorted by.
                         if (columna >= store::columnas_registro) {
                             const QSignalBlocker sin_avisos(encabezado);
                             encabezado->setSortIndicator(-1, Qt::AscendingOrder);
                             columna = -1;
                         }
                         guardia("ordenar", QStringLiteral("No se ordenó la lista"), [&] {
                             modelo_->sort(columna, orden);
                             if (const auto fila = fila_elegida())
                                 llevar_a_la_vista(*fila);
                         });
                     });
}

void TablaRegistros::crear_menu_columnas()
{
    QHeaderView* encabezado = tabla_->horizontalHeader();
    encabezado->setContextMenuPolicy(Qt::CustomContextMenu);
    QObject::connect(
        encabezado, &QHeaderView::customContextMenuRequested, tabla_, [this, encabezado](QPoint donde) {
            QMenu menu(tabla_);
            menu.setObjectName(QStringLiteral("menu_columnas"));
            for (const int columna : {ModeloRegistros::columna_telefono, ModeloRegistros::columna_aviso}) {
                QAction* accion = menu.addAction(modelo_->headerData(columna, Qt::Horizontal).toString());
                accion->setCheckable(true);
                accion->setChecked(!tabla_->isColumnHidden(columna));
                QObject::connect(accion, &QAction::toggled, tabla_, [this, columna](bool ver) {
                    if (columna == ModeloRegistros::columna_aviso)
                        aviso_pedido_ = ver;
                    tabla_->setColumnHidden(columna, !ver);
                });
            }
            menu.exec(encabezado->mapToGlobal(donde));
        });
}

void TablaRegistros::al_cambiar_eleccion(std::function<void()> avisar)
{
    QItemSelectionModel* eleccion = tabla_->selectionModel();
    QObject::connect(eleccion, &QItemSelectionModel::selectionChanged, tabla_, avisar);
    // Moving among several chosen rows changes which one is meant without changing the choice; any
    // other move of the current row (the list taking the focus, say) means nothing.
    QObject::connect(eleccion, &QItemSelectionModel::currentChanged, tabla_,
                     [eleccion, avisar = std::move(avisar)](const QModelIndex& actual) {
                         if (actual.isValid() && eleccion->isRowSelected(actual.row()) &&
                             varias_filas(eleccion->selection()))
                             avisar();
                     });
}

std::optional<int> TablaRegistros::fila_elegida() const
{
    const QItemSelectionModel* eleccion = tabla_->selectionModel();
    // The row last clicked or moved to, when it is among the chosen: the form shows that one, so
    // Ctrl+A or a ctrl-click keeps it the one every action concerns.
    const QModelIndex actual = eleccion->currentIndex();
    if (actual.isValid() && eleccion->isRowSelected(actual.row()))
        return actual.row();
    const QModelIndexList filas = eleccion->selectedRows();
    if (filas.isEmpty())
        return std::nullopt;
    // Otherwise the topmost one, whatever order the rows were picked in.
    int primera = filas.front().row();
    for (const QModelIndex& fila : filas)
        primera = std::min(primera, fila.row());
    return primera;
}

std::optional<std::int64_t> TablaRegistros::id_elegido() const
{
    const auto fila = fila_elegida();
    return fila ? std::optional(modelo_->id(*fila)) : std::nullopt;
}

std::vector<int> TablaRegistros::filas_elegidas() const
{
    // By ranges rather than row by row: Ctrl+A over a million rows is one range.
    std::vector<int> filas;
    for (const QItemSelectionRange& tramo : tabla_->selectionModel()->selection())
        for (int fila = tramo.top(); fila <= tramo.bottom(); ++fila)
            filas.push_back(fila);
    std::sort(filas.begin(), filas.end());
    filas.erase(std::unique(filas.begin(), filas.end()), filas.end());
    return filas;
}

void TablaRegistros::limpiar_eleccion()
{
    tabla_->selectionModel()->clearSelection();
}

bool TablaRegistros::restaurar_eleccion(std::optional<std::int64_t> id)
{
    const QSignalBlocker sin_aviso(tabla_->selectionModel());
    tabla_->selectionModel()->clearSelection();
    bool listada = false;
    if (id)
        if (const auto fila = modelo_->fila_de_id(*id)) {
            listada = true;
            const QModelIndex indice = modelo_->index(*fila, 0);
            tabla_->selectionModel()->select(indice,
                                             QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            tabla_->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::NoUpdate);
            llevar_a_la_vista(*fila);
        }
    tabla_->viewport()->update();
    return listada;
}

void TablaRegistros::elegir(int fila)
{
    const QModelIndex indice = modelo_->index(fila, 0);
    tabla_->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    llevar_a_la_vista(fila);
}

void TablaRegistros::mostrar_orden(std::int64_t id)
{
    if (const auto fila = modelo_->fila_de_id(id))
        llevar_a_la_vista(*fila);
}

void TablaRegistros::llevar_a_la_vista(int fila, QAbstractItemView::ScrollHint donde)
{
    // Rows listed afresh are laid out only at the view's next turn; a scroll worked out before that
    // stops where the old rows ended, and leaves a row at the end half in sight.
    tabla_->doItemsLayout();
    tabla_->scrollTo(modelo_->index(fila, 0), donde);
}

void TablaRegistros::seguir_final()
{
    seguir_final_ = true;
    tabla_->scrollToBottom();
}

void TablaRegistros::vaciar()
{
    seguir_final_ = false;
    modelo_->vaciar();
    // Emptied, the list is in the store's order already; only the heading's arrow is left to clear.
    const QSignalBlocker sin_avisos(tabla_->horizontalHeader());
    tabla_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
}

TablaRegistros::Vista TablaRegistros::recordar_vista() const
{
    const QHeaderView* encabezado = tabla_->horizontalHeader();
    const QModelIndex arriba = tabla_->indexAt(QPoint(0, 0));
    return {id_elegido(), encabezado->sortIndicatorSection(), encabezado->sortIndicatorOrder(),
            arriba.isValid() ? std::optional(modelo_->id(arriba.row())) : std::nullopt, seguir_final_};
}

void TablaRegistros::ordenar_como(const Vista& vista)
{
    if (vista.columna >= 0 && vista.columna < store::columnas_registro)
        modelo_->sort(vista.columna, vista.sentido);
}

void TablaRegistros::restaurar_vista(const Vista& vista)
{
    restaurar_eleccion(vista.elegido);
    if (vista.al_final)
        seguir_final();
    else if (const auto fila = vista.arriba ? modelo_->fila_de_id(*vista.arriba) : std::nullopt)
        llevar_a_la_vista(*fila, QAbstractItemView::PositionAtTop);
}
