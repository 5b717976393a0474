#include "contrasenas.h"

#include <map>
#include <mutex>

namespace store::postgres {

namespace {

// Every thread's connections read it: the first listing's as well as the window's.
std::mutex cerrojo;

std::map<std::string, std::string>& guardadas()
{
    static std::map<std::string, std::string> contrasenas;
    return contrasenas;
}

} // namespace

void recordar_contrasena(const std::string& ajuste, const std::string& contrasena)
{
    const std::scoped_lock bloqueo(cerrojo);
    guardadas()[ajuste] = contrasena;
}

std::optional<std::string> contrasena_de(const std::string& ajuste)
{
    const std::scoped_lock bloqueo(cerrojo);
    auto guardada = guardadas().find(ajuste);
    // The environment's, taken out of it at start, as libpq would have used it.
    if (guardada == guardadas().end())
        guardada = guardadas().find("");
    if (guardada == guardadas().end() || (guardada->first.empty() && guardada->second.empty()))
        return std::nullopt;
    return guardada->second;
}

} // namespace store::postgres
