/*
 * Moves the whole process into a fresh directory made by mkdtemp and, on destruction, back to the
 * earlier one before deleting it. The working directory is process-wide, so nested objects must be
 * destroyed in reverse order of creation.
 */
#include "directorio_temporal.h"

#include <cstdlib>
#include <stdexcept>
#include <string>
#include <system_error>

DirectorioTemporal::DirectorioTemporal() : anterior_(std::filesystem::current_path())
{
    // mkdtemp overwrites the X's in place, so afterwards the template holds the real path.
    std::string plantilla = (std::filesystem::temp_directory_path() / "bruvela-XXXXXX").string();
    if (!mkdtemp(plantilla.data()))
        throw std::runtime_error("no se pudo crear un directorio temporal");
    ruta_ = plantilla;
    std::filesystem::current_path(ruta_);
}

DirectorioTemporal::~DirectorioTemporal()
{
    std::error_code error;
    // Leave first, then delete; the error_code overloads keep the destructor from throwing.
    std::filesystem::current_path(anterior_, error);
    // A test may have made entries read-only or immutable; removing is best effort.
    std::filesystem::permissions(ruta_, std::filesystem::perms::owner_all, std::filesystem::perm_options::add,
                                 error);
    std::filesystem::remove_all(ruta_, error);
}

std::filesystem::path carpeta_fuentes()
{
    return BRUVELA_FUENTES;
}

void copiar_imagenes(const std::filesystem::path& destino)
{
    std::filesystem::create_directories(destino / "imagenes");
    for (const char* nombre : {"logo.jpg", "ruta_de_tu_imagen.jpg"})
        std::filesystem::copy_file(carpeta_fuentes() / "imagenes" / nombre, destino / "imagenes" / nombre,
                                   std::filesystem::copy_options::overwrite_existing);
}
