#pragma once

#include <cstddef>
#include <cstdio>
#include <filesystem>

// A file written whole or not at all, piece by piece: the bytes go to a new hidden file beside the
// destination, which `confirmar` puts on the disk and renames over it. Destroyed before that (a
// failure, a cancel), it removes the hidden file and leaves the destination as it was.
// Failures throw a FalloArchivo (archivo_seguro.h).
class EscrituraEntera {
public:
    explicit EscrituraEntera(std::filesystem::path destino);
    ~EscrituraEntera();
    EscrituraEntera(const EscrituraEntera&) = delete;
    EscrituraEntera& operator=(const EscrituraEntera&) = delete;

    const std::filesystem::path& destino() const { return destino_; }
    void escribir(const void* datos, std::size_t largo);
    void confirmar();

private:
    [[noreturn]] void fallar(const char* paso);

    std::filesystem::path destino_;
    std::filesystem::path temporal_;
    std::FILE* archivo_ = nullptr;
    bool confirmada_ = false;
};
