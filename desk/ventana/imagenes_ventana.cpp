/*
 * Puts the background picture and the logo heading into the window, and decodes their files to the
 * exact size shown. Decoding yields plain QImages, so the start-up read can run off the GUI
 * thread; they become pixmaps only in `mostrar` and `cargar_fondo`. An event filter on the window
 * turns each resize into a `cargar_fondo` call, which uses up the start-up picture or reads the
 * file again.
 */
#include "desk/ventana/imagenes_ventana.h"

#include "desk/apoyo/guardia.h"
#include "desk/ventana/apariencia.h"
#include "desk/ventana/imagenes.h"

#include "comun/fallo.h"
#include "comun/recursos.h"

#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPixmap>
#include <QResizeEvent>

#include <utility>

namespace {

constexpr const char* ruta_fondo = "imagenes/ruta_de_tu_imagen.jpg";

// The window's configure event: every resize draws the background afresh at the new size.
class VigilanteTamano : public QObject {
public:
    VigilanteTamano(ImagenesVentana& imagenes, QLabel* fondo, QObject* padre)
        : QObject(padre), imagenes_(imagenes), fondo_(fondo)
    {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == parent() && evento->type() == QEvent::Resize) {
            // The window already has its new size when this event arrives, so `cargar_fondo` can
            // ask the window for it.
            fondo_->resize(static_cast<QResizeEvent*>(evento)->size());
            // Without its background the window works on; standard error keeps the reason.
            proteger("fondo", [this] { imagenes_.cargar_fondo(); });
        }
        return false;
    }

private:
    ImagenesVentana& imagenes_;
    QLabel* fondo_;
};

} // namespace

QImage leer_logo()
{
    try {
        return cargar_imagen_escalada(recursos::ruta_recurso(recursos::ruta_logo), 40, 40);
    } catch (const std::exception& error) {
        throw Fallo(Causa::imagen, error.what());
    }
}

ImagenesIniciales leer_imagenes_iniciales()
{
    ImagenesIniciales imagenes;
    // Read outside the try, so a logo failure leaves this function at once, while a background
    // failure travels inside the result.
    imagenes.logo = leer_logo();
    try {
        imagenes.fondo = cargar_imagen_escalada(recursos::ruta_recurso(ruta_fondo), tamano_inicial.width(),
                                                tamano_inicial.height());
    } catch (...) {
        imagenes.error_fondo = std::current_exception();
    }
    return imagenes;
}

ImagenesVentana::ImagenesVentana(QWidget* ventana, QFrame* cabecera)
    : ventana_(ventana), fondo_(new QLabel(ventana)), logo_(new QLabel(cabecera))
{
    fondo_->setObjectName(QStringLiteral("label_bg"));
    fondo_->setGeometry(0, 0, tamano_inicial.width(), tamano_inicial.height());
    fondo_->setScaledContents(false);
    fondo_->lower();
    // The window owns the filter, which keeps a reference to this object: it must stay at the same
    // address while resizes can arrive.
    ventana->installEventFilter(new VigilanteTamano(*this, fondo_, ventana));

    // The cast is unchecked: `cabecera` must already have a grid layout.
    auto* rejilla = static_cast<QGridLayout*>(cabecera->layout());
    logo_->setObjectName(QStringLiteral("logo_label"));
    rejilla->addWidget(logo_, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

    auto* titulo = new QLabel(QStringLiteral("Bruvela para MacOS "), cabecera);
    titulo->setObjectName(QStringLiteral("header_text"));
    titulo->setFont(fuente_negrita(16));
    titulo->setStyleSheet(QStringLiteral("color: black;"));
    rejilla->addWidget(titulo, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
}

void ImagenesVentana::mostrar(ImagenesIniciales iniciales)
{
    logo_->setPixmap(QPixmap::fromImage(std::move(iniciales.logo)));
    inicial_ = std::move(iniciales);
}

void ImagenesVentana::cargar_fondo()
{
    // The picture read at start-up serves the first resize, if the window still has its first size.
    std::optional<ImagenesIniciales> inicial = std::exchange(inicial_, std::nullopt);
    QImage fondo;
    // At 1000 × 600 the start-up picture fits as it is; at 1200 × 700 it is dropped and the file
    // decoded for that size.
    if (inicial && ventana_->size() == tamano_inicial) {
        // Thrown before the label is touched; `inicial_` is already empty, so the next resize
        // tries the file again.
        if (inicial->error_fondo)
            std::rethrow_exception(inicial->error_fondo);
        fondo = std::move(inicial->fondo);
    } else {
        fondo =
            cargar_imagen_escalada(recursos::ruta_recurso(ruta_fondo), ventana_->width(), ventana_->height());
    }
    // Moved, the pixels become the pixmap's without a second copy of the window's size.
    fondo_->setPixmap(QPixmap::fromImage(std::move(fondo)));
}
