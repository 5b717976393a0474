/*
 * Reads a listing on a background thread and passes it back through two promises that both sides
 * share. A copy of the first 256 rows fulfils one, and the thread then sleeps on a flag until
 * `continuar`, `esperar` or the destructor sets it. The second brings the whole listing, its total
 * and the store, or the exception that ended the read.
 */
#include "desk/lista/carga_inicial.h"

#include "desk/apoyo/segundo_plano.h"

#include "store/almacen.h"

#include <exception>
#include <utility>

CargaInicial::CargaInicial(std::unique_ptr<store::Almacen> almacen, QObject* receptor,
                           std::function<void()> al_terminar, store::Filtro filtro)
    : compartido_(std::make_shared<Compartido>())
{
    primeras_ = compartido_->primeras.get_future();
    resultado_ = compartido_->resultado.get_future();
    // The window hears of the end however the read ends; a receiver gone by then drops the call.
    segundo_plano::ejecutar(
        receptor, hilo_,
        [almacen = std::move(almacen), filtro = std::move(filtro),
         c = compartido_](std::stop_token parar) mutable {
            bool entregadas = false;
            try {
                Resultado resultado;
                resultado.total = resultado.listado.leer(
                    *almacen, filtro,
                    [&](const Listado& leido) {
                        if (entregadas || leido.filas() != filas_primeras)
                            return;
                        c->primeras.set_value(std::make_unique<Listado>(leido.copia()));
                        entregadas = true;
                        c->seguir.wait(false);
                        if (parar.stop_requested())
                            throw store::LecturaInterrumpida();
                    },
                    parar);
                // A listing that never stood at exactly 256 rows gets here undelivered; the null
                // frees whoever waits in `primeras`.
                if (!entregadas)
                    c->primeras.set_value(nullptr);
                resultado.almacen = std::move(almacen);
                c->resultado.set_value(std::move(resultado));
            } catch (...) {
                // A promise takes one outcome only: once the first rows are out, a later failure
                // travels through `resultado` alone.
                if (!entregadas)
                    c->primeras.set_exception(std::current_exception());
                c->resultado.set_exception(std::current_exception());
            }
        },
        [al_terminar = std::move(al_terminar)](segundo_plano::Resultado<void>) { al_terminar(); });
}

CargaInicial::~CargaInicial()
{
    // The stop goes before the wake-up, so a thread paused after its first rows sees it and throws
    // instead of reading on.
    hilo_.request_stop();
    continuar();
    if (hilo_.joinable())
        hilo_.join();
}

std::unique_ptr<Listado> CargaInicial::primeras()
{
    return primeras_.get();
}

bool CargaInicial::hay_primeras() const
{
    return primeras_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

void CargaInicial::continuar()
{
    // The flag stays true, so a thread that reaches its wait later passes straight through.
    compartido_->seguir.store(true);
    compartido_->seguir.notify_all();
}

bool CargaInicial::terminada() const
{
    // `esperar` takes the result and leaves the future invalid, so this is false again afterwards.
    return resultado_.valid() && resultado_.wait_for(std::chrono::seconds(0)) == std::future_status::ready;
}

CargaInicial::Resultado CargaInicial::esperar()
{
    continuar();
    return resultado_.get();
}
