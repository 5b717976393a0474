#pragma once

#include "deflate_isal.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

// A zip archive written front to back, as a workbook's container: each part is deflated as its bytes
// come, so that a part of any size takes no more memory than a block, and nothing is ever sought
// back: a part's CRC and sizes follow it in a data descriptor and go again in the central directory.
// ZIP64 records are written only where a size, an offset or the count of parts needs them, so that
// an ordinary archive stays one every reader takes.
class EscritorZip {
public:
    // Where the archive's bytes go, in order; it throws when they cannot be written.
    using Salida = std::function<void(const void* datos, std::size_t largo)>;

    struct Opciones {
        // A size or an offset from this figure on goes in ZIP64 records. Lower than the classic
        // fields' own limit only to try those records on a small archive.
        std::uint64_t limite_zip64 = 0xFFFF'FFFF;
    };

    explicit EscritorZip(Salida salida);
    EscritorZip(Salida salida, Opciones opciones);
    EscritorZip(const EscritorZip&) = delete;
    EscritorZip& operator=(const EscritorZip&) = delete;

    // Begins a part, closing the one before; the name is ASCII, folders separated by '/'.
    void empezar_parte(std::string nombre);
    void escribir(std::string_view datos);
    void agregar_parte(std::string nombre, std::string_view datos);
    // Closes the last part and writes the central directory; the archive is then complete.
    void terminar();

private:
    struct Parte {
        std::string nombre;
        std::uint64_t desplazamiento = 0; // of its local header
        std::uint32_t crc = 0;
        std::uint64_t comprimido = 0;
        std::uint64_t original = 0;
    };

    void cerrar_parte();
    void volcar(const void* datos, std::size_t largo);
    void volcar_comprimido(const void* datos, std::size_t largo);
    bool pasa(std::uint64_t cifra) const { return cifra >= opciones_.limite_zip64; }

    Salida salida_;
    Opciones opciones_;
    std::vector<Parte> partes_;
    DeflateIsal deflate_;
    bool parte_abierta_ = false;
    bool terminado_ = false;
    std::uint64_t escritos_ = 0;
};
