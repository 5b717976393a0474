#pragma once

#include "comun/fallo.h"

#include <string>
#include <utility>

// A print that did not happen: what() keeps the technical line (CUPS's own message, the system error) for
// standard error, explicacion() says it in the user's words for the message line ("la impresora «Caja» no
// acepta trabajos").
class FalloImpresion : public Fallo {
public:
    FalloImpresion(std::string explicacion, const std::string& mensaje)
        : Fallo(Causa::impresora, mensaje), explicacion_(std::move(explicacion))
    {}
    const std::string& explicacion() const { return explicacion_; }

private:
    std::string explicacion_;
};
