/*
 * Shows the program's modal boxes and prompts, or answers them from a script when one is alive.
 * Each function that opens a box first looks at one shared pointer: if a `Guion` is set, the call
 * is recorded and answered from that script's queues, with no widget built. Otherwise a Qt dialog
 * is built on the stack, run with `exec()`, and its result read before it is destroyed. `Progreso`
 * makes the same choice once, in its constructor, and its other methods follow from whether it
 * holds a dialog.
 */
#include "desk/apoyo/dialogos.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QPushButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace dialogos {

namespace {

// Null means real boxes. It does not own the script, which sets it on construction and resets it
// to null on destruction, so scripts are meant to live one at a time and not nest.
Guion* guion_activo = nullptr;

// Guarded: the window may be gone before the next box (a test's next desk, say).
QPointer<QWidget> padre_cajas;

QWidget* padre()
{
    return padre_cajas.data();
}

void mostrar_caja(QMessageBox::Icon icono, const QString& titulo, const QString& texto)
{
    QMessageBox caja(icono, titulo, texto, QMessageBox::NoButton, padre());
    caja.addButton(QStringLiteral("Aceptar"), QMessageBox::AcceptRole);
    caja.exec();
}

} // namespace

void establecer_padre(QWidget* ventana)
{
    padre_cajas = ventana;
}

Guion::Guion()
{
    guion_activo = this;
}

Guion::~Guion()
{
    guion_activo = nullptr;
}

// Both lists grow together, so index i in one matches index i in the other. The observer runs
// after both are filled and before the caller looks in its answer queue, so it may still queue the
// answer to the very box it is told about. The reference it receives points into the vector and
// lasts only until another box is recorded.
void Guion::registrar(Tipo tipo, const QString& titulo, const QString& texto, const QString& detalle)
{
    mostrados_.push_back({tipo, titulo, texto});
    detalles_.push_back(detalle);
    if (observar_)
        observar_(mostrados_.back());
}

void Guion::responder(bool si)
{
    respuestas_.push_back(si);
}

void Guion::responder(std::optional<QString> texto)
{
    // The flag keeps a queued cancel (false) apart from an accepted but empty text (true), which
    // the string alone could not tell.
    textos_.push_back({texto.has_value(), texto.value_or(QString())});
}

void Guion::elegir(const QString& opcion)
{
    elecciones_.push_back(opcion);
}

void Guion::responder_contrasena(std::optional<Contrasena> contrasena)
{
    contrasenas_.push_back({contrasena.has_value(), contrasena.value_or(Contrasena{})});
}

void Guion::elegir_archivo(const QString& ruta, const QString& filtro)
{
    archivos_.push_back({ruta, filtro});
}

void advertencia(const QString& titulo, const QString& texto)
{
    if (guion_activo) {
        guion_activo->registrar(Tipo::advertencia, titulo, texto);
        return;
    }
    mostrar_caja(QMessageBox::Warning, titulo, texto);
}

void informacion(const QString& titulo, const QString& texto)
{
    if (guion_activo) {
        guion_activo->registrar(Tipo::informacion, titulo, texto);
        return;
    }
    mostrar_caja(QMessageBox::Information, titulo, texto);
}

bool preguntar(const QString& titulo, const QString& texto, const QString& detalle)
{
    if (guion_activo) {
        guion_activo->registrar(Tipo::pregunta, titulo, texto, detalle);
        // Tested before `front()`, which is undefined on an empty deque.
        if (guion_activo->respuestas_.empty())
            return false;
        const bool si = guion_activo->respuestas_.front();
        guion_activo->respuestas_.pop_front();
        return si;
    }
    QMessageBox caja(QMessageBox::Question, titulo, texto, QMessageBox::NoButton, padre());
    if (!detalle.isEmpty())
        caja.setInformativeText(detalle);
    QPushButton* si = caja.addButton(QStringLiteral("Sí"), QMessageBox::YesRole);
    QPushButton* no = caja.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    // A slip of the Return key must not delete an order.
    caja.setDefaultButton(no);
    caja.setEscapeButton(no);
    caja.exec();
    // Esc and closing the window count as a click on the escape button, so both come out as false.
    return caja.clickedButton() == si;
}

