#pragma once

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QString>

#include <cstdint>

class Mesa;
class QKeyEvent;
class QLineEdit;
class QPlainTextEdit;
class QWidget;

// A barcode scanner types like a keyboard, only much faster: the label's digits and Enter, wherever the
// focus is. Such a burst is told from typing by its pace (every key within `pausa_maxima_ms` of the last,
// at least six digits, then Enter); the digits it left in a field are taken back out, and the order it
// names is chosen in the list (every order listed again if a search hid it), as the message line says.
// Typing by hand is never held back: keys go through as they come, and only a burst ended by Enter is
// read as a scan.
class LectorCodigos : public QObject {
public:
    static constexpr qint64 pausa_maxima_ms = 50;

    LectorCodigos(QWidget* ventana, Mesa& mesa);

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    // Whether the key ends a scan, which it then answers.
    bool leer_tecla(QObject* objeto, const QKeyEvent& tecla);
    void empezar_rafaga();
    void olvidar_rafaga();
    void deshacer_rafaga();
    void elegir_orden(const QString& codigo);

    QWidget* ventana_;
    Mesa& mesa_;
    QElapsedTimer reloj_;
    qint64 ultima_ms_ = 0;
    QString digitos_;
    // The field the burst typed into, and what it held before.
    QPointer<QLineEdit> linea_;
    QPointer<QPlainTextEdit> texto_;
    QString antes_;
    int cursor_antes_ = 0;
};
