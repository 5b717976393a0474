#include "desk/ventana/linea_mensaje.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

namespace {

// The style sheet picks the colours by the "aviso" property; it is read again only on a re-polish.
void marcar(QLabel* etiqueta, const QString& aviso)
{
    etiqueta->setProperty("aviso", aviso);
    etiqueta->style()->unpolish(etiqueta);
    etiqueta->style()->polish(etiqueta);
}

} // namespace

LineaMensaje::LineaMensaje(QWidget* padre)
    : marco_(new QFrame(padre)), estado_(new QLabel(marco_)), mensaje_(new QLabel(marco_))
{
    marco_->setObjectName(QStringLiteral("frame_mensaje"));
    auto* rejilla = new QGridLayout(marco_);
    rejilla->setContentsMargins(15, 0, 15, 10);
    // What "Guardar" will do, always in sight at the start of the line.
    estado_->setObjectName(QStringLiteral("orden_actual_label"));
    estado_->setTextFormat(Qt::PlainText);
    estado_->setFixedWidth(300);
    estado_->setFixedHeight(estado_->fontMetrics().height() + 10);
    rejilla->addWidget(estado_, 0, 0);

    mensaje_->setObjectName(QStringLiteral("mensaje_label"));
    mensaje_->setTextFormat(Qt::PlainText);
    // A long message must not widen the window's frame: it is cut, and its tooltip holds it whole.
    mensaje_->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    mensaje_->setFixedHeight(mensaje_->fontMetrics().height() + 10);
    rejilla->addWidget(mensaje_, 0, 1);
    rejilla->setColumnStretch(1, 1);
}

void LineaMensaje::mostrar(const QString& texto, Aviso aviso)
{
    mensaje_->setText(texto);
    mensaje_->setToolTip(texto);
    marcar(mensaje_, aviso == Aviso::error ? QStringLiteral("error") : QStringLiteral("nota"));
}

void LineaMensaje::limpiar()
{
    mensaje_->clear();
    mensaje_->setToolTip(QString());
    marcar(mensaje_, QString());
}

QString LineaMensaje::texto() const
{
    return mensaje_->text();
}

void LineaMensaje::poner_estado(const QString& texto)
{
    estado_->setText(texto);
}
