#pragma once

#include <QString>
#include <QStringList>

class QProgressDialog;
class QWidget;

#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

// The one way the desk talks to the user in a modal box or prompt. Production shows real Qt
// boxes with Spanish buttons; a test installs a `dialogos::Guion` to answer them and record them.
namespace dialogos {

// The window the boxes centre on.
void establecer_padre(QWidget* ventana);

enum class Tipo { advertencia, informacion, pregunta, entrada, eleccion, contrasena, archivo };

void advertencia(const QString& titulo, const QString& texto);
void informacion(const QString& titulo, const QString& texto);
// True only when the user answers yes. `detalle`, when given, says what the question is about.
bool preguntar(const QString& titulo, const QString& texto, const QString& detalle = {});
// One of `opciones`, the buttons from left to right; the last one is what Esc answers, and the default
// unless `predeterminada` names another.
QString elegir(const QString& titulo, const QString& texto, const QStringList& opciones,
               const QString& predeterminada = {});
// The typed text, or nothing when the prompt was cancelled. `opciones`, when given, are offered in a
// list that still takes any typed text.
std::optional<QString> pedir_texto(const QString& titulo, const QString& texto,
                                   const QStringList& opciones = {});
// A whole number from `minimo` to `maximo`, `valor` offered first; nothing when the prompt was cancelled.
// A script answers it as a text.
std::optional<int> pedir_numero(const QString& titulo, const QString& texto, int valor, int minimo,
                                int maximo);

// A password typed in a box that hides it, and whether the user asked to keep it in the system's keyring.
struct Contrasena {
    QString texto;
    bool recordar = false;
};
// Nothing when the prompt was cancelled.
std::optional<Contrasena> pedir_contrasena(const QString& titulo, const QString& texto);
// A file to write, chosen in the system's dialog, with the filter it was chosen under (its format).
struct ArchivoElegido {
    QString ruta;
    QString filtro;
};
// `filtros` as the dialog offers them, the first one chosen; nothing when the dialog was cancelled.
std::optional<ArchivoElegido> elegir_archivo_guardar(const QString& titulo, const QString& propuesto,
                                                     const QStringList& filtros);

// A long task's progress with a Cancel button, shown only once the task has taken about a second.
class Progreso {
public:
    // Without `cancelable`, the box has no "Cancelar": the task ends by itself.
    Progreso(const QString& titulo, const QString& texto, int pasos, bool cancelable = true);
    ~Progreso();
    Progreso(const Progreso&) = delete;
    Progreso& operator=(const Progreso&) = delete;

    // Whether to go on: false once the user has cancelled.
    bool avanzar(int hechos);
    void decir(const QString& texto);
    // Shows the box now rather than once the task has taken a second; `sobre_todo` makes it modal to every
    // window of the program, not only to the main one.
    void mostrar(bool sobre_todo = false);

private:
    std::unique_ptr<QProgressDialog> dialogo_;
    bool cancelado_ = false;
};

struct Mostrado {
    Tipo tipo;
    QString titulo;
    QString texto;
    bool operator==(const Mostrado&) const = default;
};

// While alive, every box is recorded instead of shown; questions, choices and prompts take the queued
// answers in order (a question with no answer queued gets "no", a choice its last option, a prompt is
// cancelled). A queued choice the box does not offer fails the action.
class Guion {
public:
    Guion();
    ~Guion();
    Guion(const Guion&) = delete;
    Guion& operator=(const Guion&) = delete;

    void responder(bool si);
    void responder(std::optional<QString> texto);
    void elegir(const QString& opcion);
    void responder_contrasena(std::optional<Contrasena> contrasena);
    // The file the next file dialog chooses; an empty filter takes the first one offered.
    void elegir_archivo(const QString& ruta, const QString& filtro = {});
    // The next task with a progress is cancelled at its first step.
    void cancelar_progreso() { cancelar_progreso_ = true; }

    const std::vector<Mostrado>& mostrados() const { return mostrados_; }
    // The detail of each box shown, in the same order; empty for a box without one.
    const std::vector<QString>& detalles() const { return detalles_; }
    void olvidar()
    {
        mostrados_.clear();
        detalles_.clear();
    }
    // Runs while each box is "open", so a test can look at what the action has done by then.
    void al_mostrar(std::function<void(const Mostrado&)> observar) { observar_ = std::move(observar); }

private:
    friend void advertencia(const QString&, const QString&);
    friend void informacion(const QString&, const QString&);
    friend bool preguntar(const QString&, const QString&, const QString&);
    friend std::optional<QString> pedir_texto(const QString&, const QString&, const QStringList&);
    friend QString elegir(const QString&, const QString&, const QStringList&, const QString&);
    friend std::optional<Contrasena> pedir_contrasena(const QString&, const QString&);
    friend std::optional<ArchivoElegido> elegir_archivo_guardar(const QString&, const QString&,
                                                                const QStringList&);
    friend class Progreso;

    std::deque<bool> respuestas_;
    std::deque<std::pair<bool, QString>> textos_; // (answered, text)
    std::deque<QString> elecciones_;
    std::deque<std::pair<bool, Contrasena>> contrasenas_; // (answered, password)
    std::deque<ArchivoElegido> archivos_;
    bool cancelar_progreso_ = false;
    std::vector<Mostrado> mostrados_;
    std::vector<QString> detalles_;
    std::function<void(const Mostrado&)> observar_;

    void registrar(Tipo tipo, const QString& titulo, const QString& texto, const QString& detalle = {});
};

} // namespace dialogos
