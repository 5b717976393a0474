#pragma once

#include <exception>
#include <iostream>
#include <string_view>
#include <utility>

// One line on standard error. A stream that cannot be written (a closed pipe) is not the action's
// failure: the line is dropped and the stream made usable for the next one.
inline void escribir_diagnostico(std::string_view nombre, std::string_view detalle) noexcept
{
    try {
        std::cerr << "bruvela: " << nombre << ": " << detalle << std::endl;
    } catch (...) {
    }
    std::cerr.clear();
}

// Qt lets no exception through its event loop: every handler runs inside this guard, so a failed
// action ends where it failed, leaves one line on standard error, and the window stays usable.
// Returns the failure, if any, for the caller to show.
template <typename Accion> std::exception_ptr proteger(std::string_view nombre, Accion&& accion) noexcept
{
    try {
        std::forward<Accion>(accion)();
        return nullptr;
    } catch (const std::exception& error) {
        escribir_diagnostico(nombre, error.what());
        return std::current_exception();
    } catch (...) {
        escribir_diagnostico(nombre, "error desconocido");
        return std::current_exception();
    }
}
