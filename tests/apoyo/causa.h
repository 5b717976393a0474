#pragma once

#include "comun/fallo.h"

#include <functional>
#include <optional>

// The cause an operation fails with; none when it does not fail.
inline std::optional<Causa> causa_de(const std::function<void()>& operacion)
{
    try {
        operacion();
    } catch (const Fallo& fallo) {
        return fallo.causa();
    }
    return std::nullopt;
}
