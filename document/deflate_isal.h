#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string_view>

struct isal_zstream;

// Raw deflate streams, one after another, by ISA-L at its level 1 on the caller's thread: several
// times faster than zlib's level 1 and no larger, so the workbook needs no threads of its own.
class DeflateIsal {
public:
    // The compressed bytes, in order; it may throw, and the stream is then abandoned.
    using Salida = std::function<void(const void* datos, std::size_t largo)>;

    explicit DeflateIsal(Salida salida);
    ~DeflateIsal();
    DeflateIsal(const DeflateIsal&) = delete;
    DeflateIsal& operator=(const DeflateIsal&) = delete;

    struct Resumen {
        std::uint32_t crc; // CRC-32 of what was written, as zip and gzip sum it
        std::uint64_t largo;
    };

    void escribir(std::string_view datos);
    // Ends the stream, everything handed over; the next byte written starts another.
    Resumen terminar();

private:
    void comprimir(bool final);

    Salida salida_;
    std::unique_ptr<isal_zstream> flujo_;
    std::unique_ptr<std::uint8_t[]> memoria_nivel_; // level 1's hash table and tokens
    std::unique_ptr<std::uint8_t[]> comprimido_;
    std::uint32_t crc_ = 0;
    std::uint64_t largo_ = 0;
};
