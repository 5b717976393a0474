#pragma once

#include "store/almacen.h"

#include <exception>
#include <functional>
#include <memory>

class Mesa;
class VigiaCambios;

// Keeps the list up to date: the first listing, read while the window is made; orders written at other
// counters, listed afresh keeping what this desk shows; a server lost ("Sin conexión") and found again.
class PuestaAlDia {
public:
    explicit PuestaAlDia(Mesa& mesa);
    ~PuestaAlDia();
    PuestaAlDia(const PuestaAlDia&) = delete;
    PuestaAlDia& operator=(const PuestaAlDia&) = delete;

    // Begins the first listing on `carga`'s thread when the store exists; writes from then on are heard.
    void comenzar(bool existe, std::unique_ptr<store::Almacen> carga);
    // Shows the first rows once the window is built: a missing store is created, with its welcome, and a
    // server that could not be reached (`sin_conexion`) is said and tried again.
    void mostrar_primeras(bool existe, const std::exception_ptr& sin_conexion);
    // Every write up to now is in the listing about to be read: none is to be heard again.
    void dar_por_oido();

private:
    // Orders written elsewhere: the list is listed afresh, keeping what this desk shows.
    void poner_al_dia();
    void mostrar_al_dia(const std::function<void()>& mostrar);
    // The store could not be reached, or can again.
    void decir_sin_conexion(const std::exception_ptr& fallo);
    void volver_a_conectar();
    void crear_si_falta();

    Mesa& mesa_;
    std::unique_ptr<VigiaCambios> vigia_;
    bool listada_ = false; // whether the store was ever listed: a server down at start was not
};
