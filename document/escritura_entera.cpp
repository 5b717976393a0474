/*
 * Fills a temporary file and swaps it in with one rename. archivo_ is non-null while this object
 * must close the stream, and confirmada_ turns true only after the rename, which tells the
 * destructor whether to delete the temporary. Writes must come before confirmar.
 */
#include "escritura_entera.h"

#include "archivo_seguro.h"

#include <fmt/format.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace fs = std::filesystem;

EscrituraEntera::EscrituraEntera(fs::path destino) : destino_(std::move(destino))
{
    auto [temporal, archivo] = crear_temporal_junto(destino_);
    temporal_ = std::move(temporal);
    archivo_ = archivo;
}

EscrituraEntera::~EscrituraEntera()
{
    if (archivo_)
        std::fclose(archivo_);
    if (!confirmada_) {
        std::error_code ignorado;
        fs::remove(temporal_, ignorado);
    }
}

void EscrituraEntera::fallar(const char* paso)
{
    // errno is captured first, before building the message can change it.
    const std::error_code error(errno, std::generic_category());
    throw FalloArchivo(
        clasificar_error_escritura(error), error,
        fmt::format("no se pudo escribir {}: {}: {}", destino_.string(), paso, error.message()));
}

void EscrituraEntera::escribir(const void* datos, std::size_t largo)
{
    if (std::fwrite(datos, 1, largo, archivo_) != largo)
        fallar("al escribir");
}

void EscrituraEntera::confirmar()
{
    // The stream leaves the object here, so the destructor cannot close it again.
    std::FILE* archivo = std::exchange(archivo_, nullptr);
    std::error_code error = escribir_y_cerrar(archivo, nullptr, 0);
    if (!error)
        fs::rename(temporal_, destino_, error);
    if (error)
        throw FalloArchivo(clasificar_error_escritura(error), error,
                           fmt::format("no se pudo escribir {}: {}", destino_.string(), error.message()));
    confirmada_ = true;
}
