#pragma once

#include <cstdint>
#include <optional>

class GuardadoOrden;
class Mesa;
class QWidget;

// Nothing typed or deleted is lost without a way back. Ctrl+Z brings back, wherever the focus is, the
// typing a choice of row, "Nuevo" or a search dropped, or else the order deleted last here; the window
// asks before it closes over unsaved typing.
class Recuperacion {
public:
    Recuperacion(QWidget* ventana, Mesa& mesa, GuardadoOrden& guardado);

    // Ctrl+Z: the most recent of what can be undone, a delete or typing dropped by a choice of row.
    void deshacer();
    // An order was deleted here: Ctrl+Z brings it back until something is typed.
    void recordar_eliminada(std::int64_t id);
    // Puts a deleted order back and chooses it; false, said on the message line, when it cannot be.
    bool recuperar_orden(std::int64_t id);

private:
    // Brings back the order deleted last here, with its Id and values, chosen in the list.
    void recuperar_eliminada();
    // Whether the window may close: unsaved typing is saved, dropped or kept, as the user answers.
    bool decidir_cierre();
    // Brings back the edits that choosing another row, "Nuevo" or a search dropped, and the choice they
    // belonged to; what the form held instead is kept for the next Ctrl+Z.
    void recuperar_descartados();
    // Chooses again the order dropped typing belonged to, or nothing.
    void volver_a_elegir(std::optional<std::int64_t> id);

    Mesa& mesa_;
    GuardadoOrden& guardado_;
    std::optional<std::int64_t> eliminada_; // the order deleted last here, until it is brought back
    bool eliminada_sin_escribir_ = false;   // nothing typed in a field since that delete
};
