/*
 * Reads a listing on a thread of its own in two steps, so that its first rows can be shown before
 * the rest is read. The thread hands over a copy of those rows through a promise, sleeps on
 * `seguir` until continuar() wakes it, and returns the whole listing together with the store it
 * was given.
 */
#include "carga_inicial.h"

#include "store/almacen.h"

#include <QMetaObject>
#include <QObject>

#include <exception>
#include <utility>

CargaInicial::CargaInicial(std::unique_ptr<store::Almacen> almacen, QObject* receptor,
                           std::function<void()> al_terminar, store::Filtro filtro)
    : compartido_(std::make_shared<Compartido>())
{
    primeras_ = compartido_->primeras.get_future();
    resultado_ =
        std::async(std::launch::async, [almacen = std::move(almacen), receptor, filtro = std::move(filtro),
                                        al_terminar = std::move(al_terminar), c = compartido_]() mutable {
            // The window hears of the end however the read ends; a receiver gone by then drops the call.
            struct Aviso {
                QObject* receptor;
                const std::function<void()>& al_terminar;
                ~Aviso() { QMetaObject::invokeMethod(receptor, al_terminar, Qt::QueuedConnection); }
            } aviso{receptor, al_terminar};
            const std::stop_token parar = c->parar.get_token();
            bool entregadas = false;
            try {
                Resultado resultado;
                resultado.total = resultado.listado.leer(
                    *almacen, filtro,
                    [&](const Listado& leido) {
                        // True for one call only, when the count reaches filas_primeras; the calls
                        // for later rows return at once.
                        if (entregadas || leido.filas() != filas_primeras)
                            return;
                        c->primeras.set_value(std::make_unique<Listado>(leido.copia()));
                        entregadas = true;
                        // Returns at once if continuar() has already been called.
                        c->seguir.wait(false);
                        if (parar.stop_requested())
                            throw store::LecturaInterrumpida();
                    },
                    parar);
                // A listing shorter than filas_primeras never filled the promise; null tells
                // whoever waits in primeras() so.
                if (!entregadas)
                    c->primeras.set_value(nullptr);
                resultado.almacen = std::move(almacen);
                return resultado;
            } catch (...) {
                // A promise can be filled only once: after the first rows are out, a failure
                // reaches esperar() alone.
                if (!entregadas)
                    c->primeras.set_exception(std::current_exception());
                throw;
            }
        });
}

CargaInicial::~CargaInicial()
{
    // The stop is asked for before waking the thread, which would otherwise find no stop after its
    // sleep and read on.
    compartido_->parar.request_stop();
    continuar();
    if (resultado_.valid())
        resultado_.wait();
}

std::unique_ptr<Listado> CargaInicial::primeras()
{
    // Works once, and throws what the read threw before its first rows; hay_primeras() may be
    // asked only before it.
    return primeras_.get();
}

bool CargaInicial::hay_primeras() const
{
    return primeras_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void CargaInicial::continuar()
{
    compartido_->seguir.store(true);
    compartido_->seguir.notify_all();
}

bool CargaInicial::terminada() const
{
    return resultado_.valid() && resultado_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

CargaInicial::Resultado CargaInicial::esperar()
{
    // Without this the thread could sleep on after its first rows and get() would never return.
    continuar();
    return resultado_.get();
}
