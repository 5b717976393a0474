#include "desk/lista/campo_busqueda.h"

#include "desk/lista/busquedas.h"
#include "desk/lista/modelo_registros.h"
#include "desk/lista/tabla_registros.h"
#include "desk/orden/miles.h"

#include <QAction>
#include <QColor>
#include <QEvent>
#include <QFrame>
#include <QIcon>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPen>
#include <QPixmap>
#include <QSignalBlocker>
#include <QTableView>
#include <QTimer>

#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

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

CampoBusqueda::CampoBusqueda(QFrame* principal, TablaRegistros& tabla, PanelLista::Guardia guardia,
                             std::function<void()> al_filtrar)
    : principal_(principal), tabla_(tabla), guardia_(std::move(guardia)), al_filtrar_(std::move(al_filtrar))
{
    // Both sit in the strip just above the list, where nothing else is: the field over its right
    // end, the count over its left one. Kept out of the layouts, they move nothing already placed.
    entrada_ = new QLineEdit(principal);
    entrada_->setObjectName(QStringLiteral("busqueda_entry"));
    entrada_->setPlaceholderText(QStringLiteral("Buscar…"));
    auto* borrar = entrada_->addAction(icono_borrar(), QLineEdit::TrailingPosition);
    borrar->setObjectName(QStringLiteral("borrar_busqueda"));
    borrar->setToolTip(QStringLiteral("Borrar la búsqueda (Esc)"));
    borrar->setVisible(false);
    QObject::connect(borrar, &QAction::triggered, entrada_, &QLineEdit::clear);
    QObject::connect(entrada_, &QLineEdit::textChanged, borrar,
                     [borrar](const QString& texto) { borrar->setVisible(!texto.isEmpty()); });
    entrada_->setToolTip(QStringLiteral("Buscar en todas las columnas: cada palabra escrita debe estar "
                                        "en la orden; un número busca también esa orden (Ctrl+F, Esc "
                                        "borra, Intro elige la única que quede)"));
    entrada_->setAccessibleName(QStringLiteral("Buscar órdenes"));
    cantidad_ = new QLabel(principal);
    cantidad_->setObjectName(QStringLiteral("cantidad_label"));
    cantidad_->setTextFormat(Qt::PlainText);

    auto* vigilante = new VigilanteBusqueda(entrada_, [this] { colocar(); });
    entrada_->installEventFilter(vigilante);
    // The list's frame moves with the window; the list itself is laid out in it only afterwards.
    tabla_.marco()->installEventFilter(vigilante);
    tabla_.lista()->installEventFilter(vigilante);
    colocar();

    pendiente_ = new QTimer(entrada_);
    pendiente_->setSingleShot(true);
    pendiente_->setInterval(0);
    const auto buscar_ahora = [this] {
        guardia_("buscar", QStringLiteral("No se pudo buscar en la lista"), [this] { aplicar(); });
    };
    QObject::connect(pendiente_, &QTimer::timeout, entrada_, buscar_ahora);
    QObject::connect(entrada_, &QLineEdit::textChanged, entrada_, [this, buscar_ahora] {
        if (tabla_.modelo().filas_guardadas() <= filas_al_momento)
            buscar_ahora();
        else
            pendiente_->start();
    });
    QObject::connect(entrada_, &QLineEdit::returnPressed, entrada_, [this] {
        guardia_("elegir", QStringLiteral("No se pudo elegir la orden encontrada"),
                 [this] { elegir_encontrada(); });
    });
}

void CampoBusqueda::colocar()
{
    const QTableView* vista = tabla_.lista();
    const QRect lista(vista->mapTo(principal_, QPoint(0, 0)), vista->size());
    const int alto = entrada_->sizeHint().height();
    const int arriba = lista.top() - alto - 1;
    entrada_->setGeometry(lista.right() + 1 - ancho_busqueda, arriba, ancho_busqueda, alto);
    int libre = lista.width() - ancho_busqueda - 10;
    if (vecino_) {
        const int ancho = vecino_->sizeHint().width();
        libre -= ancho + 10;
        vecino_->setGeometry(lista.left() + libre + 10, arriba, ancho, alto);
        vecino_->raise();
    }
    cantidad_->setGeometry(lista.left(), arriba, libre, alto);
    entrada_->raise();
    cantidad_->raise();
}

void CampoBusqueda::enfocar()
{
    entrada_->setFocus(Qt::ShortcutFocusReason);
    entrada_->selectAll();
}

void CampoBusqueda::aplicar()
{
    pendiente_->stop();
    tabla_.modelo().filtrar(entrada_->text());
    al_filtrar_();
}

void CampoBusqueda::aplicar_pendiente()
{
    if (pendiente_->isActive())
        aplicar();
}

void CampoBusqueda::filtrar_de_nuevo()
{
    if (!entrada_->text().isEmpty() && !pendiente_->isActive())
        tabla_.modelo().filtrar(entrada_->text());
}

void CampoBusqueda::elegir_encontrada()
{
    // Whatever the field still waits to narrow is done first: a scanner types faster than that.
    aplicar_pendiente();
    const ModeloRegistros& modelo = tabla_.modelo();
    std::optional<int> fila;
    if (modelo.rowCount() == 1)
        fila = 0;
    else if (const auto numero = numero_de_orden(entrada_->text()))
        fila = modelo.fila_de_id(*numero);
    if (!fila)
        return;
    tabla_.elegir(*fila);
    // The next scan or word replaces this one.
    entrada_->selectAll();
}

void CampoBusqueda::vaciar()
{
    const QSignalBlocker sin_avisos(entrada_);
    entrada_->clear();
    pendiente_->stop();
}

void CampoBusqueda::poner_al_lado(QWidget* vecino)
{
    vecino_ = vecino;
    colocar();
}

void CampoBusqueda::mostrar_cantidad(const store::Filtro& filtro, const QString& narrado)
{
    const ModeloRegistros& modelo = tabla_.modelo();
    const int guardadas = modelo.filas_guardadas();
    const QString ordenes = guardadas == 1 ? QStringLiteral("orden") : QStringLiteral("órdenes");
    QString texto = modelo.filtrando()
                        ? QStringLiteral("%1 de %2 %3")
                              .arg(agrupar_miles(modelo.rowCount()), agrupar_miles(guardadas), ordenes)
                        : QStringLiteral("%1 %2").arg(agrupar_miles(guardadas), ordenes);
    // The search button's filter stays in sight for as long as it narrows the list.
    for (const Busqueda& busqueda : busquedas)
        if (busqueda.titulo && busqueda.buscada == filtro.columna) {
            const QString nombre = QString::fromUtf8(busqueda.boton).section(QLatin1Char(' '), 1);
            texto += QStringLiteral(" · %1 «%2»").arg(nombre, QString::fromStdString(filtro.texto));
        }
    if (!narrado.isEmpty())
        texto += QStringLiteral(" · ") + narrado;
    cantidad_->setText(texto);
}

void CampoBusqueda::decir(const QString& texto)
{
    cantidad_->setText(texto);
}
