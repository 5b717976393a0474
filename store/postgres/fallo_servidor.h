#pragma once

#include "comun/fallo.h"

#include <string>
#include <utility>

namespace store::postgres {

// A failure the server reported, with its SQLSTATE for the few the store answers itself. Apart from
// libpq's headers: the program throws it again when the module tells of one.
class FalloServidor : public Fallo {
public:
    FalloServidor(Causa causa, const std::string& mensaje, std::string estado)
        : Fallo(causa, mensaje), estado_(std::move(estado))
    {}
    const std::string& estado() const { return estado_; }

private:
    std::string estado_;
};

} // namespace store::postgres
