#pragma once

#include <QMetaObject>
#include <QObject>
#include <QPointer>

#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <type_traits>
#include <utility>

// Work run off the window's thread that tells the window how it ended, as KeePassXC's
// AsyncTask::runThenCallback does: `tarea` runs on a thread of its own and `luego` gets its `Resultado`
// (what it returned, or what it threw) on the window's thread through a queued call. A `contexto` gone
// by then (a closed dialog, a watcher that went, a wait given up) drops the result unseen: on the task's
// thread when it was gone as the task ended, as a store a server still holds is best let go there.
// Contexts live on the window's thread.
//
// At exit: a task that may block for a whole connect timeout (10 s) is not waited for; the window
// closes at once and the task ends on its own, or with the process. So the task owns everything it
// touches (a store opened for it with `abrir_para_hilo`, copies of settings and paths, never `this`),
// and its result is posted only while the application is alive; one that ends later is dropped on its
// own thread.
//
// Work its owner must stop and wait for before it goes runs on the owner's `std::jthread` instead (the
// second `ejecutar`): the day's copy and the dialog's copy, which write files that must not be left
// half-written; the copy to a server, which the ⚙ dialog has always waited for; and a listing
// (`CargaInicial`), whose read holds a store and is stopped at its next row.
//
// Apart from this, the window reads a thread's answer directly only where it waits for it on purpose:
// `espera::esperar` and `espera::esperar_llegada` (a box after a second); the start-up's pictures
// (`Escritorio::armar`), decoded while the widgets are made and ready by then; and a listing's first rows
// and whole result (`CargaInicial::primeras`, `CargaInicial::esperar`), taken once ready or under
// `espera::esperar` when an action needs the whole list now.
namespace segundo_plano {

template <typename T> class Resultado {
public:
    explicit Resultado(T valor) : valor_(std::move(valor)) {}
    explicit Resultado(std::exception_ptr fallo) : fallo_(std::move(fallo)) {}

    // What the task returned; throws what it threw instead. Once.
    T tomar()
    {
        if (fallo_)
            std::rethrow_exception(fallo_);
        return std::move(*valor_);
    }

private:
    std::optional<T> valor_;
    std::exception_ptr fallo_;
};

template <> class Resultado<void> {
public:
    Resultado() = default;
    explicit Resultado(std::exception_ptr fallo) : fallo_(std::move(fallo)) {}

    // Throws what the task threw.
    void tomar() const
    {
        if (fallo_)
            std::rethrow_exception(fallo_);
    }

private:
    std::exception_ptr fallo_;
};

namespace detalle {

// The application that takes the calls, held while one is posted: it is not destroyed meanwhile. None
// once it is being destroyed.
class Aplicacion {
public:
    Aplicacion();
    QObject* objeto() const { return objeto_; }

private:
    std::unique_lock<std::mutex> cerrojo_;
    QObject* objeto_ = nullptr;
};

// On the window's thread, before a task begins: the application's end is then known to every task.
void vigilar_aplicacion();

template <typename Tarea, typename... Argumentos> auto resolver(Tarea tarea, Argumentos... argumentos)
{
    using T = std::invoke_result_t<Tarea&, Argumentos...>;
    try {
        if constexpr (std::is_void_v<T>) {
            tarea(std::move(argumentos)...);
            return Resultado<void>();
        } else {
            return Resultado<T>(tarea(std::move(argumentos)...));
        }
    } catch (...) {
        return Resultado<T>(std::current_exception());
    }
}

} // namespace detalle

// From any thread: `llamada` runs on the window's thread if `contexto` is still there by then. For what a
// task says before it ends (its progress). One whose context is gone already is dropped here and now.
template <typename Llamada> void entregar(const QPointer<QObject>& contexto, Llamada llamada)
{
    const detalle::Aplicacion aplicacion;
    if (!aplicacion.objeto() || !contexto)
        return;
    QMetaObject::invokeMethod(
        aplicacion.objeto(),
        [contexto, llamada = std::move(llamada)]() mutable {
            if (contexto)
                llamada();
        },
        Qt::QueuedConnection);
}

// Runs `tarea()` on a thread of its own, never waited for, then `luego(Resultado)` on the window's thread
// while `contexto` lives.
template <typename Tarea, typename Luego> void ejecutar(QObject* contexto, Tarea tarea, Luego luego)
{
    detalle::vigilar_aplicacion();
    std::thread([destino = QPointer<QObject>(contexto), tarea = std::move(tarea),
                 luego = std::move(luego)]() mutable {
        // Its own statement: what the task holds is let go before the window hears of its end.
        auto resultado = detalle::resolver(std::move(tarea));
        entregar(destino, [luego = std::move(luego), resultado = std::move(resultado)]() mutable {
            luego(std::move(resultado));
        });
    }).detach();
}

// The same on the owner's `hilo`, which the owner stops and joins before it goes (a `std::jthread` does so
// when destroyed); `tarea` gets the thread's `std::stop_token` if it takes one. A task still on `hilo` is
// stopped and waited for first.
template <typename Tarea, typename Luego>
void ejecutar(QObject* contexto, std::jthread& hilo, Tarea tarea, Luego luego)
{
    detalle::vigilar_aplicacion();
    hilo = std::jthread([destino = QPointer<QObject>(contexto), tarea = std::move(tarea),
                         luego = std::move(luego)](std::stop_token parar) mutable {
        auto resultado = [&] {
            if constexpr (std::is_invocable_v<Tarea&, std::stop_token>)
                return detalle::resolver(std::move(tarea), parar);
            else
                return detalle::resolver(std::move(tarea));
        }();
        entregar(destino, [luego = std::move(luego), resultado = std::move(resultado)]() mutable {
            luego(std::move(resultado));
        });
    });
}

} // namespace segundo_plano
