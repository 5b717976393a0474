#pragma once

#include <QObject>

#include <array>

class QFrame;
class QKeySequence;
class QPushButton;
class QWidget;

// The button panel beside the form: "Nuevo", "Guardar", "Imprimir" and "Eliminar", one under another.
// What each does is the window's, told by `pulsado`; a shortcut presses the button, so it runs the same
// action a click does.
class PanelBotones : public QObject {
    Q_OBJECT
public:
    enum class Boton { nuevo, guardar, imprimir, eliminar };

    explicit PanelBotones(QFrame* marco);

    // Ties keys to a button: within the window, or only while `contexto` has the focus.
    void asignar_atajo(Boton boton, const QKeySequence& teclas, QWidget* contexto,
                       bool solo_en_contexto = false);
    // In the counter's Tab order: "Guardar" first, the way a clerk ends the form.
    std::array<QWidget*, 4> orden_tabulacion() const;

signals:
    void pulsado(PanelBotones::Boton boton);

private:
    QPushButton* boton(Boton boton) const { return botones_[static_cast<std::size_t>(boton)]; }

    std::array<QPushButton*, 4> botones_{};
};
