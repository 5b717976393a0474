/*
 * Declares the trial connection that reports its outcome as a `PruebaConexion`.
 */
#pragma once

#include "store/servidor.h"

#include <optional>
#include <string>

namespace store::postgres {

PruebaConexion probar(const std::string& ajuste, const std::optional<std::string>& contrasena);

} // namespace store::postgres
