#include "panel_lista.h"

#include "ajuste_lista.h"
#include "apariencia.h"
#include "carga_inicial.h"
#include "espera.h"
#include "modelo_registros.h"

#include "store/columnas.h"
#include "store/numeros.h"

#include <QAction>
#include <QApplication>
#include <QColor>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// How often a listing read aside looks again for the box that keeps it from being shown.
constexpr int espera_ocupada_ms = 250;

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

QGridLayout* rejilla_de(QFrame* frame)
{
    return static_cast<QGridLayout*>(frame->layout());
}

} // namespace

PanelLista::PanelLista(const Marcos& marcos, store::Almacen& almacen, Guardia guardia)
    : almacen_(almacen), guardia_(std::move(guardia)), principal_(marcos.principal)
{
    crear_total(marcos.total);
    crear_botones_busqueda(marcos.busquedas);
    crear_lista(marcos.principal);
    crear_busqueda(marcos.principal);
    // Only the total's box is written by the program alone: nothing to do there with the keyboard.
    total_entry_->setFocusPolicy(Qt::NoFocus);
    botones_busqueda_[0]->setToolTip(QStringLiteral("Buscar por cliente"));
    // A screen reader names the list and the total as the window shows them.
    tabla_->setAccessibleName(QStringLiteral("Órdenes de trabajo"));
    total_entry_->setAccessibleName(QStringLiteral("Total"));
}

PanelLista::~PanelLista()
{
    abandonar_carga();
    abandonar_refresco();
}

void PanelLista::al_cambiar_eleccion(std::function<void()> avisar)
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

std::optional<std::int64_t> PanelLista::id_elegido() const
{
    const auto fila = fila_elegida();
    return fila ? std::optional(modelo_->id(*fila)) : std::nullopt;
}

QString PanelLista::texto(int fila, int columna) const
{
    return modelo_->texto(fila, columna);
}

store::Leida PanelLista::leida(int fila) const
{
    return modelo_->leida(fila);
}

void PanelLista::limpiar_eleccion()
{
    tabla_->selectionModel()->clearSelection();
}

bool PanelLista::restaurar_eleccion(std::optional<std::int64_t> id)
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

std::vector<QWidget*> PanelLista::orden_tabulacion() const
{
    std::vector<QWidget*> orden{tabla_};
    orden.insert(orden.end(), botones_busqueda_.begin(), botones_busqueda_.end());
    orden.push_back(busqueda_entry_);
    return orden;
}

