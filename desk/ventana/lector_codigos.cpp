#include "desk/ventana/lector_codigos.h"

#include "desk/lista/panel_lista.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/linea_mensaje.h"
#include "desk/ventana/mesa.h"

#include "imprenta/codigo_etiqueta.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTextCursor>
#include <QWidget>

namespace {

// The text field a key typed into: a line, or the line inside a combo box, a spin box or a date.
QLineEdit* linea_de(QWidget* campo)
{
    if (auto* linea = qobject_cast<QLineEdit*>(campo))
        return linea;
    return campo ? campo->findChild<QLineEdit*>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

bool es_digito(const QKeyEvent& tecla)
{
    const Qt::KeyboardModifiers otras = tecla.modifiers() & ~(Qt::KeypadModifier | Qt::ShiftModifier);
    return otras == Qt::NoModifier && tecla.text().size() == 1 && tecla.text().front().isDigit() &&
           tecla.text().front().unicode() < 0x80;
}

} // namespace

LectorCodigos::LectorCodigos(QWidget* ventana, Mesa& mesa) : QObject(ventana), ventana_(ventana), mesa_(mesa)
{
    setObjectName(QStringLiteral("lector_codigos"));
    reloj_.start();
    qApp->installEventFilter(this);
}

bool LectorCodigos::eventFilter(QObject* objeto, QEvent* evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    // A key goes up the widgets that leave it; it is heard once, where it was typed, and only in this window.
    QWidget* foco = QApplication::focusWidget();
    if (objeto != (foco ? static_cast<QObject*>(foco) : ventana_) || !ventana_->isActiveWindow())
        return false;
    return leer_tecla(objeto, *static_cast<QKeyEvent*>(evento));
}

bool LectorCodigos::leer_tecla(QObject*, const QKeyEvent& tecla)
{
    const qint64 ahora = reloj_.elapsed();
    const bool seguida = !digitos_.isEmpty() && ahora - ultima_ms_ <= pausa_maxima_ms;
    if (tecla.isAutoRepeat()) {
        olvidar_rafaga();
        return false;
    }
    if (tecla.key() == Qt::Key_Return || tecla.key() == Qt::Key_Enter) {
        const QString codigo = digitos_;
        const bool escaneo = seguida && leer_codigo_etiqueta(codigo.toStdString()).has_value();
        if (!escaneo) {
            olvidar_rafaga();
            return false;
        }
        deshacer_rafaga();
        olvidar_rafaga();
        elegir_orden(codigo);
        return true;
    }
    if (!es_digito(tecla)) {
        olvidar_rafaga();
        return false;
    }
    if (!seguida)
        empezar_rafaga();
    digitos_ += tecla.text();
    ultima_ms_ = ahora;
    return false;
}

void LectorCodigos::empezar_rafaga()
{
    olvidar_rafaga();
    QWidget* foco = QApplication::focusWidget();
    if (auto* texto = qobject_cast<QPlainTextEdit*>(foco)) {
        texto_ = texto;
        antes_ = texto->toPlainText();
        cursor_antes_ = texto->textCursor().position();
    } else if (QLineEdit* linea = linea_de(foco)) {
        linea_ = linea;
        antes_ = linea->text();
        cursor_antes_ = linea->cursorPosition();
    }
}

void LectorCodigos::olvidar_rafaga()
{
    digitos_.clear();
    linea_.clear();
    texto_.clear();
    antes_.clear();
}

void LectorCodigos::deshacer_rafaga()
{
    // The digits went in as typing; the field gets back what it held, with its cursor where it was.
    if (linea_ && linea_->text() != antes_) {
        linea_->setText(antes_);
        linea_->setCursorPosition(cursor_antes_);
    } else if (texto_ && texto_->toPlainText() != antes_) {
        texto_->setPlainText(antes_);
        QTextCursor cursor = texto_->textCursor();
        cursor.setPosition(cursor_antes_);
        texto_->setTextCursor(cursor);
    }
}

void LectorCodigos::elegir_orden(const QString& codigo)
{
    const std::int64_t id = *leer_codigo_etiqueta(codigo.toStdString());
    mesa_.guardia().ejecutar(
        "escaner", QStringLiteral("No se eligió la orden del código %1").arg(codigo), [&] {
            PanelLista& lista = mesa_.lista();
            if (!lista.elegir_orden(id)) {
                // A search or a filter left it out: every order is listed again to find it.
                mesa_.cargar_registros();
                if (!lista.elegir_orden(id)) {
                    mesa_.mostrar_mensaje(QStringLiteral("Código leído: %1, pero no hay ninguna orden #%2.")
                                              .arg(codigo)
                                              .arg(id),
                                          Mesa::Aviso::error);
                    return;
                }
            }
            lista.lista()->setFocus(Qt::OtherFocusReason);
            // What the choice said (typing it dropped, which Ctrl+Z brings back) stays after it.
            QString dicho = QStringLiteral("Código leído: orden #%1 elegida.").arg(id);
            if (const QString dicho_antes = mesa_.linea().texto(); !dicho_antes.isEmpty())
                dicho += QLatin1Char(' ') + dicho_antes;
            mesa_.mostrar_mensaje(dicho, Mesa::Aviso::nota);
        });
}
