#pragma once

#include <exception>
#include <iostream>
#include <utility>

// Qt lets no exception through its event loop: every handler runs inside this guard, so a failed
// action ends where it failed, leaves one line on standard error, and the window stays usable.
template <typename Accion> void proteger(const char* nombre, Accion&& accion) noexcept
{
    try {
        std::forward<Accion>(accion)();
    } catch (const std::exception& error) {
        std::cerr << "bruvela: " << nombre << ": " << error.what() << std::endl;
    } catch (...) {
        std::cerr << "bruvela: " << nombre << ": error desconocido" << std::endl;
    }
}
