#include "escritorio.h"

#include "apariencia.h"
#include "dialogos.h"
#include "guardia.h"
#include "imagenes.h"
#include "modelo_registros.h"

#include "carga_inicial.h"
#include "comun/fallo.h"
#include "comun/recursos.h"

#include <QApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QObject>
#include <QPixmap>
#include <QResizeEvent>
#include <QSize>
#include <QTableView>
#include <QTranslator>
#include <QVBoxLayout>

#include <clocale>
#include <utility>

namespace {

using recursos::ruta_logo;
constexpr const char* ruta_fondo = "imagenes/ruta_de_tu_imagen.jpg";
constexpr QSize tamano_inicial(1000, 600);

// The window's configure event: every resize draws the background afresh at the new size.
class VigilanteTamano : public QObject {
public:
    VigilanteTamano(Escritorio& escritorio, QObject* padre) : QObject(padre), escritorio_(escritorio) {}

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == escritorio_.ventana() && evento->type() == QEvent::Resize) {
            escritorio_.label_bg->resize(static_cast<QResizeEvent*>(evento)->size());
            // Without its background the window works on; standard error keeps the reason.
            proteger("fondo", [this] { escritorio_.cargar_imagen_fondo(); });
        }
        return false;
    }

private:
    Escritorio& escritorio_;
};

QFrame* crear_frame(const char* nombre, QWidget* padre)
{
    auto* frame = new QFrame(padre);
    frame->setObjectName(QString::fromLatin1(nombre));
    return frame;
}

// A frame with its own grid. Each frame has 10 px of padding around it and each widget in it 5 px of
// its own: the margin is both (15), the spacing two widgets' paddings side by side (10). The frame's
// padding shows the parent's colour, which is also the frame's.
void crear_rejilla(QFrame* frame)
{
    auto* rejilla = new QGridLayout(frame);
    rejilla->setContentsMargins(15, 15, 15, 15);
    rejilla->setSpacing(10);
}

QImage leer_logo_escalado()
{
    try {
        return cargar_imagen_escalada(recursos::get_path(ruta_logo), 40, 40);
    } catch (const std::exception& error) {
        throw Fallo(Causa::imagen, error.what());
    }
}

ImagenesIniciales leer_imagenes_iniciales()
{
    ImagenesIniciales imagenes;
    imagenes.logo = leer_logo_escalado();
    try {
        imagenes.fondo = cargar_imagen_escalada(recursos::get_path(ruta_fondo), tamano_inicial.width(),
                                                tamano_inicial.height());
    } catch (...) {
        imagenes.error_fondo = std::current_exception();
    }
    return imagenes;
}

} // namespace

void preparar_aplicacion()
{
    // Numbers are read and written with '.' whatever the user's locale: SQLite and the PDF expect it.
    std::setlocale(LC_NUMERIC, "C");
    // Qt's own texts (a field's context menu, the calendar's tooltips) in Spanish, like the rest.
    auto* traductor = new QTranslator(qApp);
    if (traductor->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traductor);
    // Style, palette and style sheet are the application's, shared by every window and box.
    aplicar_apariencia();
    // An installed program finds its pictures beside its executable, a built one in the working folder.
    recursos::establecer_carpeta_programa(QCoreApplication::applicationDirPath().toStdString());
}

Escritorio::Escritorio(std::filesystem::path archivo_datos, QDate fecha_actual)
    : archivo_datos_(std::move(archivo_datos)), fecha_actual_(fecha_actual),
      // Decoding the pictures takes about as long as making every widget, and the two share nothing.
      imagenes_iniciales_(std::async(std::launch::async, leer_imagenes_iniciales)),
      almacen_(store::abrir_almacen(archivo_datos_.string()))
{
    crear_ventana();
    comenzar_carga();
    crear_frames();
    crear_cabecera();
    crear_campos();
    crear_total();
    crear_botones_busqueda();
    colocar_campos();
    crear_lista();
    crear_botones();
    crear_mensaje();
    preparar_teclado();
    crear_acceso_taller();
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged, ventana_.get(), [this] {
        ejecutar(
            "selección", QStringLiteral("No se pudo mostrar la orden elegida"),
            [this] { cargar_datos_seleccionados(); }, true);
        const auto fila = fila_elegida();
        elegida_ = fila ? std::optional(modelo->id(*fila)) : std::nullopt;
        actualizar_estado();
    });
    {
        // A missing logo ends start-up before anything is written.
        ImagenesIniciales imagenes = imagenes_iniciales_.get();
        logo_label->setPixmap(QPixmap::fromImage(std::move(imagenes.logo)));
        fondo_inicial_ = std::move(imagenes);
    }
    almacen_->crear_si_falta([this] {
        dialogos::advertencia(QStringLiteral("Bienvenido!"), QStringLiteral("Se creará la base de datos..."));
    });
    cargar_registros_iniciales();
}

