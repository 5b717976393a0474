#include "escritorio.h"

#include "acceso_servidor.h"
#include "acciones_lista.h"
#include "apariencia.h"
#include "atajos_ventana.h"
#include "base_recordada.h"
#include "botones.h"
#include "dialogos.h"
#include "espera.h"
#include "formulario.h"
#include "imagenes_ventana.h"
#include "panel_lista.h"
#include "segundo_plano.h"
#include "vigia_cambios.h"

#include "comun/fallo.h"
#include "comun/recursos.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QKeySequence>
#include <QLibraryInfo>
#include <QLocale>
#include <QShortcut>
#include <QTableView>
#include <QTranslator>
#include <QVBoxLayout>

#include <chrono>
#include <clocale>
#include <exception>
#include <optional>
#include <utility>
#include <vector>

namespace {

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

Escritorio::Escritorio(store::Ajuste ajuste, QDate fecha_actual, bool esperar_servidor)
    : ajuste_(std::move(ajuste)), fecha_actual_(fecha_actual),
      // Decoding the pictures takes about as long as making every widget, and the two share nothing.
      imagenes_iniciales_(std::async(std::launch::async, leer_imagenes_iniciales)),
      esperar_servidor_(esperar_servidor), llegada_almacenes_(std::make_unique<QObject>())
{
    abrir_almacenes_iniciales();
    try {
        armar();
    } catch (...) {
        // The first listing's thread posts to the list: it is stopped before the window goes.
        if (lista_)
            lista_->abandonar_carga();
        throw;
    }
}

void Escritorio::abrir_almacenes_iniciales()
{
    // Loading a server's library and reaching the server take longer than making the widgets and need none
    // of them: the window's, the watcher's and the first listing's connections are begun meanwhile.
    segundo_plano::ejecutar(
        llegada_almacenes_.get(),
        [archivo = ajuste_.texto()] {
            AlmacenesIniciales almacenes;
            almacenes.ventana = store::abrir_almacen(archivo);
            almacenes.ventana->anticipar(store::Almacen::Anticipo::acciones_y_vigia);
            almacenes.carga = almacenes.ventana->abrir_para_hilo();
            almacenes.carga->anticipar(store::Almacen::Anticipo::acciones);
            try {
                almacenes.existe = almacenes.ventana->existe();
            } catch (...) {
                almacenes.sin_conexion = std::current_exception();
            }
            return almacenes;
        },
        [this](segundo_plano::Resultado<AlmacenesIniciales> almacenes) {
            almacenes_iniciales_.emplace(std::move(almacenes));
        });
}

void Escritorio::armar()
{
    crear_ventana();
    crear_frames();
    imagenes_ = std::make_unique<ImagenesVentana>(ventana_.get(), tree_frames1_);
    formulario_ =
        std::make_unique<FormularioIngreso>(frame_campos_izquierda_, frame_campos_derecha_, fecha_actual_);
    AlmacenesIniciales almacenes = tomar_almacenes_iniciales();
    almacen_ = std::move(almacenes.ventana);
    lista_ = std::make_unique<PanelLista>(
        PanelLista::Marcos{frame_principal_, tree_frames2_, tree_frames3_}, *almacen_,
        [this](const char* nombre, const QString& que_no_se_hizo, const std::function<void()>& accion) {
            ejecutar(nombre, que_no_se_hizo, accion);
        });
    vigia_ = std::make_unique<VigiaCambios>(
        *almacen_, VigiaCambios::Avisos{
                       [this] {
                           proteger_accion("poner al día", QStringLiteral("No se pudo poner al día la lista"),
                                           [this] { poner_al_dia(); });
                       },
                       [this](const std::exception_ptr& fallo) { decir_sin_conexion(fallo); },
                       [this] {
                           proteger_accion("volver a conectar", QStringLiteral("No se pudo mostrar la lista"),
                                           [this] { volver_a_conectar(); });
                       },
                       [this](const store::PruebaConexion& prueba) {
                           // Typed here, it is kept for this session: the next try connects with it.
                           proteger_accion("contraseña", QStringLiteral("No se pudo pedir la contraseña"),
                                           [&] { probar_con_acceso(almacen_->ajuste(), prueba); });
                       }});
    // A server that cannot be reached still lets the window open, empty, and is tried again.
    const std::exception_ptr sin_conexion = almacenes.sin_conexion;
    const bool existe = almacenes.existe;
    if (sin_conexion && !es_fallo_de_conexion(sin_conexion))
        std::rethrow_exception(sin_conexion);
    // The first listing is read while the rest of the window is made; writes from then on are heard. A
    // missing store is created, with its welcome, once the window is built.
    if (existe) {
        vigia_->empezar();
        lista_->comenzar_carga(std::move(almacenes.carga), [this] {
            // Whatever the message line says at that moment stays: this is no action of the user's.
            proteger_accion("listar", QStringLiteral("No se pudo mostrar la lista"),
                            [this] { terminar_carga(); });
        });
    }
    botones_ = std::make_unique<PanelBotones>(frame_botones_);
    linea_ = std::make_unique<LineaMensaje>(frame_principal_);
    static_cast<QGridLayout*>(frame_principal_->layout())->addWidget(linea_->marco(), 3, 0, 1, 5);
    conectar_partes();
    preparar_teclado();
    acciones_lista_ = std::make_unique<AccionesLista>(
        *lista_,
        [this](const char* nombre, const QString& que_no_se_hizo, const std::function<void()>& accion) {
            ejecutar(nombre, que_no_se_hizo, accion);
        },
        [this](const QString& texto, Aviso aviso) { mostrar_mensaje(texto, aviso); },
        // Exports are offered beside the orders, or where the desk works when they are on a server.
        ajuste_.es_servidor() ? std::filesystem::current_path()
                              : std::filesystem::absolute(ajuste_.archivo()).parent_path(),
        fecha_actual_);
    vigilar_cambios_sin_guardar();
    new AtajosVentana(ventana_.get());
    crear_acceso_taller();
    preparar_historial();
    preparar_resumen();
    crear_acceso_copias();
    // A missing logo ends start-up before anything is written.
    imagenes_->mostrar(imagenes_iniciales_.get());
    if (sin_conexion) {
        lista_->decir_sin_conexion();
        vigia_->empezar_sin_conexion(sin_conexion);
    } else {
        // Asked once already: a store that is there is not asked again (a round trip on a server).
        if (!existe)
            almacen_->crear_si_falta([this] {
                dialogos::advertencia(QStringLiteral("Bienvenido!"),
                                      QStringLiteral("Se creará la base de datos..."));
            });
        if (!vigia_->oyendo())
            vigia_->empezar();
        lista_->mostrar_primeras();
        listada_ = true;
    }
    actualizar_estado();
    comenzar_copia_diaria();
}

Escritorio::AlmacenesIniciales Escritorio::tomar_almacenes_iniciales()
{
    using namespace std::chrono_literals;
    const std::string& ajuste = ajuste_.texto();
    const auto llegadas = [this] { return almacenes_iniciales_.has_value(); };
    // A server that refuses, or answers, does so within milliseconds: without `esperar_servidor_` a second
    // is waited for, without a word.
    if (espera::esperar_llegada(
            QStringLiteral(
                "Conectando con el %1…\n\nCancelar abre la ventana sin conexión; el programa vuelve "
                "a intentarlo solo.")
                .arg(describir_base(ajuste)),
            llegadas, true, esperar_servidor_ ? std::nullopt : std::optional(std::chrono::milliseconds(1s))))
        return almacenes_iniciales_->tomar();
    // The connection under way ends on its own, within its timeout, and is dropped there; the window gets a
    // store not yet reached, which the watcher tries again as after any lost connection.
    llegada_almacenes_.reset();
    AlmacenesIniciales almacenes;
    almacenes.ventana = store::abrir_almacen(ajuste);
    almacenes.sin_conexion = std::make_exception_ptr(
        Fallo(Causa::sin_servidor, "el servidor no respondía y se abrió la ventana sin esperarlo"));
    return almacenes;
}

Escritorio::~Escritorio()
{
    // A first listing still being read is not waited for to its end.
    if (lista_)
        lista_->abandonar_carga();
    // The day's copy posts to the window: it stops, between two chunks, before the window goes.
    copia_diaria_.request_stop();
    if (copia_diaria_.joinable())
        copia_diaria_.join();
    ventana_.reset();
}

void Escritorio::crear_ventana()
{
    ventana_ = std::make_unique<QWidget>();
    ventana_->setObjectName(QStringLiteral("ventana"));
    ventana_->setWindowTitle(titulo_ventana(ajuste_.texto()));
    ventana_->resize(tamano_inicial);
    dialogos::establecer_padre(ventana_.get());
}

void Escritorio::crear_frames()
{
    frame_principal_ = crear_frame("frame_principal", ventana_.get());
    frame_principal_->setAutoFillBackground(true);
    auto* pila = new QVBoxLayout(ventana_.get());
    // 20 px above it; across, it keeps the width its contents need, centred, even where that leaves
    // less than 20 px at the sides (at 1000 px it needs 984).
    pila->setContentsMargins(0, 20, 0, 20);
    // The window may be made smaller than its contents; they are clipped, as nothing sets a minimum.
    pila->setSizeConstraint(QLayout::SetNoConstraint);
    pila->addWidget(frame_principal_, 0, Qt::AlignTop | Qt::AlignHCenter);
    pila->addStretch(1);

    auto* rejilla = new QGridLayout(frame_principal_);
    rejilla->setContentsMargins(0, 0, 0, 0);
    rejilla->setSpacing(0);

    frame_botones_ = crear_frame("frame_botones", frame_principal_);
    frame_campos_izquierda_ = crear_frame("frame_campos_izquierda", frame_principal_);
    frame_campos_derecha_ = crear_frame("frame_campos_derecha", frame_principal_);
    tree_frames1_ = crear_frame("tree_frames1", frame_principal_);
    tree_frames2_ = crear_frame("tree_frames2", frame_principal_);
    tree_frames3_ = crear_frame("tree_frames3", frame_principal_);

    rejilla->addWidget(frame_campos_izquierda_, 0, 0, Qt::AlignCenter);
    rejilla->addWidget(frame_campos_derecha_, 0, 1, Qt::AlignCenter);
    rejilla->addWidget(frame_botones_, 0, 2, Qt::AlignTop | Qt::AlignHCenter);
    rejilla->addWidget(tree_frames1_, 2, 0, Qt::AlignCenter);
    rejilla->addWidget(tree_frames2_, 2, 1, Qt::AlignCenter);
    rejilla->addWidget(tree_frames3_, 2, 2, Qt::AlignCenter);
    for (QFrame* frame : {frame_campos_izquierda_, frame_campos_derecha_, frame_botones_, tree_frames1_,
                          tree_frames2_, tree_frames3_})
        crear_rejilla(frame);
}

void Escritorio::conectar_partes()
{
    using Boton = PanelBotones::Boton;
    struct Accion {
        Boton boton;
        const char* nombre;
        void (Escritorio::*comando)();
        const char* que_no_se_hizo;
    };
    const Accion acciones[] = {
        {Boton::nuevo, "Nuevo", &Escritorio::empezar_orden_nueva, "No se limpió el formulario"},
        {Boton::guardar, "Guardar", &Escritorio::guardar_o_actualizar_registro, "No se guardó la orden"},
        {Boton::imprimir, "Imprimir", &Escritorio::imprimir_registro, "No se imprimió la orden"},
        {Boton::eliminar, "Eliminar", &Escritorio::eliminar_registro, "No se eliminó la orden"},
    };
    for (const Accion& a : acciones)
        botones_->al_pulsar(a.boton, [this, a] {
            ejecutar(a.nombre, QString::fromUtf8(a.que_no_se_hizo), [&] { (this->*a.comando)(); });
        });
    lista_->al_buscar([this](const Busqueda& busqueda) { buscar(busqueda); });
    lista_->al_cambiar_eleccion([this] {
        ejecutar(
            "selección", QStringLiteral("No se pudo mostrar la orden elegida"), [this] { mostrar_elegida(); },
            true);
        elegida_ = lista_->id_elegido();
        // Once another order is chosen, Ctrl+P prints that one.
        if (elegida_) {
            recien_guardada_.reset();
            desaparecida_.reset();
        }
        actualizar_estado();
    });
    // Every change of the form may change what "Guardar" will do.
    formulario_->al_cambiar([this] {
        if (!linea_)
            return;
        // Typing a new order: Ctrl+P is about it now, not the one saved before.
        if (recien_guardada_ && formulario_->hay_cambios())
            recien_guardada_.reset();
        actualizar_estado();
    });
    formulario_->al_cambiar_monto([this] { comprobar_monto(); });
}

void Escritorio::preparar_teclado()
{
    // From the date down the form, then the panel with "Guardar" first, the list, the searches, and the
    // field that finds as one types (Ctrl+F goes there at once).
    std::vector<QWidget*> orden;
    for (const int posicion : store::orden_valores)
        orden.push_back(formulario_->campo(posicion));
    for (QWidget* boton : botones_->orden_tabulacion())
        orden.push_back(boton);
    for (QWidget* w : lista_->orden_tabulacion())
        orden.push_back(w);
    for (std::size_t i = 1; i < orden.size(); ++i)
        QWidget::setTabOrder(orden[i - 1], orden[i]);

    using Boton = PanelBotones::Boton;
    QWidget* ventana = ventana_.get();
    botones_->asignar_atajo(Boton::guardar, Qt::CTRL | Qt::Key_S, ventana);
    botones_->asignar_atajo(Boton::nuevo, Qt::CTRL | Qt::Key_N, ventana);
    botones_->asignar_atajo(Boton::imprimir, Qt::CTRL | Qt::Key_P, ventana);
    botones_->asignar_atajo(Boton::eliminar, QKeySequence(Qt::Key_Delete), lista_->lista(), true);
    QObject::connect(new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_F), ventana), &QShortcut::activated,
                     ventana, [this] { lista_->enfocar_busqueda(); });
    // A field with typing of its own to undo keeps Ctrl+Z; elsewhere it reaches here (see
    // vigilar_cambios_sin_guardar).
    auto* deshacer = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_Z), ventana);
    QObject::connect(deshacer, &QShortcut::activated, ventana, [this] { this->deshacer(); });
}
