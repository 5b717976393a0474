#include "desk/ventana/escritorio.h"

#include "desk/apoyo/dialogos.h"
#include "desk/dialogos/acceso_caja.h"
#include "desk/dialogos/acceso_copias.h"
#include "desk/dialogos/acceso_historial.h"
#include "desk/dialogos/acceso_resumen.h"
#include "desk/dialogos/acceso_taller.h"
#include "desk/dialogos/base_recordada.h"
#include "desk/lista/acciones_lista.h"
#include "desk/lista/buscador.h"
#include "desk/lista/panel_lista.h"
#include "desk/lista/puesta_al_dia.h"
#include "desk/lista/vigia_cambios.h"
#include "desk/orden/acceso_cobro.h"
#include "desk/orden/atiende.h"
#include "desk/orden/aviso_cliente.h"
#include "desk/orden/etiqueta_orden.h"
#include "desk/orden/ficha_cliente.h"
#include "desk/orden/formulario.h"
#include "desk/orden/guardado_orden.h"
#include "desk/orden/impresion_orden.h"
#include "desk/orden/impresoras.h"
#include "desk/orden/pagina_detalles.h"
#include "desk/orden/panel_detalles.h"
#include "desk/orden/recuperacion.h"
#include "desk/orden/saldo_orden.h"
#include "desk/ventana/atajos_ventana.h"
#include "desk/ventana/botones.h"
#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/lector_codigos.h"
#include "desk/ventana/linea_mensaje.h"
#include "desk/ventana/mesa.h"

#include <QFrame>
#include <QGridLayout>
#include <QKeySequence>
#include <QLineEdit>
#include <QShortcut>
#include <QTableView>

#include <exception>
#include <filesystem>
#include <utility>
#include <vector>

Escritorio::Escritorio(store::Ajuste ajuste, QDate fecha_actual, bool esperar_servidor)
    : ajuste_(std::move(ajuste)), fecha_actual_(fecha_actual),
      // Decoding the pictures takes about as long as making every widget, and the two share nothing.
      imagenes_iniciales_(std::async(std::launch::async, leer_imagenes_iniciales)),
      llegada_(ajuste_, esperar_servidor)
{
    try {
        armar();
    } catch (...) {
        // The first listing's thread posts to the list: it is stopped before the window goes.
        if (lista_)
            lista_->abandonar_carga();
        throw;
    }
}

Escritorio::~Escritorio()
{
    // A first listing still being read is not waited for to its end.
    if (lista_)
        lista_->abandonar_carga();
    // The day's copy posts to the window: it stops, between two chunks, before the window goes.
    copias_.reset();
    ventana_.reset();
}

