/*
 * Holds an unlock pattern as an ordered list of dots, or as a stored text kept verbatim when it is
 * no pattern; one of the two is empty at a time. Strokes and digit keys add dots through agregar,
 * while stored texts enter through poner_texto. Both end in cambiar, which renews the spoken
 * description, asks for a repaint and emits cambiado. Hit testing and painting share centro, so a
 * dot is caught where it is drawn.
 */
#include "desk/orden/patron_desbloqueo.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineF>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

constexpr int lado_preferido = 84;
constexpr int puntos_rejilla = 9;

} // namespace

PatronDesbloqueo::PatronDesbloqueo(QWidget* padre) : QWidget(padre)
{
    setFocusPolicy(Qt::StrongFocus);
    setAccessibleName(QStringLiteral("Patrón de desbloqueo"));
    setToolTip(QStringLiteral("Dibuje el patrón con el ratón, o escriba sus puntos del 1 al 9 como en el "
                              "teclado de un teléfono (1 arriba a la izquierda); Retroceso borra el último "
                              "punto y Supr todo el patrón."));
    // No change has happened yet to trigger a description, so the empty state gets its own here.
    describir();
}

QSize PatronDesbloqueo::sizeHint() const
{
    return {lado_preferido, lado_preferido};
}

QString PatronDesbloqueo::texto() const
{
    if (ajeno_)
        return *ajeno_;
    QStringList partes;
    for (const int punto : puntos_)
        partes << QString::number(punto);
    return partes.join(QLatin1Char('-'));
}

void PatronDesbloqueo::poner_texto(const QString& texto)
{
    // Both forms are dropped first, so neither survives from the previous text.
    puntos_.clear();
    ajeno_.reset();
    if (!texto.isEmpty()) {
        for (const QString& parte : texto.split(QLatin1Char('-'))) {
            bool es_numero = false;
            // toInt alone would also take "+1" or "01", which texto would write back as "1"; the
            // size test below turns them away.
            const int punto = parte.toInt(&es_numero);
            // Strictly as this widget writes them: one digit, each dot once.
            if (!es_numero || parte.size() != 1 || punto < 0 || punto >= puntos_rejilla ||
                std::find(puntos_.begin(), puntos_.end(), punto) != puntos_.end()) {
                // One bad part makes the whole text foreign: with "0-1-9", dots 0 and 1 are
                // already gathered when 9 falls out of range, and they must go.
                puntos_.clear();
                ajeno_ = texto;
                break;
            }
            puntos_.push_back(punto);
        }
    }
    cambiar();
}

void PatronDesbloqueo::vaciar()
{
    poner_texto(QString());
}

void PatronDesbloqueo::enmascarar(bool oculto)
{
    // Masking alters only what is shown, so cambiado is not emitted.
    if (oculto_ == oculto)
        return;
    oculto_ = oculto;
    describir();
    update();
}

QPointF PatronDesbloqueo::centro(int punto) const
{
    // The grid is the largest centred square. At 120 by 84, the side is 84, a cell 28 and the
    // origin (18, 0); dot 5 is column 2, row 1, so its centre is (88, 42).
    const qreal lado = std::min(width(), height());
    const qreal celda = lado / 3;
    const QPointF origen((width() - lado) / 2, (height() - lado) / 2);
    return origen + QPointF((punto % 3 + 0.5) * celda, (punto / 3 + 0.5) * celda);
}

std::optional<int> PatronDesbloqueo::punto_en(QPointF lugar) const
{
    // With a cell of 28 the radius is 10.08, under half the distance between neighbouring centres,
    // so circles never overlap and at most one dot matches.
    const qreal radio = std::min(width(), height()) / 3.0 * 0.36;
    for (int punto = 0; punto < puntos_rejilla; ++punto)
        if (QLineF(lugar, centro(punto)).length() <= radio)
            return punto;
    return std::nullopt;
}

void PatronDesbloqueo::seguir_trazo(QPointF hasta)
{
    // A quick stroke moves several pixels between two events: every dot it crossed counts, in order.
    const QLineF tramo(ultimo_lugar_, hasta);
    // Samples lie at most 2 pixels apart: 25 pixels give 13 steps. The minimum of 1 avoids
    // dividing by zero when the pointer has not moved.
    const int pasos = std::max(1, static_cast<int>(std::ceil(tramo.length() / 2)));
    for (int paso = 1; paso <= pasos; ++paso)
        if (const auto punto = punto_en(tramo.pointAt(static_cast<qreal>(paso) / pasos)))
            agregar(*punto);
    ultimo_lugar_ = hasta;
}

bool PatronDesbloqueo::agregar(int punto)
{
    // Several samples usually fall in the same circle, so strokes ignore this refusal; the
    // keyboard answers it with a beep.
    if (std::find(puntos_.begin(), puntos_.end(), punto) != puntos_.end())
        return false;
    ajeno_.reset();
    puntos_.push_back(punto);
    cambiar();
    return true;
}

void PatronDesbloqueo::cambiar()
{
    describir();
    update();
    emit cambiado();
}

void PatronDesbloqueo::mousePressEvent(QMouseEvent* evento)
{
    const auto punto = punto_en(evento->position());
    // A press between dots, or with another button, leaves the current pattern untouched.
    if (evento->button() != Qt::LeftButton || !punto) {
        QWidget::mousePressEvent(evento);
        return;
    }
    // A new stroke is a new pattern.
    puntos_.clear();
    // Clearing emits nothing by itself. The list is now empty, so agregar below cannot refuse the
    // dot, and listeners hear one change for the whole replacement.
    ajeno_.reset();
    trazando_ = true;
    ultimo_lugar_ = evento->position();
    agregar(*punto);
}

