#pragma once

#include <string>

// The throwaway server trusts every local connection; this role of its own must give a password, one
// made up for this process so that no password lives in the sources. Made once per process.
namespace rol_con_clave {

inline constexpr const char* nombre = "caja_con_clave";

// The role's password, after making the role and the server's rule for it; `ajuste` is any database
// of the server as its superuser.
const std::string& crear(const std::string& ajuste);

// The same setting with another user.
std::string con_usuario(std::string ajuste, const std::string& usuario);

} // namespace rol_con_clave