void Escritorio::armar()
{
    crear_ventana();
    marcos_ = crear_marcos(ventana_.get());
    imagenes_ = std::make_unique<ImagenesVentana>(ventana_.get(), marcos_.imagenes);
    formulario_ =
        std::make_unique<FormularioIngreso>(marcos_.campos_izquierda, marcos_.campos_derecha, fecha_actual_);
    detalles_ = new PaginaDetalles(ventana_.get(), marcos_);
    formulario_->unir_detalles(detalles_->panel());
    LlegadaAlmacenes::Almacenes almacenes = llegada_.tomar();
    almacen_ = std::move(almacenes.ventana);
    lista_ = std::make_unique<PanelLista>(
        PanelLista::Marcos{marcos_.principal, marcos_.lista, marcos_.busquedas}, *almacen_,
        [this](const char* nombre, const QString& que_no_se_hizo, const std::function<void()>& accion) {
            guardia_->ejecutar(nombre, que_no_se_hizo, accion);
        });
    // A server that cannot be reached still lets the window open, empty, and is tried again.
    const std::exception_ptr sin_conexion = almacenes.sin_conexion;
    const bool existe = almacenes.existe;
    if (sin_conexion && !es_fallo_de_conexion(sin_conexion))
        std::rethrow_exception(sin_conexion);
    botones_ = std::make_unique<PanelBotones>(marcos_.botones);
    linea_ = std::make_unique<LineaMensaje>(marcos_.principal);
    static_cast<QGridLayout*>(marcos_.principal->layout())->addWidget(linea_->marco(), 3, 0, 1, 5);
    guardia_ = std::make_unique<GuardiaAcciones>(*linea_, QString::fromStdString(ajuste_.describir()));
    mesa_ = std::make_unique<Mesa>(*almacen_, *formulario_, *lista_, *linea_, *guardia_);
    formulario_->leer_detalles_con([this](std::int64_t id) { return mesa_->leer_detalles(id); });
    guardia_->antes_de_cada_accion([this](bool es_eleccion) {
        // Edits dropped by choosing a row can be brought back only until the next action.
        if (!es_eleccion)
            formulario_->olvidar_descartados();
        // Every action sees the whole list: the rest of a long first listing is shown first.
        mesa_->terminar_carga();
    });
    // The first listing is read while the rest of the window is made; writes from then on are heard. A
    // missing store is created, with its welcome, once the window is built.
    al_dia_ = std::make_unique<PuestaAlDia>(*mesa_);
    al_dia_->comenzar(existe, std::move(almacenes.carga));
    guardado_ = std::make_unique<GuardadoOrden>(*mesa_);
    impresoras_ = std::make_unique<Impresoras>(*mesa_);
    impresion_ = std::make_unique<ImpresionOrden>(*mesa_, *guardado_, *impresoras_, ajuste_);
    buscador_ = std::make_unique<Buscador>(*mesa_);
    preparar_teclado();
    acciones_lista_ = std::make_unique<AccionesLista>(
        *lista_, *almacen_,
        [this](const char* nombre, const QString& que_no_se_hizo, const std::function<void()>& accion) {
            guardia_->ejecutar(nombre, que_no_se_hizo, accion);
        },
        [this](const QString& texto, LineaMensaje::Aviso aviso) { mesa_->mostrar_mensaje(texto, aviso); },
        // Exports are offered beside the orders, or where the desk works when they are on a server.
        ajuste_.es_servidor() ? std::filesystem::current_path()
                              : std::filesystem::absolute(ajuste_.archivo()).parent_path(),
        fecha_actual_);
    aviso_cliente_ = std::make_unique<AvisoCliente>(*mesa_, ajuste_);
    etiqueta_ = std::make_unique<EtiquetaOrden>(*mesa_, *impresoras_, ajuste_);
    atiende_ = std::make_unique<Atiende>(*mesa_, ajuste_);
    saldo_ = new SaldoOrden(*mesa_, marcos_);
    cobro_ = std::make_unique<AccesoCobro>(*mesa_, *atiende_, *saldo_);
    new LectorCodigos(ventana_.get(), *mesa_);
    ficha_cliente_ = new FichaCliente(qobject_cast<QLineEdit*>(formulario_->campo(store::Nombre)),
                                      detalles_->panel(), *almacen_, ajuste_);
    // Made once every field is: Ctrl+Z reaches it from any of them.
    recuperacion_ = std::make_unique<Recuperacion>(ventana_.get(), *mesa_, *guardado_);
    new AtajosVentana(ventana_.get());
    taller_ = std::make_unique<AccesoTaller>(ventana_.get(), marcos_.principal, *mesa_, *impresoras_, ajuste_,
                                             fecha_actual_);
    historial_ =
        std::make_unique<AccesoHistorial>(ventana_.get(), *mesa_, fecha_actual_, [this](std::int64_t id) {
            return recuperacion_->recuperar_orden(id);
        });
    caja_ = std::make_unique<AccesoCaja>(ventana_.get(), *mesa_, ajuste_, fecha_actual_);
    resumen_ = std::make_unique<AccesoResumen>(
        ventana_.get(), *mesa_, ajuste_, fecha_actual_,
        [this](QDate desde, QDate hasta) { caja_->abrir_caja(desde, hasta); });
    copias_ =
        std::make_unique<AccesoCopias>(ventana_.get(), marcos_.principal, *mesa_, ajuste_, fecha_actual_);
    conectar_partes();
    // A missing logo ends start-up before anything is written.
    imagenes_->mostrar(imagenes_iniciales_.get());
    al_dia_->mostrar_primeras(existe, sin_conexion);
    mesa_->actualizar_estado();
    copias_->comenzar_copia_diaria();
}