void PatronDesbloqueo::mouseMoveEvent(QMouseEvent* evento)
{
    if (!trazando_)
        return;
    seguir_trazo(evento->position());
    // Needed even when no dot was added, because the loose end of the line follows the pointer.
    update();
}

void PatronDesbloqueo::mouseReleaseEvent(QMouseEvent* evento)
{
    if (!trazando_)
        return;
    // The last stretch may cross a dot that no move event reported.
    seguir_trazo(evento->position());
    trazando_ = false;
    // With trazando_ off, this repaint removes the loose end and, when masked, hides the stroke
    // again.
    update();
}

void PatronDesbloqueo::keyPressEvent(QKeyEvent* evento)
{
    const int tecla = evento->key();
    const bool sin_atajo = !(evento->modifiers() & (Qt::ControlModifier | Qt::AltModifier));
    if (sin_atajo && tecla >= Qt::Key_1 && tecla <= Qt::Key_9) {
        // Digit keys have consecutive codes, so key 5 gives dot 4.
        if (!agregar(tecla - Qt::Key_1))
            QApplication::beep();
    } else if (sin_atajo && tecla == Qt::Key_Backspace) {
        // A foreign text has no last dot to take back, so it goes whole.
        if (ajeno_)
            vaciar();
        else if (!puntos_.empty()) {
            puntos_.pop_back();
            cambiar();
        }
    } else if (sin_atajo && tecla == Qt::Key_Delete) {
        // With nothing to clear, no change is announced.
        if (ajeno_ || !puntos_.empty())
            vaciar();
    } else {
        // Esc, Tab and the window's shortcuts go on to whoever answers them.
        QWidget::keyPressEvent(evento);
    }
}

void PatronDesbloqueo::describir()
{
    const auto cuantos = static_cast<int>(puntos_.size());
    QString descripcion;
    if (ajeno_)
        descripcion = oculto_ ? QStringLiteral("Patrón oculto")
                              : QStringLiteral("Patrón guardado que no se puede dibujar: %1").arg(*ajeno_);
    else if (puntos_.empty())
        descripcion = QStringLiteral("Sin patrón");
    else if (oculto_)
        descripcion = QStringLiteral("Patrón oculto de %1 %2; «Mostrar» lo muestra")
                          .arg(cuantos)
                          .arg(cuantos == 1 ? QStringLiteral("punto") : QStringLiteral("puntos"));
    else {
        // Said as the digits that type it, 1 to 9.
        QStringList cifras;
        // Dots 0, 4 and 8 are read out as "1, 5, 9".
        for (const int punto : puntos_)
            cifras << QString::number(punto + 1);
        descripcion = QStringLiteral("Patrón de %1 %2: %3")
                          .arg(cuantos)
                          .arg(cuantos == 1 ? QStringLiteral("punto") : QStringLiteral("puntos"),
                               cifras.join(QStringLiteral(", ")));
    }
    setAccessibleDescription(descripcion);
}

void PatronDesbloqueo::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    pintor.setRenderHint(QPainter::Antialiasing);
    const qreal lado = std::min(width(), height());
    const qreal celda = lado / 3;
    // The half-pixel inset puts a one-pixel border on whole pixels, inside the widget.
    const QRectF caja(QPointF((width() - lado) / 2 + 0.5, (height() - lado) / 2 + 0.5),
                      QSizeF(lado - 1, lado - 1));
    pintor.setPen(QPen(hasFocus() ? palette().color(QPalette::Highlight) : QColor(0x9a, 0x9a, 0x9a),
                       hasFocus() ? 2 : 1));
    pintor.setBrush(palette().color(QPalette::Base));
    pintor.drawRoundedRect(caja, 4, 4);

    const QColor azul(0x1f, 0x5f, 0xbf);
    const QColor gris(0x80, 0x80, 0x80);
    // This governs painting only; describir looks at oculto_ alone, so the description stays
    // masked during a stroke.
    const bool a_la_vista = !oculto_ || trazando_;
    if (a_la_vista && !puntos_.empty()) {
        QPainterPath camino(centro(puntos_.front()));
        for (const int punto : puntos_)
            camino.lineTo(centro(punto));
        if (trazando_)
            camino.lineTo(ultimo_lugar_);
        pintor.setPen(QPen(azul, std::max<qreal>(2, celda / 10), Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawPath(camino);
    }
    // Drawn much smaller than the circle that catches the pointer: 3.36 against 10.08 for a cell
    // of 28.
    const qreal radio = celda * 0.12;
    for (int punto = 0; punto < puntos_rejilla; ++punto) {
        const bool usado = std::find(puntos_.begin(), puntos_.end(), punto) != puntos_.end();
        pintor.setPen(Qt::NoPen);
        if (a_la_vista && usado) {
            pintor.setBrush(azul);
            pintor.drawEllipse(centro(punto), radio * 1.5, radio * 1.5);
        } else {
            // Masked, every dot looks alike: filled when there is a pattern, hollow when there is none.
            const bool hay_patron = !puntos_.empty() || ajeno_.has_value();
            // Unmasked, a foreign text leaves the dots hollow, as if there were no pattern.
            pintor.setBrush(oculto_ && hay_patron ? gris : palette().color(QPalette::Base));
            pintor.setPen(QPen(gris, 1));
            pintor.drawEllipse(centro(punto), radio, radio);
        }
    }
    // The start, ringed: the same dots drawn from the other end are another pattern.
    if (a_la_vista && !puntos_.empty()) {
        pintor.setPen(QPen(azul, 1.5));
        pintor.setBrush(Qt::NoBrush);
        pintor.drawEllipse(centro(puntos_.front()), radio * 2.4, radio * 2.4);
    }
}
