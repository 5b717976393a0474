// The backups of a file store, as the window asks for them: made by the SQLite backend.
#include "copias.h"

#include "sqlite/copias.h"

namespace store::copias {

// Callers need only `copias.h`; here the call crosses over to the SQLite backend. Moving `parar`
// loses nothing, as the moved token still answers to the same stop source.
std::filesystem::path hacer_copia(const std::filesystem::path& archivo_datos,
                                  const std::vector<std::filesystem::path>& acompanantes, Fecha hoy,
                                  const AlAvanzar& al_avanzar, std::stop_token parar,
                                  std::optional<Hora> hora)
{
    return sqlite::hacer_copia(archivo_datos, acompanantes, hoy, al_avanzar, std::move(parar), hora);
}

// The backend's empty result is passed on as it comes, not turned into an error.
std::optional<std::filesystem::path>
hacer_copia_diaria(const std::filesystem::path& archivo_datos,
                   const std::vector<std::filesystem::path>& acompanantes, Fecha hoy, std::stop_token parar)
{
    return sqlite::hacer_copia_diaria(archivo_datos, acompanantes, hoy, std::move(parar));
}

std::optional<std::int64_t> contar_ordenes(const std::filesystem::path& copia)
{
    return sqlite::contar_ordenes(copia);
}

// With nothing returned, a failure can reach the caller only as an exception, which is not caught
// here.
void restaurar_copia(const std::filesystem::path& archivo_datos, const std::filesystem::path& copia,
                     const std::filesystem::path& antes)
{
    sqlite::restaurar_copia(archivo_datos, copia, antes);
}

} // namespace store::copias
