#include "desk/ventana/atajos_ventana.h"

#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QKeySequence>
#include <QShortcut>
#include <QWidget>

#include <initializer_list>

namespace {

bool es_tecla_de_edicion(const QKeyEvent& tecla)
{
    for (const QKeySequence::StandardKey propia :
         {QKeySequence::Copy, QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo,
          QKeySequence::SelectAll})
        if (tecla.matches(propia))
            return true;
    return false;
}

bool alcanza_la_ventana(Qt::ShortcutContext alcance)
{
    return alcance == Qt::WindowShortcut || alcance == Qt::ApplicationShortcut;
}

} // namespace

AtajosVentana::AtajosVentana(QWidget* ventana) : QObject(ventana), ventana_(ventana)
{
    // The focus may be in any field: the override goes to it, not to the window.
    qApp->installEventFilter(this);
}

bool AtajosVentana::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::ShortcutOverride)
        return false;
    const auto* tecla = static_cast<QKeyEvent*>(evento);
    // Plain typing is the field's; only keys with Ctrl or Alt can be a window's shortcut here.
    if (!(tecla->modifiers() & (Qt::ControlModifier | Qt::AltModifier)) || es_tecla_de_edicion(*tecla))
        return false;
    auto* widget = qobject_cast<QWidget*>(objeto);
    if (!widget || widget->window() != ventana_ || !es_atajo_de_ventana(*tecla))
        return false;
    // Left unaccepted, the key goes on to the window's shortcut.
    evento->ignore();
    return true;
}

bool AtajosVentana::es_atajo_de_ventana(const QKeyEvent& tecla) const
{
    const QKeySequence pulsada(tecla.keyCombination());
    for (const QAction* accion : ventana_->findChildren<QAction*>())
        if (accion->isEnabled() && alcanza_la_ventana(accion->shortcutContext()) &&
            accion->shortcuts().contains(pulsada))
            return true;
    for (const QShortcut* atajo : ventana_->findChildren<QShortcut*>())
        if (atajo->isEnabled() && alcanza_la_ventana(atajo->context()) && atajo->key() == pulsada)
            return true;
    return false;
}
