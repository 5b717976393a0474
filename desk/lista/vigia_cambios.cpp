#include "desk/lista/vigia_cambios.h"

#include "desk/apoyo/espera.h"
#include "desk/apoyo/segundo_plano.h"

#include "comun/fallo.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QTimer>

#include <utility>

namespace {

// A box waiting for an answer, or a menu open: the list must not change under it.
bool ocupada()
{
    return QApplication::activeModalWidget() || QApplication::activePopupWidget() || espera::en_curso();
}

} // namespace

bool es_fallo_de_conexion(const std::exception_ptr& fallo)
{
    try {
        std::rethrow_exception(fallo);
    } catch (const Fallo& conocido) {
        return conocido.causa() == Causa::sin_servidor || conocido.causa() == Causa::conexion_rechazada;
    } catch (...) {
        return false;
    }
}

VigiaCambios::VigiaCambios(store::Almacen& almacen, Avisos avisos)
    : almacen_(almacen), avisos_(std::move(avisos)), consulta_(std::make_unique<QTimer>()),
      reintento_(std::make_unique<QTimer>()), diferido_(std::make_unique<QTimer>()),
      contexto_(std::make_unique<QObject>())
{
    consulta_->setInterval(intervalo_consulta_ms);
    QObject::connect(consulta_.get(), &QTimer::timeout, consulta_.get(), [this] { revisar(); });
    reintento_->setInterval(intervalo_reintento_ms);
    QObject::connect(reintento_.get(), &QTimer::timeout, reintento_.get(), [this] { reintentar(); });
    diferido_->setSingleShot(true);
    diferido_->setInterval(intervalo_consulta_ms);
    QObject::connect(diferido_.get(), &QTimer::timeout, diferido_.get(), [this] { entregar(); });
}

VigiaCambios::~VigiaCambios() = default;

void VigiaCambios::empezar()
{
    try {
        vigia_ = almacen_.vigilar();
    } catch (...) {
        const std::exception_ptr fallo = std::current_exception();
        if (!es_fallo_de_conexion(fallo))
            throw;
        perder(fallo);
        return;
    }
    escuchar();
}

void VigiaCambios::empezar_sin_conexion(const std::exception_ptr& fallo)
{
    perder(fallo);
}

void VigiaCambios::escuchar()
{
    if (vigia_->socket() >= 0) {
        socket_ = std::make_unique<QSocketNotifier>(vigia_->socket(), QSocketNotifier::Read);
        QObject::connect(socket_.get(), &QSocketNotifier::activated, socket_.get(), [this] { revisar(); });
    } else {
        consulta_->start();
    }
}

void VigiaCambios::dar_por_oido()
{
    if (!vigia_)
        return;
    try {
        vigia_->hubo_cambios();
        pendiente_ = false;
    } catch (...) {
        perder(std::current_exception());
    }
}

void VigiaCambios::revisar()
{
    if (!vigia_)
        return;
    // What arrived is read at once, whatever the window is doing: a socket left unread would wake
    // the loop again and again.
    try {
        if (vigia_->hubo_cambios())
            pendiente_ = true;
    } catch (...) {
        perder(std::current_exception());
        return;
    }
    entregar();
}

void VigiaCambios::entregar()
{
    if (!pendiente_)
        return;
    if (ocupada()) {
        diferido_->start();
        return;
    }
    pendiente_ = false;
    avisos_.cambios();
}

void VigiaCambios::perder(const std::exception_ptr& fallo)
{
    socket_.reset();
    vigia_.reset();
    consulta_->stop();
    pendiente_ = false;
    reintento_->start();
    avisos_.perdida(fallo);
}

void VigiaCambios::reintentar()
{
    if (intentando_)
        return;
    intentando_ = true;
    // The task gets its own store; its answer goes with the watcher, so that a late one finds nobody.
    segundo_plano::ejecutar(
        contexto_.get(),
        [almacen = almacen_.abrir_para_hilo()] {
            auto intento = std::make_shared<Intento>();
            try {
                intento->vigia = almacen->vigilar();
            } catch (const Fallo& fallo) {
                // Whether it was the password, as only a try of the connection tells.
                if (fallo.causa() == Causa::conexion_rechazada)
                    intento->prueba = store::probar_conexion(almacen->ajuste());
            } catch (...) {
            }
            return intento;
        },
        [this](segundo_plano::Resultado<std::shared_ptr<Intento>> intento) {
            entregar_intento(intento.tomar());
        });
}

void VigiaCambios::entregar_intento(const std::shared_ptr<Intento>& intento)
{
    // What it leads to uses the store, which some work is waiting on: after it.
    if (espera::en_curso()) {
        QTimer::singleShot(intervalo_consulta_ms, contexto_.get(),
                           [this, intento] { entregar_intento(intento); });
        return;
    }
    recibir_intento(std::move(intento->vigia), intento->prueba);
}

void VigiaCambios::recibir_intento(std::unique_ptr<store::Vigia> vigia, const store::PruebaConexion& prueba)
{
    intentando_ = false;
    if (!vigia) {
        if (prueba.resultado == store::PruebaConexion::Resultado::falta_contrasena && !contrasena_pedida_ &&
            avisos_.pide_contrasena) {
            contrasena_pedida_ = true;
            avisos_.pide_contrasena(prueba);
        }
        return;
    }
    // Stopped meanwhile (the window listed afresh and heard again by itself): nothing to take over.
    if (vigia_)
        return;
    vigia_ = std::move(vigia);
    contrasena_pedida_ = false;
    reintento_->stop();
    escuchar();
    avisos_.recuperada();
}
