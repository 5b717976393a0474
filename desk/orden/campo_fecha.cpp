#include "desk/orden/campo_fecha.h"

#include <QCalendarWidget>
#include <QColor>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QLocale>
#include <QMenu>
#include <QTextCharFormat>
#include <QToolButton>
#include <QWidgetAction>

#include <limits>

CampoFecha::CampoFecha(QWidget* padre, const QString& formato)
    : QWidget(padre), formato_(formato), editor_(new QLineEdit(this)), boton_(new QToolButton(this))
{
    auto* fila = new QHBoxLayout(this);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(2);
    fila->addWidget(editor_, 1);
    fila->addWidget(boton_);

    editor_->setObjectName(QStringLiteral("fecha_texto"));
    // A stored date text longer than Qt's default limit must come back whole when saved unchanged.
    editor_->setMaxLength(std::numeric_limits<int>::max());
    boton_->setObjectName(QStringLiteral("fecha_calendario"));
    boton_->setArrowType(Qt::DownArrow);
    boton_->setFocusPolicy(Qt::NoFocus);

    connect(boton_, &QToolButton::clicked, this, [this] { abrir_calendario(); });
    setFocusProxy(editor_);
    editor_->installEventFilter(this);
}

bool CampoFecha::eventFilter(QObject* objeto, QEvent* evento)
{
    // The calendar opens from the keyboard as a drop-down does: Alt+Down or F4.
    if (objeto == editor_ && evento->type() == QEvent::KeyPress) {
        const auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_F4 ||
            (tecla->key() == Qt::Key_Down && tecla->modifiers().testFlag(Qt::AltModifier))) {
            abrir_calendario();
            return true;
        }
    }
    return QWidget::eventFilter(objeto, evento);
}

QString CampoFecha::text() const
{
    return editor_->text();
}

void CampoFecha::setText(const QString& texto)
{
    editor_->setText(texto);
}

void CampoFecha::clear()
{
    editor_->clear();
}

void CampoFecha::setDate(const QDate& fecha)
{
    editor_->setText(fecha.toString(formato_));
}

QDate CampoFecha::date() const
{
    return QDate::fromString(editor_->text(), formato_);
}

// Made on first use: a calendar takes longer to build than the rest of the form together, and most
// starts of the program never open it.
void CampoFecha::crear_calendario()
{
    if (calendario_)
        return;
    menu_ = new QMenu(this);
    calendario_ = new QCalendarWidget(menu_);
    calendario_->setObjectName(QStringLiteral("calendario"));
    calendario_->setLocale(QLocale(QLocale::Spanish, QLocale::Spain));
    calendario_->setFirstDayOfWeek(Qt::Monday);
    calendario_->setGridVisible(false);
    calendario_->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    // White on blue throughout: the default red weekends and grey day names do not read on blue.
    QTextCharFormat blanco;
    blanco.setForeground(Qt::white);
    blanco.setBackground(QColor(QStringLiteral("blue")));
    calendario_->setHeaderTextFormat(blanco);
    for (const Qt::DayOfWeek dia : {Qt::Saturday, Qt::Sunday})
        calendario_->setWeekdayTextFormat(dia, blanco);
    auto* accion = new QWidgetAction(menu_);
    accion->setDefaultWidget(calendario_);
    menu_->addAction(accion);

    connect(calendario_, &QCalendarWidget::clicked, this, [this](QDate fecha) {
        setDate(fecha);
        menu_->hide();
    });
    connect(calendario_, &QCalendarWidget::activated, this, [this](QDate fecha) {
        setDate(fecha);
        menu_->hide();
    });
}

void CampoFecha::abrir_calendario()
{
    crear_calendario();
    const QDate mostrada = date();
    calendario_->setSelectedDate(mostrada.isValid() ? mostrada : fecha_por_defecto_);
    menu_->popup(mapToGlobal(QPoint(0, height())));
    // The calendar, not the menu around it, takes the keys at once: arrows move the day, Enter picks it.
    menu_->setActiveAction(menu_->actions().front());
    calendario_->setFocus(Qt::PopupFocusReason);
}
