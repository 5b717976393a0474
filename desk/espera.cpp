#include "espera.h"

#include "dialogos.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <atomic>
#include <exception>
#include <optional>
#include <thread>

namespace espera {

namespace {

int esperas = 0;

// How long the window waits without a word: an action on a store that answers takes milliseconds.
constexpr int espera_callada_ms = 1000;
constexpr int latido_ms = 50;

} // namespace

bool en_curso()
{
    return esperas > 0;
}

void esperar(const QString& que, const std::function<void(std::stop_token)>& paso, bool cancelable)
{
    std::stop_source parada;
    std::exception_ptr fallo;
    std::atomic<bool> hecho = false;
    ++esperas;
    struct Fin {
        ~Fin() { --esperas; }
    } fin;
    std::thread hilo([&] {
        try {
            paso(parada.get_token());
        } catch (...) {
            fallo = std::current_exception();
        }
        hecho = true;
        // Wakes the window's loop at once rather than at its next beat.
        QMetaObject::invokeMethod(
            qApp, [] {}, Qt::QueuedConnection);
    });
    QTimer latido;
    latido.start(latido_ms);
    QElapsedTimer reloj;
    reloj.start();
    std::optional<dialogos::Progreso> caja;
    while (!hecho) {
        if (!caja && reloj.elapsed() >= espera_callada_ms) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            caja.emplace(QStringLiteral("Esperando"), que, 0, cancelable);
            // The history's and the summary's windows use the store too: they wait as well.
            caja->mostrar(true);
        }
        if (caja && !caja->avanzar(0) && cancelable && !parada.stop_requested()) {
            parada.request_stop();
            caja->decir(QStringLiteral("Cancelando…"));
        }
        // Until the box shows, the clerk's keys wait in the queue; the box, modal, takes them after.
        QCoreApplication::processEvents((caja ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents) |
                                        QEventLoop::WaitForMoreEvents);
    }
    hilo.join();
    if (caja)
        QApplication::restoreOverrideCursor();
    if (fallo)
        std::rethrow_exception(fallo);
}

} // namespace espera
