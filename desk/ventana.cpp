#include "escritorio.h"

#include "acciones.h"
#include "apariencia.h"
#include "dialogos.h"
#include "formulario.h"
#include "guardia.h"
#include "imagenes.h"
#include "lista.h"

#include "document/recursos.h"
#include "store/conexion.h"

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
#include <QTableView>
#include <QTranslator>
#include <QVBoxLayout>

#include <clocale>

namespace escritorio {

namespace {

constexpr const char* ruta_logo = "imagenes/logo.jpg";
constexpr const char* ruta_fondo = "imagenes/ruta_de_tu_imagen.jpg";

// The window's configure event: every resize draws the background afresh at the new size.
class VigilanteTamano : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (objeto == ventana && evento->type() == QEvent::Resize) {
            label_bg->resize(static_cast<QResizeEvent*>(evento)->size());
            proteger("fondo", [] { cargar_imagen_fondo(); });
        }
        return false;
    }
};

QFrame* crear_frame(const char* nombre, QWidget* padre)
{
    auto* frame = new QFrame(padre);
    frame->setObjectName(QString::fromLatin1(nombre));
    return frame;
}

// A frame with its own grid: the margin stands for the 10 px of padding around the frame (it shows
// the parent's colour, which is also the frame's), the spacing for the 5 px around each widget in it.
void crear_rejilla(QFrame* frame)
{
    auto* rejilla = new QGridLayout(frame);
    rejilla->setContentsMargins(10, 10, 10, 10);
    rejilla->setSpacing(10);
}

void crear_ventana()
{
    ventana = new QWidget;
    ventana->setObjectName(QStringLiteral("ventana"));
    ventana->setWindowTitle(QStringLiteral("Aplicación BRUVELA"));
    ventana->resize(1000, 600);

    label_bg = new QLabel(ventana);
    label_bg->setObjectName(QStringLiteral("label_bg"));
    label_bg->setGeometry(0, 0, 1000, 600);
    label_bg->setScaledContents(false);
    label_bg->lower();
    ventana->installEventFilter(new VigilanteTamano(ventana));
}

void crear_frames()
{
    frame_principal = crear_frame("frame_principal", ventana);
    frame_principal->setAutoFillBackground(true);
    auto* pila = new QVBoxLayout(ventana);
    pila->setContentsMargins(20, 20, 20, 20);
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

void crear_cabecera()
{
    const QImage logo = cargar_imagen_escalada(recursos::get_path(ruta_logo), 40, 40);

    auto* rejilla = static_cast<QGridLayout*>(tree_frames1->layout());

    logo_label = new QLabel(tree_frames1);
    logo_label->setObjectName(QStringLiteral("logo_label"));
    logo_label->setPixmap(QPixmap::fromImage(logo));
    rejilla->addWidget(logo_label, 0, 0, Qt::AlignRight | Qt::AlignVCenter);

    header_text = new QLabel(QStringLiteral("Bruvela para MacOS "), tree_frames1);
    header_text->setObjectName(QStringLiteral("header_text"));
    header_text->setFont(fuente_negrita(16));
    header_text->setStyleSheet(QStringLiteral("color: black;"));
    rejilla->addWidget(header_text, 0, 1, Qt::AlignRight | Qt::AlignVCenter);
}

// Qt's own texts (a field's context menu, the calendar's tooltips) in Spanish, like the rest.
void instalar_traducciones()
{
    static QTranslator* traductor = nullptr;
    if (traductor)
        return;
    traductor = new QTranslator(qApp);
    if (traductor->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traductor);
}

} // namespace

void cargar_imagen_fondo()
{
    const QImage fondo =
        cargar_imagen_escalada(recursos::get_path(ruta_fondo), ventana->width(), ventana->height());
    label_bg->setPixmap(QPixmap::fromImage(fondo));
}

void iniciar_escritorio()
{
    std::setlocale(LC_NUMERIC, "C");
    iniciar_imagenes(qPrintable(QCoreApplication::applicationFilePath()));
    recursos::establecer_carpeta_programa(QCoreApplication::applicationDirPath().toStdString());

    fecha_actual = QDate::currentDate();
    instalar_traducciones();
    aplicar_apariencia();
    crear_ventana();
    crear_frames();
    crear_cabecera();
    formulario::crear_campos();
    lista::crear_total();
    lista::crear_botones_busqueda();
    formulario::colocar_campos();
    lista::crear_lista();
    acciones::crear_botones();
    QObject::connect(tree->selectionModel(), &QItemSelectionModel::selectionChanged,
                     [] { proteger("selección", formulario::cargar_datos_seleccionados); });
    store::crear_base_datos([] {
        dialogos::advertencia(QStringLiteral("Bienvenido!"), QStringLiteral("Se creará la base de datos..."));
    });
    lista::cargar_registros();
}

void cerrar_escritorio()
{
    delete ventana;
    ventana = nullptr;
    label_bg = nullptr;
    frame_principal = frame_botones = frame_campos_izquierda = frame_campos_derecha = nullptr;
    tree_frames1 = tree_frames2 = tree_frames3 = tree_frame = nullptr;
    logo_label = header_text = nullptr;
    fecha_entry = nullptr;
    nombre_entry = producto_entry = marca_entry = falla_entry = reparacion_entry = monto_entry = nullptr;
    estado_combobox = nullptr;
    total_label = nullptr;
    total_entry = nullptr;
    buscar_cliente_button = buscar_equipo_button = buscar_estado_button = ver_todos_button = nullptr;
    tree = nullptr;
    modelo = nullptr;
    boton_nuevo = boton_guardar = boton_editar = boton_eliminar = nullptr;
}

} // namespace escritorio
