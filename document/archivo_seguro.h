#pragma once

#include "comun/fallo.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>
#include <vector>

// A file that could not be written, with the system's reason, for the window to say in its words.
class FalloArchivo : public Fallo {
public:
    FalloArchivo(Causa causa, std::error_code error, const std::string& mensaje)
        : Fallo(causa, mensaje), error_(error)
    {}
    const std::error_code& error() const { return error_; }

private:
    std::error_code error_;
};

// Writes a file whole or not at all: the bytes go to a new hidden file beside it, which is renamed
// over it once complete and on the disk, so that a failure at any point leaves the old file as it
// was. Such files left by an earlier write of the same file that never finished are removed first.
// Throws a FalloArchivo: Causa::disco_lleno when the disk or the quota is full, Causa::archivo_no_escribible
// otherwise.
void escribir_reemplazando(const std::filesystem::path& destino, const std::vector<unsigned char>& bytes);

// A new hidden file beside `destino`, open for writing, for a write of it that is renamed over it once
// complete; hidden files left by an earlier write of it that never finished are removed first.
struct ArchivoTemporal {
    std::filesystem::path ruta;
    std::FILE* archivo;
};
ArchivoTemporal crear_temporal_junto(const std::filesystem::path& destino);

// Deletes from `carpeta` the hidden files that writes of this program's files (a PDF, a workbook, a
// CSV, taller.ini) left when killed before their rename, last written longer ago than `antiguedad`: a
// younger one may be a write still under way in another window. Nothing else is touched.
void quitar_temporales_abandonados_en(const std::filesystem::path& carpeta,
                                      std::filesystem::file_time_type::duration antiguedad);

// Writes the bytes to a file opened for it, puts them on the disk and closes it, whatever fails;
// returns the first failure.
std::error_code escribir_y_cerrar(std::FILE* archivo, const void* datos, std::size_t largo);

// A full disk or a spent quota is the user's to free; anything else is about the folder or the file.
Causa clasificar_error_escritura(const std::error_code& error);