void PanelLista::crear_total(QFrame* marco)
{
    auto* rejilla = rejilla_de(marco);

    total_entry_ = new QLineEdit(marco);
    total_entry_->setObjectName(QStringLiteral("total_entry"));
    total_entry_->setReadOnly(true);
    total_entry_->setFixedWidth(150);
    total_entry_->setAlignment(Qt::AlignCenter);

    total_label_ = new QLabel(QStringLiteral("Total:"), marco);
    total_label_->setObjectName(QStringLiteral("total_label"));
    total_label_->setFont(fuente_negrita(12));

    rejilla->addWidget(total_label_, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    rejilla->addWidget(total_entry_, 0, 1, Qt::AlignCenter);
}

void PanelLista::crear_botones_busqueda(QFrame* marco)
{
    for (std::size_t i = 0; i < busquedas.size(); ++i) {
        const Busqueda& busqueda = busquedas[i];
        auto* boton = new QPushButton(QString::fromUtf8(busqueda.boton), marco);
        boton->setObjectName(QString::fromLatin1(busqueda.nombre_objeto));
        boton->setFixedWidth(130);
        QObject::connect(boton, &QPushButton::clicked, boton, [this, &busqueda] {
            guardia_(busqueda.boton, QStringLiteral("No se pudo mostrar la lista"), [&] {
                if (al_buscar_)
                    al_buscar_(busqueda);
            });
        });
        rejilla_de(marco)->addWidget(boton, busqueda.fila, busqueda.columna,
                                     Qt::AlignLeft | Qt::AlignVCenter);
        botones_busqueda_[i] = boton;
    }
}

void PanelLista::crear_lista(QFrame* principal)
{
    tree_frame_ = new QFrame(principal);
    tree_frame_->setObjectName(QStringLiteral("tree_frame"));
    tree_frame_->setAutoFillBackground(true);
    auto* marco = new QGridLayout(tree_frame_);
    // 10 px around the frame (20 below it), then 10 px around the list inside it.
    marco->setContentsMargins(20, 20, 20, 30);
    rejilla_de(principal)->addWidget(tree_frame_, 1, 0, 1, 5, Qt::AlignCenter);

    modelo_ = new ModeloRegistros(tree_frame_);
    // A table view drawn as a list: a tabla_ view keeps an item of its own for every row, 40 bytes
    // each, which at a million orders outweighs everything else the list holds.
    tabla_ = new QTableView(tree_frame_);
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
    // A click on a heading sorts by it, a second one the other way round, a third one returns to the
    // store's order; so does every reload.
    encabezado->setSortIndicatorClearable(true);
    encabezado->setSortIndicator(-1, Qt::AscendingOrder);
    tabla_->setSortingEnabled(true);
    // The view would sort unguarded; the sort runs as an action instead, like every other one.
    QObject::disconnect(encabezado, &QHeaderView::sortIndicatorChanged, tabla_, nullptr);
    QObject::connect(encabezado, &QHeaderView::sortIndicatorChanged, tabla_,
                     [this](int columna, Qt::SortOrder orden) {
                         guardia_("ordenar", QStringLiteral("No se ordenó la lista"), [&] {
                             modelo_->sort(columna, orden);
                             if (const auto fila = fila_elegida())
                                 llevar_a_la_vista(*fila);
                         });
                     });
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
    marco->addWidget(tabla_, 0, 0);
}

void PanelLista::mostrar_orden(std::int64_t id)
{
    if (const auto fila = modelo_->fila_de_id(id))
        llevar_a_la_vista(*fila);
}

void PanelLista::llevar_a_la_vista(int fila, QAbstractItemView::ScrollHint donde)
{
    // Rows listed afresh are laid out only at the view's next turn; a scroll worked out before that
    // stops where the old rows ended, and leaves a row at the end half in sight.
    tabla_->doItemsLayout();
    tabla_->scrollTo(modelo_->index(fila, 0), donde);
}

void PanelLista::cargar(const store::Filtro& filtro)
{
    abandonar_carga();
    abandonar_refresco();
    seguir_final_ = false;
    {
        // A reload lists afresh: the field no longer narrows anything, and must not say it does.
        const QSignalBlocker sin_avisos(busqueda_entry_);
        busqueda_entry_->clear();
        busqueda_pendiente_->stop();
    }
    modelo_->vaciar();
    {
        // Emptied, the list is in the store's order already; only the heading's arrow is left to clear.
        const QSignalBlocker sin_avisos(tabla_->horizontalHeader());
        tabla_->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    filtro_ = filtro;
    total_sql_ = leer(filtro, true);
    mostrar_cantidad();
    escribir_total(total_sql_);
}

store::Valor PanelLista::leer(const store::Filtro& filtro, bool vaciada)
{
    // Read aside while the window goes on; into the room of the rows shown when the list was emptied
    // anyway, so that a reload of a large list allocates nothing.
    Listado leido = vaciada ? modelo_->tomar_listado() : Listado{};
    store::Valor total;
    espera::esperar(
        QStringLiteral("Leyendo las órdenes…"),
        [&](std::stop_token parar) { total = leido.leer(almacen_, filtro, {}, parar); }, true);
    modelo_->adoptar(std::move(leido));
    return total;
}

void PanelLista::refrescar()
{
    // The first listing, still being read, is redone from the start: it may have begun before the change.
    abandonar_carga();
    abandonar_refresco();
    rehacer([this] { return leer(filtro_, false); });
}

void PanelLista::refrescar_aparte(AlLeer al_leer)
{
    // A first listing still being read shows only its first rows: the whole list is read here, at once.
    if (carga_) {
        al_leer([this] { refrescar(); });
        return;
    }
    al_refrescar_ = std::move(al_leer);
    if (refresco_) {
        refrescar_de_nuevo_ = true;
        return;
    }
    // The last read's store again, if any: a server's connection is then not made afresh each time.
    refresco_ = std::make_unique<CargaInicial>(
        almacen_aparte_ ? std::move(almacen_aparte_) : almacen_.abrir_para_hilo(), tabla_,
        [this, vuelta = ++vuelta_refresco_] {
            if (vuelta == vuelta_refresco_)
                entregar_refresco();
        },
        filtro_);
    refresco_->continuar();
}

void PanelLista::entregar_refresco()
{
    if (!refresco_)
        return;
    // A box waiting for an answer, or a menu open: the list must not change under it.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || espera::en_curso()) {
        QTimer::singleShot(espera_ocupada_ms, tabla_, [this, vuelta = vuelta_refresco_] {
            if (vuelta == vuelta_refresco_)
                entregar_refresco();
        });
        return;
    }
    std::unique_ptr<CargaInicial> refresco = std::move(refresco_);
    // Kept aside: showing may ask for another listing, which replaces it.
    const AlLeer al_leer = al_refrescar_;
    al_leer([&] {
        CargaInicial::Resultado resultado = refresco->esperar();
        almacen_aparte_ = std::move(resultado.almacen);
        rehacer([&] {
            modelo_->adoptar(std::move(resultado.listado));
            return resultado.total;
        });
    });
    if (std::exchange(refrescar_de_nuevo_, false))
        refrescar_aparte(al_leer);
}

void PanelLista::abandonar_refresco()
{
    refresco_.reset();
    refrescar_de_nuevo_ = false;
    ++vuelta_refresco_;
}

void PanelLista::rehacer(const std::function<store::Valor()>& listar)
{
    const std::optional<std::int64_t> elegido = id_elegido();
    QHeaderView* encabezado = tabla_->horizontalHeader();
    const int columna = encabezado->sortIndicatorSection();
    const Qt::SortOrder sentido = encabezado->sortIndicatorOrder();
    const QModelIndex arriba = tabla_->indexAt(QPoint(0, 0));
    const std::optional<std::int64_t> id_arriba =
        arriba.isValid() ? std::optional(modelo_->id(arriba.row())) : std::nullopt;
    const bool al_final = seguir_final_;

    total_sql_ = listar();
    if (columna >= 0 && columna < store::columnas_registro)
        modelo_->sort(columna, sentido);
    if (!busqueda_entry_->text().isEmpty() && !busqueda_pendiente_->isActive())
        modelo_->filtrar(busqueda_entry_->text());
    restaurar_eleccion(elegido);
    // The rows in sight stay in sight, not the chosen one scrolled into it.
    if (al_final)
        seguir_final();
    else if (const auto fila = id_arriba ? modelo_->fila_de_id(*id_arriba) : std::nullopt)
        llevar_a_la_vista(*fila, QAbstractItemView::PositionAtTop);
    mostrar_cantidad();
    escribir_total(modelo_->filtrando() ? modelo_->suma_mostrada() : total_sql_);
}

void PanelLista::decir_sin_conexion()
{
    cantidad_label_->setText(QStringLiteral("Sin conexión"));
    total_entry_->clear();
}

void PanelLista::comenzar_carga(std::unique_ptr<store::Almacen> almacen, std::function<void()> al_terminar)
{
    carga_ = std::make_unique<CargaInicial>(std::move(almacen), tabla_, std::move(al_terminar));
}

void PanelLista::mostrar_primeras()
{
    if (!carga_) {
        cargar();
        seguir_final();
        return;
    }
    std::unique_ptr<Listado> primeras;
    try {
        tomar_carga([&] { primeras = carga_->primeras(); }, carga_->hay_primeras());
    } catch (const std::exception&) {
        // Read again here, to fail as any reload fails.
        cargar();
        return;
    }
    if (!primeras) {
        terminar_carga();
        seguir_final();
        return;
    }
    modelo_->adoptar(std::move(*primeras));
    seguir_final();
    // Neither the count nor the total is known yet; an empty box says nothing wrong meanwhile.
    cantidad_label_->setText(QStringLiteral("Cargando órdenes…"));
    total_entry_->clear();
    // The rest is read once the window has had its first turn of the event loop.
    QTimer::singleShot(0, tabla_, [this] {
        if (carga_)
            carga_->continuar();
    });
}

void PanelLista::seguir_final()
{
    seguir_final_ = true;
    tabla_->scrollToBottom();
}

void PanelLista::tomar_carga(const std::function<void()>& tomar, bool lista)
{
    // A server that stops answering midway holds the read for a while: that is waited for in sight.
    tomando_carga_ = true;
    const struct Fin {
        bool& tomando;
        ~Fin() { tomando = false; }
    } fin{tomando_carga_};
    if (lista)
        tomar();
    else
        espera::esperar(QStringLiteral("Leyendo las órdenes…"), [&](std::stop_token) { tomar(); });
}

bool PanelLista::terminar_carga()
{
    if (!carga_ || tomando_carga_)
        return false;
    std::optional<CargaInicial::Resultado> resultado;
    try {
        tomar_carga([&] { resultado.emplace(carga_->esperar()); }, carga_->terminada());
    } catch (const std::exception&) {
        carga_.reset();
        cargar();
        return true;
    }
    carga_.reset();
    almacen_aparte_ = std::move(resultado->almacen);
    total_sql_ = resultado->total;
    modelo_->completar(std::move(resultado->listado));
    mostrar_cantidad();
    escribir_total(total_sql_);
    return true;
}

void PanelLista::abandonar_carga()
{
    // What the thread reads is no longer wanted: it stops at once and is waited for.
    carga_.reset();
}

void PanelLista::escribir_total(const store::Valor& suma)
{
    double total = 0.0;
    if (const auto* real = std::get_if<double>(&suma))
        total = *real;
    else if (const auto* entero = std::get_if<std::int64_t>(&suma))
        total = static_cast<double>(*entero);

    total_mostrado_ = total;
    total_entry_->setReadOnly(false);
    total_entry_->clear();
    total_entry_->insert(QString::fromStdString(store::texto_dos_decimales(total)));
    total_entry_->setReadOnly(true);
}

std::optional<int> PanelLista::fila_elegida() const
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

const ModeloRegistros& PanelLista::modelo_mostrado()
{
    if (busqueda_pendiente_->isActive())
        aplicar_busqueda();
    return *modelo_;
}

std::vector<int> PanelLista::filas_elegidas() const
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
