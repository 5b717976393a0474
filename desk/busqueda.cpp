#include "panel_lista.h"

#include "miles.h"
#include "modelo_registros.h"

#include <QAction>
#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QItemSelectionModel>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QTableView>
#include <QTimer>

#include <functional>
#include <optional>

// The list panel's search field, which narrows the list as the user types, and the count beside it.

namespace {

// Up to this many orders a keystroke narrows the list at once, well within a frame; past it the
// work waits until the keys typed meanwhile are in, so that it is done once for the latest text.
constexpr int filas_al_momento = 100'000;
constexpr int ancho_busqueda = 240;

// Esc empties the field; the window's own Esc shortcuts are left alone while there is text to empty.
// It also follows the list when the list's frame moves or grows.
class VigilanteBusqueda : public QObject {
public:
    VigilanteBusqueda(QLineEdit* campo, std::function<void()> colocar)
        : QObject(campo), campo_(campo), colocar_(std::move(colocar))
    {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto != campo_) {
            if (evento->type() == QEvent::Move || evento->type() == QEvent::Resize)
                colocar_();
            return false;
        }
        const bool es_esc =
            (evento->type() == QEvent::ShortcutOverride || evento->type() == QEvent::KeyPress) &&
            static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape &&
            static_cast<QKeyEvent*>(evento)->modifiers() == Qt::NoModifier;
        if (!es_esc || campo_->text().isEmpty())
            return false;
        if (evento->type() == QEvent::ShortcutOverride) {
            evento->accept();
            return false;
        }
        campo_->clear();
        return true;
    }

private:
    QLineEdit* campo_;
    std::function<void()> colocar_;
};

// "352" or "#352": the order number a scanner or a clerk typed.
std::optional<std::int64_t> numero_de_orden(const QString& texto)
{
    QString limpio = texto.trimmed();
    if (limpio.startsWith(QLatin1Char('#')))
        limpio.remove(0, 1);
    bool valido = false;
    const qlonglong numero = limpio.toLongLong(&valido);
    if (!valido || limpio.isEmpty() || !limpio.front().isDigit())
        return std::nullopt;
    return numero;
}

// A grey disc with a white cross, drawn at twice its size for sharp screens. Qt's own clear button
// reads its icon through the image plugins, which start-up would otherwise load for this alone.
QIcon icono_borrar()
{
    QPixmap lienzo(32, 32);
    lienzo.fill(Qt::transparent);
    {
        QPainter pintor(&lienzo);
        pintor.setRenderHint(QPainter::Antialiasing);
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(QColor(0x97, 0x9d, 0xa2));
        pintor.drawEllipse(QRectF(3, 3, 26, 26));
        pintor.setPen(QPen(Qt::white, 3, Qt::SolidLine, Qt::RoundCap));
        pintor.drawLine(QPointF(11, 11), QPointF(21, 21));
        pintor.drawLine(QPointF(21, 11), QPointF(11, 21));
    }
    lienzo.setDevicePixelRatio(2.0);
    return QIcon(lienzo);
}

} // namespace

void PanelLista::crear_busqueda(QFrame* principal)
{
    // Both sit in the strip just above the list, where nothing else is: the field over its right
    // end, the count over its left one. Kept out of the layouts, they move nothing already placed.
    busqueda_entry_ = new QLineEdit(principal);
    busqueda_entry_->setObjectName(QStringLiteral("busqueda_entry"));
    busqueda_entry_->setPlaceholderText(QStringLiteral("Buscar…"));
    auto* borrar = busqueda_entry_->addAction(icono_borrar(), QLineEdit::TrailingPosition);
    borrar->setObjectName(QStringLiteral("borrar_busqueda"));
    borrar->setToolTip(QStringLiteral("Borrar la búsqueda (Esc)"));
    borrar->setVisible(false);
    QObject::connect(borrar, &QAction::triggered, busqueda_entry_, &QLineEdit::clear);
    QObject::connect(busqueda_entry_, &QLineEdit::textChanged, borrar,
                     [borrar](const QString& texto) { borrar->setVisible(!texto.isEmpty()); });
    busqueda_entry_->setToolTip(
        QStringLiteral("Buscar en todas las columnas: cada palabra escrita debe estar "
                       "en la orden; un número busca también esa orden (Ctrl+F, Esc "
                       "borra, Intro elige la única que quede)"));
    busqueda_entry_->setAccessibleName(QStringLiteral("Buscar órdenes"));
    cantidad_label_ = new QLabel(principal);
    cantidad_label_->setObjectName(QStringLiteral("cantidad_label"));
    cantidad_label_->setTextFormat(Qt::PlainText);

    auto* vigilante = new VigilanteBusqueda(busqueda_entry_, [this] { colocar_busqueda(); });
    busqueda_entry_->installEventFilter(vigilante);
    // The list's frame moves with the window; the list itself is laid out in it only afterwards.
    tree_frame_->installEventFilter(vigilante);
    tabla_->installEventFilter(vigilante);
    colocar_busqueda();

    busqueda_pendiente_ = new QTimer(busqueda_entry_);
    busqueda_pendiente_->setSingleShot(true);
    busqueda_pendiente_->setInterval(0);
    const auto buscar_ahora = [this] {
        guardia_("buscar", QStringLiteral("No se pudo buscar en la lista"), [this] { aplicar_busqueda(); });
    };
    QObject::connect(busqueda_pendiente_, &QTimer::timeout, busqueda_entry_, buscar_ahora);
    QObject::connect(busqueda_entry_, &QLineEdit::textChanged, busqueda_entry_, [this, buscar_ahora] {
        if (modelo_->filas_guardadas() <= filas_al_momento)
            buscar_ahora();
        else
            busqueda_pendiente_->start();
    });
    QObject::connect(busqueda_entry_, &QLineEdit::returnPressed, busqueda_entry_, [this] {
        guardia_("elegir", QStringLiteral("No se pudo elegir la orden encontrada"),
                 [this] { elegir_encontrada(); });
    });
}

