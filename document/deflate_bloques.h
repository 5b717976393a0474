#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

// One raw deflate stream made of blocks deflated side by side on a few threads, as pigz does: each
// block is primed with the 32 KiB before it, so that it compresses about as well as one long stream,
// and ends on a byte (a sync flush), so that the blocks' outputs simply follow one another. The
// output is handed over in order on the caller's thread, which alone does anything but deflate and
// sum the CRC-32.
class DeflateBloques {
public:
    // The compressed bytes, in order; it may throw, and the stream is then abandoned.
    using Salida = std::function<void(const void* datos, std::size_t largo)>;

    // With no threads each block is deflated in the caller's thread as it fills.
    DeflateBloques(Salida salida, int nivel, unsigned hilos);
    ~DeflateBloques();
    DeflateBloques(const DeflateBloques&) = delete;
    DeflateBloques& operator=(const DeflateBloques&) = delete;

    struct Resumen {
        std::uint32_t crc; // CRC-32 of what was written, worked out on the threads too
        std::uint64_t largo;
    };

    void escribir(std::string_view datos);
    // Ends the stream, once everything has been handed over; the next byte written starts another.
    Resumen terminar();

private:
    struct Trabajo;
    struct Compresor;

    void parar();
    void despachar(bool ultimo);
    void entregar_hechos(std::size_t pendientes_admitidos);
    void trabajar(Compresor& compresor);

    Salida salida_;
    std::unique_ptr<Compresor> propio_; // the caller's, when there are no threads
    std::string bloque_;
    std::string previo_; // the last 32 KiB before the block being filled
    std::vector<std::string> libres_;
    std::uint32_t crc_ = 0;
    std::uint64_t largo_ = 0;

    std::mutex candado_;
    std::condition_variable hay_trabajo_;
    std::condition_variable hay_hecho_;
    std::deque<std::shared_ptr<Trabajo>> en_curso_; // in the stream's order
    std::deque<std::shared_ptr<Trabajo>> por_empezar_;
    bool parar_ = false;
    std::vector<std::thread> hilos_;
};
