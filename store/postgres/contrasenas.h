#pragma once

#include <optional>
#include <string>

// Passwords the user typed this session, kept in memory only, by the setting they open.
namespace store::postgres {

void recordar_contrasena(const std::string& ajuste, const std::string& contrasena);
std::optional<std::string> contrasena_de(const std::string& ajuste);

} // namespace store::postgres
