#pragma once

#include "desk/lista/modelo_registros.h"

#include "store/almacen.h"
#include "store/registro.h"

#include <atomic>
#include <functional>
#include <future>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

class QObject;

// A listing of every order (or of what a filter asks for) and its total, read on a thread of its own:
// the first one while the window is built, and later ones while the list stays as it is.
// A listing longer than a window's worth hands over its first rows as soon as they are read, then
// waits for `continuar` before reading on, so that the window is built and shown first. When the whole
// listing is read (or has failed), `al_terminar` runs on the receiver's thread through a queued call.
//
// The thread gets everything it reads from: a store of its own, opened for it.
class CargaInicial {
public:
    struct Resultado {
        Listado listado;
        store::Valor total;
        // The thread's store, handed back for the next read: on a server its connection is kept.
        std::unique_ptr<store::Almacen> almacen;
    };
    // A longer listing shows this many rows at once, more than any window shows, and the rest later.
    static constexpr std::size_t filas_primeras = 256;

    CargaInicial(std::unique_ptr<store::Almacen> almacen, QObject* receptor,
                 std::function<void()> al_terminar, store::Filtro filtro = {});
    // Stops the read at its next row (or inside the folding or the total) and waits for the thread.
    ~CargaInicial();
    CargaInicial(const CargaInicial&) = delete;
    CargaInicial& operator=(const CargaInicial&) = delete;

    // The first rows, once read; none when the whole listing was no longer. Throws what the read threw.
    std::unique_ptr<Listado> primeras();
    bool hay_primeras() const;
    // Lets the thread read on past the first rows.
    void continuar();
    bool terminada() const;
    // The whole listing, once read: lets the thread read on first, so nothing waits on a paused thread.
    // Throws what the read threw. Once only.
    Resultado esperar();

private:
    struct Compartido {
        std::atomic<bool> seguir = false;
        std::promise<std::unique_ptr<Listado>> primeras;
        std::promise<Resultado> resultado;
    };
    std::shared_ptr<Compartido> compartido_;
    // Waited for on purpose, once ready or in sight (see segundo_plano.h).
    std::future<std::unique_ptr<Listado>> primeras_;
    std::future<Resultado> resultado_;
    // Stopped and waited for before the listing goes: its read holds a store (a server's connection, a
    // file's read transaction), let go before the next listing reads or the window goes.
    std::jthread hilo_;
};
