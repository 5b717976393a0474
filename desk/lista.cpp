#include "apariencia.h"
#include "carga_inicial.h"
#include "dialogos.h"
#include "escritorio.h"
#include "guardia.h"
#include "modelo_registros.h"

#include "store/columnas.h"
#include "store/numeros.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QResizeEvent>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QTimer>

#include <algorithm>
#include <exception>
#include <memory>
#include <optional>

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

// The list takes whatever the window gains over its first size, so that a wider window shows wider
// columns and a taller one more rows; at the first size, or smaller, it keeps its own.
class AjusteLista : public QObject {
public:
    AjusteLista(QWidget* ventana, QTableView* lista)
        : QObject(lista), base_ventana_(ventana->size()),
          base_lista_(lista->width(), lista->sizeHint().height()), lista_(lista)
    {
        lista->setFixedSize(base_lista_);
        ventana->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Resize && objeto->isWidgetType()) {
            const QSize nuevo = static_cast<QResizeEvent*>(evento)->size();
            lista_->setFixedSize(base_lista_ + (nuevo - base_ventana_).expandedTo(QSize(0, 0)));
        }
        return false;
    }

private:
    QSize base_ventana_;
    QSize base_lista_;
    QTableView* lista_;
};

QGridLayout* rejilla_de(QFrame* frame)
{
    return static_cast<QGridLayout*>(frame->layout());
}

// What a search button lists for an answer: the answer is used exactly as typed.
store::Filtro filtro_de(const Busqueda& busqueda, const QString& respuesta)
{
    if (!busqueda.titulo)
        return {busqueda.buscada, {}};
    if (busqueda.palabra_todos && respuesta == QLatin1String(busqueda.palabra_todos))
        return {};
    return {busqueda.buscada, respuesta.toStdString()};
}

} // namespace

