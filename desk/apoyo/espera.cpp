#include "desk/apoyo/espera.h"

#include "desk/apoyo/dialogos.h"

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

struct Cuenta {
    Cuenta() { ++esperas; }
    ~Cuenta() { --esperas; }
    Cuenta(const Cuenta&) = delete;
    Cuenta& operator=(const Cuenta&) = delete;
};

// Turns the window's loop until `listo`, or until `plazo` passes (false then). Past a second a box says
// what is waited for, over a busy cursor; its "Cancelar" calls `cancelar`, once.
bool dar_vueltas(const QString& que, const std::function<bool()>& listo, bool cancelable,
                 const std::function<void()>& cancelar, std::optional<std::chrono::milliseconds> plazo)
{
    QTimer latido;
    latido.start(latido_ms);
    QElapsedTimer reloj;
    reloj.start();
    std::optional<dialogos::Progreso> caja;
    bool cancelado = false;
    bool a_tiempo = true;
    while (!listo()) {
        const qint64 pasado = reloj.elapsed();
        if (plazo && pasado >= plazo->count()) {
            a_tiempo = false;
            break;
        }
        if (!caja && pasado >= espera_callada_ms) {
            QApplication::setOverrideCursor(Qt::BusyCursor);
            caja.emplace(QStringLiteral("Esperando"), que, 0, cancelable);
            // The history's and the summary's windows use the store too: they wait as well.
            caja->mostrar(true);
        }
        if (caja && !caja->avanzar(0) && cancelable && !cancelado) {
            cancelado = true;
            cancelar();
            caja->decir(QStringLiteral("Cancelando…"));
        }
        // Until the box shows, the clerk's keys wait in the queue; the box, modal, takes them after.
        QCoreApplication::processEvents((caja ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents) |
                                        QEventLoop::WaitForMoreEvents);
    }
    if (caja)
        QApplication::restoreOverrideCursor();
    return a_tiempo;
}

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
    const Cuenta cuenta;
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
    dar_vueltas(
        que, [&] { return hecho.load(); }, cancelable, [&] { parada.request_stop(); }, std::nullopt);
    hilo.join();
    if (fallo)
        std::rethrow_exception(fallo);
}

bool esperar_llegada(const QString& que, const std::function<bool()>& llegada, bool cancelable,
                     std::optional<std::chrono::milliseconds> plazo)
{
    const Cuenta cuenta;
    bool dejada = false;
    dar_vueltas(
        que, [&] { return dejada || llegada(); }, cancelable, [&] { dejada = true; }, plazo);
    return llegada();
}

} // namespace espera
