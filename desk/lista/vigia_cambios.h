#pragma once

#include "store/almacen.h"
#include "store/servidor.h"

#include <exception>
#include <functional>
#include <memory>

class QObject;
class QSocketNotifier;
class QTimer;

// Hears of orders written anywhere (another desk, another program, this one) and tells the window once
// it is idle, not while a box waits for an answer. When the store can no longer be heard (a server
// down or gone), it says so and tries again every few seconds until it hears again: each try on a
// thread of its own, since a server that does not answer takes seconds to give up on.
class VigiaCambios {
public:
    struct Avisos {
        std::function<void()> cambios;
        std::function<void(const std::exception_ptr& fallo)> perdida;
        std::function<void()> recuperada;
        // The server asks for a password this process does not know: once an outage.
        std::function<void(const store::PruebaConexion& prueba)> pide_contrasena;
    };
    // How often a store without notices is asked, and how often a lost one is tried again.
    static constexpr int intervalo_consulta_ms = 250;
    static constexpr int intervalo_reintento_ms = 2000;

    VigiaCambios(store::Almacen& almacen, Avisos avisos);
    ~VigiaCambios();
    VigiaCambios(const VigiaCambios&) = delete;
    VigiaCambios& operator=(const VigiaCambios&) = delete;

    // Starts hearing. A store that cannot be reached is said (`perdida`) and tried again; any other
    // failure is thrown.
    void empezar();
    // Starts with a store already found unreachable: it is said and tried again, never here and now.
    void empezar_sin_conexion(const std::exception_ptr& fallo);
    // Everything written so far is known: the window is about to list it itself.
    void dar_por_oido();
    bool oyendo() const { return vigia_ != nullptr; }

private:
    void escuchar();
    void revisar();
    void entregar();
    void perder(const std::exception_ptr& fallo);
    void reintentar();
    // A try's outcome: the watcher it got, or else whether the server asked for a password.
    struct Intento {
        std::unique_ptr<store::Vigia> vigia;
        store::PruebaConexion prueba;
    };
    void entregar_intento(const std::shared_ptr<Intento>& intento);
    void recibir_intento(std::unique_ptr<store::Vigia> vigia, const store::PruebaConexion& prueba);

    store::Almacen& almacen_;
    Avisos avisos_;
    std::unique_ptr<store::Vigia> vigia_;
    std::unique_ptr<QSocketNotifier> socket_;
    // Its own, not the window's: they go with it, whichever goes first.
    std::unique_ptr<QTimer> consulta_;
    std::unique_ptr<QTimer> reintento_;
    std::unique_ptr<QTimer> diferido_;
    bool pendiente_ = false;
    bool intentando_ = false;
    bool contrasena_pedida_ = false;
    // What a try answers to; gone with the watcher, so that a late answer finds nobody.
    std::unique_ptr<QObject> contexto_;
};

// Whether a failure means the store could not be reached or refused the session: the desk goes on
// without it and tries again, where any other failure is the store's own.
bool es_fallo_de_conexion(const std::exception_ptr& fallo);
