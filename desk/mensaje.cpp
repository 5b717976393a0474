#include "escritorio.h"

#include "guardia.h"

#include "comun/fallo.h"

#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QStyle>

namespace {

// What stopped an action, in the user's words; the technical line goes to standard error.
QString explicar(Causa causa, const QString& base_datos)
{
    switch (causa) {
    case Causa::base_ocupada:
        return QStringLiteral("otro programa está usando la base de datos");
    case Causa::solo_lectura:
        return QStringLiteral("la base de datos %1 o su carpeta son de solo lectura").arg(base_datos);
    case Causa::disco_lleno:
        return QStringLiteral("el disco está lleno");
    case Causa::no_es_base:
        return QStringLiteral("el archivo %1 no es una base de datos válida").arg(base_datos);
    case Causa::falta_base:
        return QStringLiteral("no se encuentra el archivo %1 (¿se movió o se borró?)").arg(base_datos);
    case Causa::tabla_distinta:
        return QStringLiteral("la tabla de órdenes de %1 no tiene las columnas que este programa lee")
            .arg(base_datos);
    case Causa::imagen:
        return QStringLiteral("falta la imagen del logo o está dañada");
    case Causa::archivo_no_escribible:
        return QStringLiteral("no se pudo escribir el documento PDF (la carpeta es de solo lectura o el "
                              "archivo está abierto en otro programa)");
    case Causa::desconocida:
        break;
    }
    return QStringLiteral("ocurrió un error inesperado (el detalle está en la salida de errores)");
}

Causa causa_de(const std::exception_ptr& fallo)
{
    try {
        std::rethrow_exception(fallo);
    } catch (const Fallo& conocido) {
        return conocido.causa();
    } catch (...) {
        return Causa::desconocida;
    }
}

} // namespace

void Escritorio::crear_mensaje()
{
    // Under the list and the bottom row, across the whole frame: it grows there without moving
    // anything above it.
    auto* frame = new QFrame(frame_principal);
    frame->setObjectName(QStringLiteral("frame_mensaje"));
    auto* rejilla = new QGridLayout(frame);
    rejilla->setContentsMargins(15, 0, 15, 10);
    // What "Guardar" will do, always in sight at the start of the line.
    orden_actual_label = new QLabel(frame);
    orden_actual_label->setObjectName(QStringLiteral("orden_actual_label"));
    orden_actual_label->setTextFormat(Qt::PlainText);
    orden_actual_label->setFixedWidth(300);
    orden_actual_label->setFixedHeight(orden_actual_label->fontMetrics().height() + 10);
    rejilla->addWidget(orden_actual_label, 0, 0);

    mensaje_label = new QLabel(frame);
    mensaje_label->setObjectName(QStringLiteral("mensaje_label"));
    mensaje_label->setTextFormat(Qt::PlainText);
    // A long message must not widen the window's frame: it is cut, and its tooltip holds it whole.
    mensaje_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    mensaje_label->setFixedHeight(mensaje_label->fontMetrics().height() + 10);
    rejilla->addWidget(mensaje_label, 0, 1);
    rejilla->setColumnStretch(1, 1);
    static_cast<QGridLayout*>(frame_principal->layout())->addWidget(frame, 3, 0, 1, 5);
}

void Escritorio::mostrar_mensaje(const QString& texto, Aviso aviso)
{
    mensaje_label->setText(texto);
    mensaje_label->setToolTip(texto);
    mensaje_label->setProperty("aviso",
                               aviso == Aviso::error ? QStringLiteral("error") : QStringLiteral("nota"));
    // The style sheet picks the colours by that property; it is read again only on a re-polish.
    mensaje_label->style()->unpolish(mensaje_label);
    mensaje_label->style()->polish(mensaje_label);
}

void Escritorio::limpiar_mensaje()
{
    mensaje_label->clear();
    mensaje_label->setToolTip(QString());
    mensaje_label->setProperty("aviso", QString());
    mensaje_label->style()->unpolish(mensaje_label);
    mensaje_label->style()->polish(mensaje_label);
}

void Escritorio::ejecutar(const char* nombre, const QString& que_no_se_hizo,
                          const std::function<void()>& accion, bool es_eleccion)
{
    limpiar_mensaje();
    // Edits dropped by choosing a row can be brought back only until the next action.
    if (!es_eleccion)
        descartados_.reset();
    // Every action sees the whole list: the rest of a long first listing is shown first.
    proteger_accion(nombre, que_no_se_hizo, [&] {
        terminar_carga();
        accion();
    });
}

void Escritorio::proteger_accion(const char* nombre, const QString& que_no_se_hizo,
                                 const std::function<void()>& accion)
{
    que_no_se_hizo_ = que_no_se_hizo;
    if (const auto fallo = proteger(nombre, accion)) {
        const QString base = QString::fromStdString(archivo_datos_.filename().string());
        mostrar_mensaje(que_no_se_hizo_ + QStringLiteral(": ") + explicar(causa_de(fallo), base) +
                            QLatin1Char('.'),
                        Aviso::error);
    }
}
