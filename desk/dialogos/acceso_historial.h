#pragma once

#include <QDate>

#include <cstdint>
#include <functional>

class Mesa;
class QWidget;

// "Historial…" (Ctrl+H, and in the list's own menu): the history of the chosen order and the deleted
// ones, in a window of its own, from which a deleted order is brought back.
class AccesoHistorial {
public:
    // `recuperar` brings a deleted order back and chooses it; false when it could not.
    AccesoHistorial(QWidget* ventana, Mesa& mesa, QDate fecha_actual,
                    std::function<bool(std::int64_t id)> recuperar);

    void abrir_historial();

private:
    QWidget* ventana_;
    Mesa& mesa_;
    QDate fecha_actual_;
    std::function<bool(std::int64_t)> recuperar_;
};
