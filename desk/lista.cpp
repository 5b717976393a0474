#include "lista.h"

#include "apariencia.h"
#include "dialogos.h"
#include "escritorio.h"
#include "guardia.h"
#include "modelo_registros.h"

#include "document/monto.h"
#include "store/conexion.h"
#include "store/esquema.h"

#include <QFrame>
#include <QGridLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QStyledItemDelegate>
#include <QTableView>

#include <algorithm>

using namespace escritorio;

namespace lista {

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

QGridLayout* rejilla_de(QFrame* frame)
{
    return static_cast<QGridLayout*>(frame->layout());
}

QPushButton* crear_boton_busqueda(const char* nombre, const char* texto, void (*comando)(), int fila,
                                  int columna)
{
    auto* boton = new QPushButton(QString::fromUtf8(texto), tree_frames2);
    boton->setObjectName(QString::fromLatin1(nombre));
    boton->setFixedWidth(130);
    QObject::connect(boton, &QPushButton::clicked, [texto, comando] { proteger(texto, comando); });
    rejilla_de(tree_frames2)->addWidget(boton, fila, columna, Qt::AlignLeft | Qt::AlignVCenter);
    return boton;
}

// A cancelled or empty answer changes nothing; any other is used exactly as typed.
std::optional<QString> preguntar_busqueda(const char* titulo, const char* texto)
{
    auto respuesta = dialogos::pedir_texto(QString::fromUtf8(titulo), QString::fromUtf8(texto));
    if (!respuesta || respuesta->isEmpty())
        return std::nullopt;
    return respuesta;
}

std::string patron(const QString& texto)
{
    return "%" + texto.toStdString() + "%";
}

} // namespace

Listado elegir_listado(const std::optional<QString>& filtro_nombre,
                       const std::optional<QString>& filtro_equipo,
                       const std::optional<QString>& filtro_estado)
{
    const auto presente = [](const std::optional<QString>& filtro) { return filtro && !filtro->isEmpty(); };
    if (presente(filtro_nombre)) {
        if (*filtro_nombre == QLatin1String("todos"))
            return {store::sql::listar_todos, {}};
        return {store::sql::listar_por_nombre, {patron(*filtro_nombre)}};
    }
    if (presente(filtro_equipo))
        return {store::sql::listar_por_producto, {patron(*filtro_equipo)}};
    if (presente(filtro_estado))
        return {store::sql::listar_por_estado, {patron(*filtro_estado)}};
    return {store::sql::listar_todos, {}};
}

void crear_total()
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

void crear_botones_busqueda()
{
    buscar_cliente_button =
        crear_boton_busqueda("buscar_cliente_button", "Buscar Cliente", buscar_cliente, 0, 0);
    buscar_equipo_button = crear_boton_busqueda("buscar_equipo_button", "Buscar Equipo", buscar_equipo, 1, 0);
    buscar_estado_button = crear_boton_busqueda("buscar_estado_button", "Buscar Estado", buscar_estado, 0, 1);
    ver_todos_button = crear_boton_busqueda("ver_todos_button", "Ver Todos", buscar_todos, 1, 1);
}

void crear_lista()
{
    tree_frame = new QFrame(frame_principal);
    tree_frame->setObjectName(QStringLiteral("tree_frame"));
    tree_frame->setAutoFillBackground(true);
    auto* marco = new QGridLayout(tree_frame);
    // 10 px around the frame (20 below it), then 10 px around the list inside it.
    marco->setContentsMargins(20, 20, 20, 30);
    static_cast<QGridLayout*>(frame_principal->layout())->addWidget(tree_frame, 1, 0, 1, 5, Qt::AlignCenter);

    modelo = new ModeloRegistros(tree_frame);
    // A table view drawn as a list: a tree view keeps an item of its own for every row, 40 bytes
    // each, which at a million orders outweighs everything else the list holds.
    tree = new QTableView(tree_frame);
    tree->setObjectName(QStringLiteral("tree"));
    tree->setModel(modelo);
    tree->setShowGrid(false);
    tree->setWordWrap(false);
    tree->setCornerButtonEnabled(false);
    tree->setSortingEnabled(false);
    tree->setSelectionBehavior(QAbstractItemView::SelectRows);
    tree->setSelectionMode(QAbstractItemView::ExtendedSelection);
    tree->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree->setItemDelegate(new DelegadoFila(tree));
    QHeaderView* filas = tree->verticalHeader();
    filas->hide();
    filas->setSectionResizeMode(QHeaderView::Fixed);
    filas->setDefaultSectionSize(tree->fontMetrics().height() + 4);
    QHeaderView* encabezado = tree->horizontalHeader();
    encabezado->setSectionsClickable(false);
    encabezado->setSectionsMovable(false);
    encabezado->setHighlightSections(false);
    encabezado->setStretchLastSection(false);
    encabezado->setDefaultAlignment(Qt::AlignCenter);
    encabezado->setMinimumSectionSize(20);
    for (int columna = 0; columna < store::columnas_registro; ++columna) {
        encabezado->setSectionResizeMode(columna, QHeaderView::Fixed);
        tree->setColumnWidth(columna, 100);
    }
    tree->setFixedWidth(100 * store::columnas_registro + 2 * tree->frameWidth() +
                        tree->verticalScrollBar()->sizeHint().width());
    marco->addWidget(tree, 0, 0);
}

void cargar_registros(const std::optional<QString>& filtro_nombre,
                      const std::optional<QString>& filtro_equipo,
                      const std::optional<QString>& filtro_estado)
{
    modelo->vaciar();
    const Listado listado = elegir_listado(filtro_nombre, filtro_equipo, filtro_estado);
    {
        store::Conexion conexion;
        modelo->cargar(conexion, listado.sql, listado.parametros);
    }
    actualizar_total(listado.sql, listado.parametros);
}

void actualizar_total(const std::string& sql, const store::Parametros& parametros)
{
    const store::Valor suma = store::Conexion().consultar_valor(store::sql::total_de(sql), parametros);
    double total = 0.0;
    if (const auto* real = std::get_if<double>(&suma))
        total = *real;
    else if (const auto* entero = std::get_if<std::int64_t>(&suma))
        total = static_cast<double>(*entero);

    total_entry->setReadOnly(false);
    total_entry->clear();
    total_entry->insert(QString::fromStdString(texto_dos_decimales(total)));
    total_entry->setReadOnly(true);
}

void buscar_cliente()
{
    if (auto texto = preguntar_busqueda("Buscar Cliente", "Ingrese el nombre del cliente:"))
        cargar_registros(texto);
}

void buscar_equipo()
{
    if (auto texto = preguntar_busqueda("Buscar Equipo", "Ingrese el nombre del equipo:"))
        cargar_registros(std::nullopt, texto);
}

void buscar_estado()
{
    if (auto texto = preguntar_busqueda("Buscar Estado", "Ingrese el estado:"))
        cargar_registros(std::nullopt, std::nullopt, texto);
}

void buscar_todos()
{
    cargar_registros(QStringLiteral("todos"));
}

std::optional<int> fila_elegida()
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

} // namespace lista