Escritorio::~Escritorio()
{
    // A first listing still being read is not waited for to its end.
    abandonar_carga();
}

void Escritorio::crear_ventana()
{
    ventana_ = std::make_unique<QWidget>();
    ventana_->setObjectName(QStringLiteral("ventana"));
    ventana_->setWindowTitle(QStringLiteral("Aplicación BRUVELA"));
    ventana_->resize(tamano_inicial);
    dialogos::establecer_padre(ventana_.get());

    label_bg = new QLabel(ventana_.get());
    label_bg->setObjectName(QStringLiteral("label_bg"));
    label_bg->setGeometry(0, 0, 1000, 600);
    label_bg->setScaledContents(false);
    label_bg->lower();
    ventana_->installEventFilter(new VigilanteTamano(*this, ventana_.get()));
}

void Escritorio::crear_frames()
{
    frame_principal = crear_frame("frame_principal", ventana_.get());
    frame_principal->setAutoFillBackground(true);
    auto* pila = new QVBoxLayout(ventana_.get());
    // 20 px above it; across, it keeps the width its contents need, centred, even where that leaves
    // less than 20 px at the sides (at 1000 px it needs 984).
    pila->setContentsMargins(0, 20, 0, 20);
    // The window may be made smaller than its contents; they are clipped, as nothing sets a minimum.
    pila->setSizeConstraint(QLayout::SetNoConstraint);
    pila->addWidget(frame_principal, 0, Qt::AlignTop | Qt::AlignHCenter);
    pila->addStretch(1);

    auto* rejilla = new QGridLayout(frame_principal);
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setSpacing(0);

    frame_botones = crear_frame("frame_botones", frame_principal);
    frame_campos_izquierda = crear_frame("frame_campos_izquierda", frame_principal);
    frame_campos_derecha = crear_frame("frame_campos_derecha", frame_principal);
    tree_frames1 = crear_frame("tree_frames1", frame_principal);
    tree_frames2 = crear_frame("tree_frames2", frame_principal);
    tree_frames3 = crear_frame("tree_frames3", frame_principal);

    rejilla->addWidget(frame_campos_izquierda, 0, 0, Qt::AlignCenter);
    rejilla->addWidget(frame_campos_derecha, 0, 1, Qt::AlignCenter);
    rejilla->addWidget(frame_botones, 0, 2, Qt::AlignTop | Qt::AlignHCenter);
    rejilla->addWidget(tree_frames1, 2, 0, Qt::AlignCenter);
    rejilla->addWidget(tree_frames2, 2, 1, Qt::AlignCenter);
    rejilla->addWidget(tree_frames3, 2, 2, Qt::AlignCenter);
    for (QFrame* frame : {frame_campos_izquierda, frame_campos_derecha, frame_botones, tree_frames1,
                          tree_frames2, tree_frames3})
        crear_rejilla(frame);
}

QImage Escritorio::leer_logo() const
{
    return leer_logo_escalado();
}

void Escritorio::crear_cabecera()
{
    auto* rejilla = static_cast<QGridLayout*>(tree_frames1->layout());

    logo_label = new QLabel(tree_frames1);
    logo_label->setObjectName(QStringLiteral("logo_label"));
    rejilla->addWidget(logo_label, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

    header_text = new QLabel(QStringLiteral("Bruvela para MacOS "), tree_frames1);
    header_text->setObjectName(QStringLiteral("header_text"));
    header_text->setFont(fuente_negrita(16));
    header_text->setStyleSheet(QStringLiteral("color: black;"));
    rejilla->addWidget(header_text, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
}

void Escritorio::cargar_imagen_fondo()
{
    // The picture read at start-up serves the first resize, if the window still has its first size.
    std::optional<ImagenesIniciales> inicial = std::exchange(fondo_inicial_, std::nullopt);
    QImage fondo;
    if (inicial && ventana_->size() == tamano_inicial) {
        if (inicial->error_fondo)
            std::rethrow_exception(inicial->error_fondo);
        fondo = std::move(inicial->fondo);
    } else {
        fondo = cargar_imagen_escalada(recursos::get_path(ruta_fondo), ventana_->width(), ventana_->height());
    }
    // Moved, the pixels become the pixmap's without a second copy of the window's size.
    label_bg->setPixmap(QPixmap::fromImage(std::move(fondo)));
}