void PanelLista::colocar_busqueda()
{
    const QRect lista(tabla_->mapTo(principal_, QPoint(0, 0)), tabla_->size());
    const int alto = busqueda_entry_->sizeHint().height();
    const int arriba = lista.top() - alto - 1;
    busqueda_entry_->setGeometry(lista.right() + 1 - ancho_busqueda, arriba, ancho_busqueda, alto);
    cantidad_label_->setGeometry(lista.left(), arriba, lista.width() - ancho_busqueda - 10, alto);
    busqueda_entry_->raise();
    cantidad_label_->raise();
}

void PanelLista::enfocar_busqueda()
{
    busqueda_entry_->setFocus(Qt::ShortcutFocusReason);
    busqueda_entry_->selectAll();
}

void PanelLista::aplicar_busqueda()
{
    busqueda_pendiente_->stop();
    modelo_->filtrar(busqueda_entry_->text());
    mostrar_cantidad();
    escribir_total(modelo_->filtrando() ? modelo_->suma_mostrada() : total_sql_);
    // The chosen order stays in sight while it is still shown; otherwise the best matches are at the top.
    if (const auto fila = fila_elegida())
        llevar_a_la_vista(*fila);
    else
        tabla_->scrollToTop();
}

void PanelLista::elegir_encontrada()
{
    // Whatever the field still waits to narrow is done first: a scanner types faster than that.
    if (busqueda_pendiente_->isActive())
        aplicar_busqueda();
    std::optional<int> fila;
    if (modelo_->rowCount() == 1)
        fila = 0;
    else if (const auto numero = numero_de_orden(busqueda_entry_->text()))
        fila = modelo_->fila_de_id(*numero);
    if (!fila)
        return;
    const QModelIndex indice = modelo_->index(*fila, 0);
    tabla_->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::ClearAndSelect |
                                                          QItemSelectionModel::Rows);
    llevar_a_la_vista(*fila);
    // The next scan or word replaces this one.
    busqueda_entry_->selectAll();
}

int PanelLista::cantidad_listada() const
{
    return modelo_->filas_guardadas();
}

void PanelLista::mostrar_cantidad()
{
    const int guardadas = modelo_->filas_guardadas();
    const QString ordenes = guardadas == 1 ? QStringLiteral("orden") : QStringLiteral("órdenes");
    QString texto = modelo_->filtrando()
                        ? QStringLiteral("%1 de %2 %3")
                              .arg(agrupar_miles(modelo_->rowCount()), agrupar_miles(guardadas), ordenes)
                        : QStringLiteral("%1 %2").arg(agrupar_miles(guardadas), ordenes);
    // The search button's filter stays in sight for as long as it narrows the list.
    for (const Busqueda& busqueda : busquedas)
        if (busqueda.titulo && busqueda.buscada == filtro_.columna) {
            const QString nombre = QString::fromUtf8(busqueda.boton).section(QLatin1Char(' '), 1);
            texto += QStringLiteral(" · %1 «%2»").arg(nombre, QString::fromStdString(filtro_.texto));
        }
    cantidad_label_->setText(texto);
}
