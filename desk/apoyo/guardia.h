#pragma once

#include <QString>

#include <exception>
#include <iostream>
#include <stdexcept>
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

// A failure after an action's main step was done: what then did not happen is not what the action
// set out to do ("La orden se guardó, pero ..."), so it travels with the failure.
class FalloTras : public std::runtime_error {
public:
    FalloTras(QString que_no_se_hizo, std::exception_ptr causa, const std::string& detalle)
        : std::runtime_error(detalle), que_no_se_hizo_(std::move(que_no_se_hizo)), causa_(std::move(causa))
    {}
    const QString& que_no_se_hizo() const { return que_no_se_hizo_; }
    const std::exception_ptr& causa() const { return causa_; }

private:
    QString que_no_se_hizo_;
    std::exception_ptr causa_;
};

// Runs the rest of an action whose main step is done; its failure says `que_no_se_hizo` instead.
template <typename Paso> void seguir_tras(const QString& que_no_se_hizo, Paso&& paso)
{
    try {
        std::forward<Paso>(paso)();
    } catch (const std::exception& error) {
        throw FalloTras(que_no_se_hizo, std::current_exception(), error.what());
    }
}