void Escritorio::crear_total()
{
    auto* rejilla = rejilla_de(tree_frames3);

    total_entry = new QLineEdit(tree_frames3);
    total_entry->setObjectName(QStringLiteral("total_entry"));
    total_entry->setReadOnly(true);
    total_entry->setFixedWidth(150);
    total_entry->setAlignment(Qt::AlignCenter);

    total_label = new QLabel(QStringLiteral("Total:"), tree_frames3);
    total_label->setObjectName(QStringLiteral("total_label"));
    total_label->setFont(fuente_negrita(12));

    rejilla->addWidget(total_label, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    rejilla->addWidget(total_entry, 0, 1, Qt::AlignCenter);
}

void Escritorio::crear_botones_busqueda()
{
    for (std::size_t i = 0; i < busquedas.size(); ++i) {
        const Busqueda& busqueda = busquedas[i];
        auto* boton = new QPushButton(QString::fromUtf8(busqueda.boton), tree_frames2);
        boton->setObjectName(QString::fromLatin1(busqueda.nombre_objeto));
        boton->setFixedWidth(130);
        QObject::connect(boton, &QPushButton::clicked, ventana_.get(), [this, &busqueda] {
            ejecutar(busqueda.boton, QStringLiteral("No se pudo mostrar la lista"),
                     [&] { buscar(busqueda); });
        });
        rejilla_de(tree_frames2)
            ->addWidget(boton, busqueda.fila, busqueda.columna, Qt::AlignLeft | Qt::AlignVCenter);
        botones_busqueda[i] = boton;
    }
}

void Escritorio::crear_lista()
{
    tree_frame = new QFrame(frame_principal);
    tree_frame->setObjectName(QStringLiteral("tree_frame"));
    tree_frame->setAutoFillBackground(true);
    auto* marco = new QGridLayout(tree_frame);
    // 10 px around the frame (20 below it), then 10 px around the list inside it.
    marco->setContentsMargins(20, 20, 20, 30);
    rejilla_de(frame_principal)->addWidget(tree_frame, 1, 0, 1, 5, Qt::AlignCenter);

    modelo = new ModeloRegistros(tree_frame);
    // A table view drawn as a list: a tree view keeps an item of its own for every row, 40 bytes
    // each, which at a million orders outweighs everything else the list holds.
    tree = new QTableView(tree_frame);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setModel(modelo);
    tree->setShowGrid(false);
    tree->setWordWrap(false);
    tree->setCornerButtonEnabled(false);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // Rows are chosen whole, so Tab leaves the list instead of walking its cells one by one.
    tree->setTabKeyNavigation(false);
    tree->setItemDelegate(new DelegadoFila(tree));
    QHeaderView* filas = tree->verticalHeader();
    filas->hide();
    filas->setSectionResizeMode(QHeaderView::Fixed);
    filas->setDefaultSectionSize(tree->fontMetrics().height() + 4);
    QHeaderView* encabezado = tree->horizontalHeader();
    encabezado->setSectionsMovable(false);
    encabezado->setHighlightSections(false);
    encabezado->setStretchLastSection(false);
    encabezado->setDefaultAlignment(Qt::AlignCenter);
    encabezado->setMinimumSectionSize(20);
    for (int columna = 0; columna < store::columnas_registro; ++columna) {
        encabezado->setSectionResizeMode(columna, QHeaderView::Interactive);
        tree->setColumnWidth(columna, 100);
    }
    // A click on a heading sorts by it, a second one the other way round, a third one returns to the
    // store's order; so does every reload.
    encabezado->setSortIndicatorClearable(true);
    encabezado->setSortIndicator(-1, Qt::AscendingOrder);
    tree->setSortingEnabled(true);
    // The view would sort unguarded; the sort runs as an action instead, like every other one.
    QObject::disconnect(encabezado, &QHeaderView::sortIndicatorChanged, tree, nullptr);
    QObject::connect(encabezado, &QHeaderView::sortIndicatorChanged, ventana_.get(),
                     [this](int columna, Qt::SortOrder orden) {
                         ejecutar("ordenar", QStringLiteral("No se ordenó la lista"), [&] {
                             modelo->sort(columna, orden);
                             if (const auto fila = fila_elegida())
                                 tree->scrollTo(modelo->index(*fila, 0));
                         });
                     });
    tree->setFixedWidth(100 * store::columnas_registro + 2 * tree->frameWidth() +
                        tree->verticalScrollBar()->sizeHint().width());
    new AjusteLista(ventana_.get(), tree);
    marco->addWidget(tree, 0, 0);
    crear_busqueda();
}

void Escritorio::mostrar_orden(std::int64_t id)
{
    if (const auto fila = modelo->fila_de_id(id))
        tree->scrollTo(modelo->index(*fila, 0));
}

void Escritorio::cargar_registros(const store::Filtro& filtro)
{
    abandonar_carga();
    {
        // A reload lists afresh: the field no longer narrows anything, and must not say it does.
        const QSignalBlocker sin_avisos(busqueda_entry);
        busqueda_entry->clear();
        busqueda_pendiente_->stop();
    }
    modelo->vaciar();
    elegida_.reset();
    {
        // Emptied, the list is in the store's order already; only the heading's arrow is left to clear.
        const QSignalBlocker sin_avisos(tree->horizontalHeader());
        tree->horizontalHeader()->setSortIndicator(-1, Qt::AscendingOrder);
    }
    total_sql_ = modelo->cargar(*almacen_, filtro);
    // A reload chooses nothing; the form keeps its texts, which "Guardar" would now store anew.
    actualizar_estado();
    mostrar_cantidad();
    escribir_total(total_sql_);
}

void Escritorio::comenzar_carga()
{
    // A missing store is created, with its welcome, once the window is built.
    if (!almacen_->existe())
        return;
    carga_ = std::make_unique<CargaInicial>(almacen_->abrir_para_hilo(), ventana_.get(), [this] {
        // Whatever the message line says at that moment stays: this is no action of the user's.
        proteger_accion("listar", QStringLiteral("No se pudo mostrar la lista"),
                        [this] { terminar_carga(); });
    });
}

void Escritorio::cargar_registros_iniciales()
{
    if (!carga_) {
        cargar_registros();
        return;
    }
    std::unique_ptr<Listado> primeras;
    try {
        primeras = carga_->primeras();
    } catch (const std::exception&) {
        // Read again here, to fail as any reload fails.
        cargar_registros();
        return;
    }
    if (!primeras) {
        terminar_carga();
        return;
    }
    modelo->adoptar(std::move(*primeras));
    actualizar_estado();
    // Neither the count nor the total is known yet; an empty box says nothing wrong meanwhile.
    cantidad_label->setText(QStringLiteral("Cargando órdenes…"));
    total_entry->clear();
    // The rest is read once the window has had its first turn of the event loop.
    QTimer::singleShot(0, ventana_.get(), [this] {
        if (carga_)
            carga_->continuar();
    });
}

void Escritorio::terminar_carga()
{
    if (!carga_)
        return;
    std::optional<CargaInicial::Resultado> resultado;
    try {
        resultado.emplace(carga_->esperar());
    } catch (const std::exception&) {
        carga_.reset();
        cargar_registros();
        return;
    }
    carga_.reset();
    total_sql_ = resultado->total;
    modelo->completar(std::move(resultado->listado));
    actualizar_estado();
    mostrar_cantidad();
    escribir_total(total_sql_);
}

void Escritorio::abandonar_carga()
{
    // What the thread reads is no longer wanted: it stops at once and is waited for.
    carga_.reset();
}

void Escritorio::escribir_total(const store::Valor& suma)
{
    double total = 0.0;
    if (const auto* real = std::get_if<double>(&suma))
        total = *real;
    else if (const auto* entero = std::get_if<std::int64_t>(&suma))
        total = static_cast<double>(*entero);

    total_entry->setReadOnly(false);
    total_entry->clear();
    total_entry->insert(QString::fromStdString(store::texto_dos_decimales(total)));
    total_entry->setReadOnly(true);
}

void Escritorio::buscar(const Busqueda& busqueda)
{
    QString respuesta;
    if (busqueda.titulo) {
        // A cancelled or empty answer changes nothing.
        auto texto =
            dialogos::pedir_texto(QString::fromUtf8(busqueda.titulo), QString::fromUtf8(busqueda.pregunta));
        if (!texto || texto->isEmpty())
            return;
        respuesta = *texto;
    }
    const store::Filtro filtro = filtro_de(busqueda, respuesta);
    // The store refuses a longer text; the list is kept rather than emptied by the failure.
    if (filtro.texto.size() > store::largo_maximo_busqueda) {
        mostrar_mensaje(QStringLiteral("No se buscó: el texto buscado es demasiado largo (como mucho %1 "
                                       "letras sin acentos, menos con acentos).")
                            .arg(store::largo_maximo_busqueda),
                        Aviso::error);
        return;
    }
    cargar_registros(filtro);
}

std::optional<int> Escritorio::fila_elegida() const
{
    const QModelIndexList filas = tree->selectionModel()->selectedRows();
    if (filas.isEmpty())
        return std::nullopt;
    // The topmost one, whatever order the rows were picked in.
    int primera = filas.front().row();
    for (const QModelIndex& fila : filas)
        primera = std::min(primera, fila.row());
    return primera;
}