// `opciones` must hold at least one entry, because its last one is the fallback on both paths.
QString elegir(const QString& titulo, const QString& texto, const QStringList& opciones,
               const QString& predeterminada)
{
    if (guion_activo) {
        guion_activo->registrar(Tipo::eleccion, titulo, texto);
        if (guion_activo->elecciones_.empty())
            return opciones.back();
        const QString elegida = guion_activo->elecciones_.front();
        // Taken off the queue before it is checked, so a choice that throws is not met again by
        // the next box.
        guion_activo->elecciones_.pop_front();
        if (!opciones.contains(elegida))
            throw std::logic_error("la caja no ofrece «" + elegida.toStdString() + "»");
        return elegida;
    }
    QMessageBox caja(QMessageBox::Question, titulo, texto, QMessageBox::NoButton, padre());
    // Kept in the order of `opciones`, so a position in one list serves for the other.
    std::vector<QPushButton*> botones;
    for (const QString& opcion : opciones)
        botones.push_back(caja.addButton(opcion, QMessageBox::ActionRole));
    // A slip of the Return key must change nothing, unless the box names what Return means.
    const qsizetype por_defecto = opciones.indexOf(predeterminada);
    // A default that is not among the options gives index -1 and falls to the last button. With
    // "A", "B", "C", naming "B" gives 1 and Return answers "B"; naming "X" gives -1 and Return
    // answers "C".
    caja.setDefaultButton(por_defecto >= 0 ? botones[static_cast<std::size_t>(por_defecto)] : botones.back());
    caja.setEscapeButton(botones.back());
    caja.exec();
    for (std::size_t i = 0; i < botones.size(); ++i)
        if (caja.clickedButton() == botones[i])
            return opciones[static_cast<qsizetype>(i)];
    return opciones.back();
}

std::optional<QString> pedir_texto(const QString& titulo, const QString& texto, const QStringList& opciones)
{
    if (guion_activo) {
        // The offered options are recorded as the box's detail, one per line, so a test can check
        // them.
        guion_activo->registrar(Tipo::entrada, titulo, texto, opciones.join(QLatin1Char('\n')));
        if (guion_activo->textos_.empty())
            return std::nullopt;
        // A copy of the pair, not a reference: `pop_front` destroys the queued element on the next
        // line.
        const auto [escrito, texto_escrito] = guion_activo->textos_.front();
        guion_activo->textos_.pop_front();
        if (!escrito)
            return std::nullopt;
        return texto_escrito;
    }
    QInputDialog dialogo(padre());
    dialogo.setWindowTitle(titulo);
    dialogo.setLabelText(texto);
    dialogo.setInputMode(QInputDialog::TextInput);
    if (!opciones.isEmpty()) {
        dialogo.setComboBoxItems(opciones);
        dialogo.setComboBoxEditable(true);
        // Nothing chosen at first: Enter on an empty box searches nothing.
        dialogo.setTextValue(QString());
    }
    dialogo.setOkButtonText(QStringLiteral("Aceptar"));
    dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.textValue();
}

std::optional<int> pedir_numero(const QString& titulo, const QString& texto, int valor, int minimo,
                                int maximo)
{
    if (guion_activo) {
        // Recorded and answered as a text prompt, so the number comes from the queue of texts and
        // `valor` plays no part here.
        const std::optional<QString> escrito = pedir_texto(titulo, texto);
        if (!escrito)
            return std::nullopt;
        bool numero = false;
        const int leido = escrito->toInt(&numero);
        // With a range of 1 to 10, "25" gives 10 and "0" gives 1, while "abc" gives nothing, just
        // like a cancel. `minimo` must not exceed `maximo`, as `std::clamp` requires.
        return numero ? std::optional(std::clamp(leido, minimo, maximo)) : std::nullopt;
    }
    QInputDialog dialogo(padre());
    dialogo.setWindowTitle(titulo);
    dialogo.setLabelText(texto);
    dialogo.setInputMode(QInputDialog::IntInput);
    // The range goes in before the value, since the spin box would otherwise clip `valor` to its
    // default range.
    dialogo.setIntRange(minimo, maximo);
    dialogo.setIntValue(valor);
    dialogo.setOkButtonText(QStringLiteral("Aceptar"));
    dialogo.setCancelButtonText(QStringLiteral("Cancelar"));
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    return dialogo.intValue();
}