void Escritorio::crear_ventana()
{
    ventana_ = std::make_unique<QWidget>();
    ventana_->setObjectName(QStringLiteral("ventana"));
    ventana_->setWindowTitle(titulo_ventana(ajuste_.texto()));
    ventana_->resize(tamano_inicial);
    dialogos::establecer_padre(ventana_.get());
}

void Escritorio::conectar_partes()
{
    using Boton = PanelBotones::Boton;
    QWidget* ventana = ventana_.get();
    QObject::connect(botones_.get(), &PanelBotones::pulsado, ventana, [this](Boton boton) {
        switch (boton) {
        case Boton::nuevo:
            guardia_->ejecutar("Nuevo", QStringLiteral("No se limpió el formulario"),
                               [this] { guardado_->empezar_orden_nueva(); });
            break;
        case Boton::guardar:
            guardia_->ejecutar("Guardar", QStringLiteral("No se guardó la orden"),
                               [this] { guardado_->guardar_o_actualizar_registro(); });
            break;
        case Boton::imprimir:
            guardia_->ejecutar("Imprimir", QStringLiteral("No se imprimió la orden"),
                               [this] { impresion_->imprimir_registro(); });
            break;
        case Boton::eliminar:
            guardia_->ejecutar("Eliminar", QStringLiteral("No se eliminó la orden"),
                               [this] { guardado_->eliminar_registro(); });
            break;
        }
    });
    QObject::connect(lista_.get(), &PanelLista::busqueda_pedida, ventana,
                     [this](const Busqueda& busqueda) { buscar(busqueda); });
    QObject::connect(lista_.get(), &PanelLista::eleccion_cambiada, ventana, [this] {
        mesa_->cambiar_eleccion();
        saldo_->pedir_lectura();
    });
    // Every change of the form may change what "Guardar" will do.
    QObject::connect(formulario_.get(), &FormularioIngreso::cambiado, ventana, [this] {
        mesa_->formulario_cambiado();
        saldo_->seguir_formulario();
    });
    QObject::connect(formulario_.get(), &FormularioIngreso::monto_editado, ventana,
                     [this] { mesa_->comprobar_monto(); });
    QObject::connect(mesa_.get(), &Mesa::listando, ventana, [this] {
        al_dia_->dar_por_oido();
        // A save, a deletion or another desk's write: the balance may have changed, or gone.
        saldo_->pedir_lectura();
    });
    QObject::connect(guardado_.get(), &GuardadoOrden::orden_eliminada, ventana,
                     [this](std::int64_t id) { recuperacion_->recordar_eliminada(id); });
    QObject::connect(copias_.get(), &AccesoCopias::restaurada, ventana, [this] {
        guardia_->proteger_accion("restaurar", QStringLiteral("No se pudo mostrar la lista restaurada"),
                                  [this] {
                                      mesa_->limpiar_campos();
                                      mesa_->cargar_registros();
                                  });
    });
}

void Escritorio::preparar_teclado()
{
    // From the date down the form (or down the details, on their page: the other is hidden), then the
    // panel with "Guardar" first, the list, the searches, and the field that finds as one types (Ctrl+F
    // goes there at once).
    std::vector<QWidget*> orden;
    for (const int posicion : store::orden_valores)
        orden.push_back(formulario_->campo(posicion));
    for (QWidget* campo : detalles_->panel().orden_tabulacion())
        orden.push_back(campo);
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
}

store::Registro Escritorio::valores() const
{
    return formulario_->valores();
}

void Escritorio::limpiar_campos()
{
    mesa_->limpiar_campos();
}

void Escritorio::cargar_registros(const store::Filtro& filtro)
{
    mesa_->cargar_registros(filtro);
}

void Escritorio::buscar(const Busqueda& busqueda)
{
    buscador_->buscar(busqueda);
}

void Escritorio::terminar_carga()
{
    mesa_->terminar_carga();
}

std::optional<int> Escritorio::fila_elegida() const
{
    return lista_->fila_elegida();
}

std::optional<std::int64_t> Escritorio::orden_del_formulario() const
{
    return mesa_->orden_del_formulario();
}

void Escritorio::mostrar_orden(std::int64_t id)
{
    lista_->mostrar_orden(id);
}

void Escritorio::aplicar_busqueda()
{
    lista_->aplicar_busqueda();
}
