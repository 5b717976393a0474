/*
 * Lays out and paints a label's text itself. One layout pass, worked out afresh from the current
 * text, font and width, serves both the painting and the question of whether anything is cut, so
 * the tooltip matches what is on screen. The height depends on the font and the line count, not on
 * the text, and is set again when the font or style changes.
 */
#include "desk/ventana/etiqueta_acotada.h"

#include <QEvent>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QPainter>
#include <QStyle>
#include <QTextLayout>
#include <QTextOption>
#include <QToolTip>

EtiquetaAcotada::EtiquetaAcotada(int renglones, QWidget* padre) : QLabel(padre), renglones_(renglones)
{
    setTextFormat(Qt::PlainText);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    fijar_alto();
}

QSize EtiquetaAcotada::sizeHint() const
{
    // Narrow: a long text is cut rather than widening the dialog.
    return {fontMetrics().averageCharWidth() * 20, height()};
}

QSize EtiquetaAcotada::minimumSizeHint() const
{
    // The same as the hint, so a layout that respects minimum sizes does not squeeze the label
    // below about 20 average characters.
    return sizeHint();
}

bool EtiquetaAcotada::cortada() const
{
    bool cortada = false;
    renglones_visibles(&cortada);
    return cortada;
}

void EtiquetaAcotada::fijar_alto()
{
    const QMargins margenes = contentsMargins();
    // For example, 2 lines with a spacing of 17 pixels and no margins give a height of 34.
    setFixedHeight(renglones_ * fontMetrics().lineSpacing() + margenes.top() + margenes.bottom());
}

bool EtiquetaAcotada::event(QEvent* evento)
{
    if (evento->type() != QEvent::ToolTip)
        return QLabel::event(evento);
    // The whole text, only when some of it does not show.
    if (cortada())
        QToolTip::showText(static_cast<QHelpEvent*>(evento)->globalPos(), text(), this);
    else
        QToolTip::hideText();
    return true;
}

void EtiquetaAcotada::changeEvent(QEvent* evento)
{
    QLabel::changeEvent(evento);
    if (evento->type() == QEvent::FontChange || evento->type() == QEvent::StyleChange)
        fijar_alto();
}

QStringList EtiquetaAcotada::renglones_visibles(bool* cortada) const
{
    *cortada = false;
    QString texto = text();
    // QTextLayout breaks lines at LineSeparator, not at '\n'. The swap is one character for one,
    // so positions in the layout still match `texto`.
    texto.replace(QLatin1Char('\n'), QChar::LineSeparator);
    const int ancho = contentsRect().width();
    QTextLayout disposicion(texto, font());
    QTextOption opcion;
    opcion.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    disposicion.setTextOption(opcion);
    QStringList renglones;
    disposicion.beginLayout();
    for (QTextLine linea = disposicion.createLine(); linea.isValid(); linea = disposicion.createLine()) {
        linea.setLineWidth(ancho);
        // With 2 lines, the first passes (0 + 1 < 2) and is kept whole; the second does not (1 + 1
        // < 2) and takes everything left.
        if (renglones.size() + 1 < renglones_) {
            renglones << texto.mid(linea.textStart(), linea.textLength()).remove(QChar::LineSeparator);
            continue;
        }
        // The last line takes the rest of the text, cut to what fits.
        QString resto = texto.mid(linea.textStart());
        resto.replace(QChar::LineSeparator, QLatin1Char(' '));
        // Trimmed before the comparison below, so that a trailing space or line break does not
        // count as cut text.
        resto = resto.trimmed();
        const QString cabe = fontMetrics().elidedText(resto, Qt::ElideRight, ancho);
        *cortada = cabe != resto;
        renglones << cabe;
        break;
    }
    disposicion.endLayout();
    return renglones;
}

void EtiquetaAcotada::paintEvent(QPaintEvent*)
{
    QPainter pintor(this);
    const QRect dentro = contentsRect();
    // The same spacing that sets the height, so the lines fill it exactly.
    const int alto = fontMetrics().lineSpacing();
    bool cortada = false;
    const QStringList renglones = renglones_visibles(&cortada);
    for (int i = 0; i < renglones.size(); ++i)
        style()->drawItemText(&pintor, QRect(dentro.left(), dentro.top() + i * alto, dentro.width(), alto),
                              Qt::AlignLeft | Qt::AlignVCenter, palette(), isEnabled(), renglones[i],
                              foregroundRole());
}
