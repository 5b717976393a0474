#pragma once

#include <QImage>
#include <QSize>

#include <exception>
#include <optional>

class QFrame;
class QLabel;
class QWidget;

// The window's first size: the background is decoded for it while the widgets are made.
inline constexpr QSize tamano_inicial(1000, 600);

// The start-up's pictures, decoded on a thread of their own while the widgets are made: the logo,
// whose failure ends start-up, and the background at the window's first size, whose failure is the
// first resize's to report.
struct ImagenesIniciales {
    QImage logo;
    QImage fondo;
    std::exception_ptr error_fondo;
};
ImagenesIniciales leer_imagenes_iniciales();

// The logo decoded whole and scaled to 40 × 40; a missing or damaged one throws (Causa::imagen).
QImage leer_logo();

// The pictures of the window: the background stretched over it at every size, and the heading with the
// logo beside the list.
class ImagenesVentana {
public:
    ImagenesVentana(QWidget* ventana, QFrame* cabecera);

    // Shows the logo, and keeps the background for the first resize.
    void mostrar(ImagenesIniciales iniciales);
    // The window's configure event: reads the background afresh and stretches it over the window.
    // A picture that cannot be read leaves the previous one (throws).
    void cargar_fondo();

private:
    QWidget* ventana_;
    QLabel* fondo_;
    QLabel* logo_;
    std::optional<ImagenesIniciales> inicial_; // until the first resize takes it
};