std::optional<Contrasena> pedir_contrasena(const QString& titulo, const QString& texto)
{
    if (guion_activo) {
        guion_activo->registrar(Tipo::contrasena, titulo, texto);
        if (guion_activo->contrasenas_.empty())
            return std::nullopt;
        const auto [respondida, respuesta] = guion_activo->contrasenas_.front();
        guion_activo->contrasenas_.pop_front();
        if (!respondida)
            return std::nullopt;
        return respuesta;
    }
    QDialog dialogo(padre());
    dialogo.setWindowTitle(titulo);
    // The layout and the widgets below belong to the dialog on the stack and are deleted with it,
    // so none is freed by hand.
    auto* pila = new QVBoxLayout(&dialogo);
    auto* rotulo = new QLabel(texto, &dialogo);
    rotulo->setWordWrap(true);
    pila->addWidget(rotulo);
    auto* campo = new QLineEdit(&dialogo);
    campo->setObjectName(QStringLiteral("campo_contrasena"));
    campo->setEchoMode(QLineEdit::Password);
    pila->addWidget(campo);
    auto* recordar = new QCheckBox(QStringLiteral("&Recordar en este equipo"), &dialogo);
    recordar->setToolTip(
        QStringLiteral("Se guarda en el llavero del sistema, nunca en un archivo del programa."));
    pila->addWidget(recordar);
    auto* botones = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialogo);
    botones->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Aceptar"));
    botones->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Cancelar"));
    // The button box only emits signals; these two connections are what end `exec()` with a
    // result.
    QObject::connect(botones, &QDialogButtonBox::accepted, &dialogo, &QDialog::accept);
    QObject::connect(botones, &QDialogButtonBox::rejected, &dialogo, &QDialog::reject);
    pila->addWidget(botones);
    if (dialogo.exec() != QDialog::Accepted)
        return std::nullopt;
    // Copies the text and the tick while the widgets still exist. Nothing is stored here: acting
    // on `recordar` is left to the caller.
    return Contrasena{campo->text(), recordar->isChecked()};
}

std::optional<ArchivoElegido> elegir_archivo_guardar(const QString& titulo, const QString& propuesto,
                                                     const QStringList& filtros)
{
    if (guion_activo) {
        guion_activo->registrar(Tipo::archivo, titulo, propuesto);
        if (guion_activo->archivos_.empty())
            return std::nullopt;
        ArchivoElegido elegido = guion_activo->archivos_.front();
        guion_activo->archivos_.pop_front();
        // An empty filter means the first one offered, so it is filled in before the check that
        // would reject it. `filtros` must not be empty.
        if (elegido.filtro.isEmpty())
            elegido.filtro = filtros.front();
        else if (!filtros.contains(elegido.filtro))
            throw std::logic_error("el diálogo no ofrece «" + elegido.filtro.toStdString() + "»");
        return elegido;
    }
    QFileDialog dialogo(padre(), titulo, propuesto);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    dialogo.setFileMode(QFileDialog::AnyFile);
    dialogo.setNameFilters(filtros);
    dialogo.selectNameFilter(filtros.front());
    if (dialogo.exec() != QDialog::Accepted || dialogo.selectedFiles().isEmpty())
        return std::nullopt;
    return ArchivoElegido{dialogo.selectedFiles().front(), dialogo.selectedNameFilter()};
}

Progreso::Progreso(const QString& titulo, const QString& texto, int pasos, bool cancelable)
{
    if (guion_activo) {
        // Reads the request and clears it in one step, so one `cancelar_progreso()` cancels one
        // task and not those after it. `dialogo_` stays null, which is how the other methods know
        // there is no box.
        cancelado_ = std::exchange(guion_activo->cancelar_progreso_, false);
        return;
    }
    dialogo_ = std::make_unique<QProgressDialog>(texto, QStringLiteral("Cancelar"), 0, pasos, padre());
    dialogo_->setObjectName(QStringLiteral("progreso"));
    dialogo_->setWindowTitle(titulo);
    // Modal, so that nothing changes what is being worked on; each step lets the window repaint.
    dialogo_->setWindowModality(Qt::WindowModal);
    // Set before the first `setValue`, which starts the wait for this duration.
    dialogo_->setMinimumDuration(1000);
    // Without these two, reaching the last step would reset and hide the box; it stays until this
    // object is destroyed or the user cancels.
    dialogo_->setAutoClose(false);
    dialogo_->setAutoReset(false);
    if (!cancelable)
        dialogo_->setCancelButton(nullptr);
    dialogo_->setValue(0);
}

void Progreso::mostrar(bool sobre_todo)
{
    if (!dialogo_)
        return;
    // Qt ignores a change of modality on a visible window, so it comes before `show()`.
    if (sobre_todo)
        dialogo_->setWindowModality(Qt::ApplicationModal);
    dialogo_->show();
}

// Defined here because the header only declares `QProgressDialog`, and `unique_ptr` needs the
// complete type to delete it.
Progreso::~Progreso() = default;

bool Progreso::avanzar(int hechos)
{
    if (!dialogo_)
        return !cancelado_;
    // On a visible modal dialog, `setValue` also handles pending events, and that is how a click
    // on "Cancelar" arrives during a task that blocks the loop. The cancelled state is therefore
    // read afterwards. Other handlers can run inside this call too.
    dialogo_->setValue(hechos);
    return !dialogo_->wasCanceled();
}

void Progreso::decir(const QString& texto)
{
    if (dialogo_)
        dialogo_->setLabelText(texto);
}

} // namespace dialogos
