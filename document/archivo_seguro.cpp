#include "archivo_seguro.h"

#include "comun/fallo.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <random>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

std::error_code tomar_error_sistema()
{
    return {errno, std::generic_category()};
}

std::FILE* crear_archivo_nuevo(const fs::path& archivo)
{
#ifdef _WIN32
    return _wfopen(archivo.c_str(), L"wbx");
#else
    return std::fopen(archivo.c_str(), "wbx");
#endif
}

// A write of `destino` goes through a hidden file beside it named this, 8 hexadecimal digits and ".tmp".
std::string formar_prefijo_temporal(const fs::path& destino)
{
    // Appended rather than added up: GCC 12 at -O3 takes the sum for an overlapping copy (-Wrestrict).
    std::string prefijo = ".";
    prefijo += destino.filename().string();
    prefijo += '.';
    return prefijo;
}

constexpr std::string_view sufijo_temporal = ".tmp";
constexpr std::size_t cifras_temporal = 8;

bool es_temporal_de(const std::string& nombre, const std::string& prefijo)
{
    if (nombre.size() != prefijo.size() + cifras_temporal + sufijo_temporal.size() ||
        !nombre.starts_with(prefijo) || !nombre.ends_with(sufijo_temporal))
        return false;
    const std::string_view cifras = std::string_view(nombre).substr(prefijo.size(), cifras_temporal);
    return std::all_of(cifras.begin(), cifras.end(),
                       [](char cifra) { return std::isxdigit(static_cast<unsigned char>(cifra)) != 0; });
}

// A write killed before its rename leaves its temporary behind; the next write of the same file
// clears them. Nothing else is touched, and a temporary that cannot be removed does not stop the write.
void quitar_temporales_abandonados(const fs::path& carpeta, const fs::path& destino)
{
    const std::string prefijo = formar_prefijo_temporal(destino);
    std::error_code error;
    for (fs::directory_iterator entrada(carpeta, error), fin; !error && entrada != fin;
         entrada.increment(error)) {
        if (es_temporal_de(entrada->path().filename().string(), prefijo) &&
            entrada->symlink_status(error).type() == fs::file_type::regular) {
            std::error_code ignorado;
            fs::remove(entrada->path(), ignorado);
        }
        error.clear();
    }
}

// The files this program writes through a hidden temporary, by their extension.
bool es_archivo_propio(std::string_view nombre)
{
    const auto punto = nombre.rfind('.');
    if (punto == std::string_view::npos || punto == 0)
        return false;
    std::string extension(nombre.substr(punto + 1));
    std::transform(extension.begin(), extension.end(), extension.begin(), [](char letra) {
        return static_cast<char>(std::tolower(static_cast<unsigned char>(letra)));
    });
    return extension == "pdf" || extension == "xlsx" || extension == "csv" || extension == "ini";
}

} // namespace

void quitar_temporales_abandonados_en(const fs::path& carpeta, fs::file_time_type::duration antiguedad)
{
    const auto limite = fs::file_time_type::clock::now() - antiguedad;
    constexpr std::size_t largo_cola = 1 + cifras_temporal + sufijo_temporal.size();
    std::error_code error;
    for (fs::directory_iterator entrada(carpeta, error), fin; !error && entrada != fin;
         entrada.increment(error)) {
        const std::string nombre = entrada->path().filename().string();
        // ".<file>.<8 hexadecimal digits>.tmp", <file> being one of the program's.
        if (nombre.size() <= 1 + largo_cola || nombre.front() != '.')
            continue;
        const std::string destino = nombre.substr(1, nombre.size() - 1 - largo_cola);
        std::error_code ignorado;
        if (es_archivo_propio(destino) && es_temporal_de(nombre, formar_prefijo_temporal(destino)) &&
            entrada->symlink_status(ignorado).type() == fs::file_type::regular &&
            entrada->last_write_time(ignorado) < limite && !ignorado)
            fs::remove(entrada->path(), ignorado);
    }
}

std::error_code escribir_y_cerrar(std::FILE* archivo, const void* datos, std::size_t largo)
{
    std::error_code error;
    // Nothing to write may come as a null pointer, which fwrite must never be given.
    const bool escrito = (largo == 0 || std::fwrite(datos, 1, largo, archivo) == largo) &&
                         std::fflush(archivo) == 0 &&
#ifdef _WIN32
                         _commit(_fileno(archivo)) == 0;
#else
                         fsync(fileno(archivo)) == 0;
#endif
    if (!escrito)
        error = tomar_error_sistema();
    if (std::fclose(archivo) != 0 && escrito)
        error = tomar_error_sistema();
    return error;
}

// A full disk or a spent quota is the user's to free; anything else is about the folder or the file.
Causa clasificar_error_escritura(const std::error_code& error)
{
    if (error == std::errc::no_space_on_device)
        return Causa::disco_lleno;
#ifdef EDQUOT
    if (error == std::error_condition(EDQUOT, std::generic_category()))
        return Causa::disco_lleno;
#endif
    return Causa::archivo_no_escribible;
}

ArchivoTemporal crear_temporal_junto(const fs::path& destino)
{
    const fs::path carpeta = destino.has_parent_path() ? destino.parent_path() : fs::path(".");
    quitar_temporales_abandonados(carpeta, destino);
    std::random_device azar;
    for (int intento = 0;; ++intento) {
        fs::path temporal =
            carpeta / fmt::format("{}{:08x}{}", formar_prefijo_temporal(destino), azar(), sufijo_temporal);
        if (std::FILE* archivo = crear_archivo_nuevo(temporal))
            return {std::move(temporal), archivo};
        if (errno != EEXIST || intento == 8) {
            const std::error_code error = tomar_error_sistema();
            throw FalloArchivo(clasificar_error_escritura(error), error,
                               fmt::format("no se pudo escribir {}: no se pudo crear {}: {}",
                                           destino.string(), temporal.filename().string(), error.message()));
        }
    }
}

// The destination is only ever replaced by a rename of a complete file in the same folder, which
// the system does in one step: a failure at any point leaves the old file as it was.
void escribir_reemplazando(const fs::path& destino, const std::vector<unsigned char>& bytes)
{
    const auto [temporal, archivo] = crear_temporal_junto(destino);
    std::error_code error = escribir_y_cerrar(archivo, bytes.data(), bytes.size());
    if (!error) {
        fs::rename(temporal, destino, error);
        if (!error)
            return;
    }
    std::error_code ignorado;
    fs::remove(temporal, ignorado);
    throw FalloArchivo(clasificar_error_escritura(error), error,
                       fmt::format("no se pudo escribir {}: {}", destino.string(), error.message()));
}
