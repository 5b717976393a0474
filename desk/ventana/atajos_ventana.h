#pragma once

#include <QObject>

class QKeyEvent;
class QWidget;

// The window's shortcuts work wherever the focus is. A text field claims some keys for itself before any
// shortcut sees them (Ctrl+E moves to the end of the line on some systems): for a key one of the window's
// own shortcuts answers, the field gives way, except for the editing keys a field must keep (copy, cut,
// paste, undo, redo, select all).
class AtajosVentana : public QObject {
public:
    explicit AtajosVentana(QWidget* ventana);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool es_atajo_de_ventana(const QKeyEvent& tecla) const;

    QWidget* ventana_;
};
