/*
 * Cuts a byte stream into 1 MiB blocks, deflates them apart and delivers the results in order. A
 * full block becomes a Trabajo that waits in two queues: por_empezar_, from which threads take
 * work, and en_curso_, which remembers the stream's order. The caller's thread takes finished
 * blocks from the front of en_curso_, joins their CRCs and calls salida_. candado_ guards both
 * queues, `hecho` and parar_; the buffers and totals belong to the caller's thread. The last,
 * partly filled block leaves only through terminar.
 */
#include "deflate_bloques.h"

#define ZLIB_CONST
#include <zlib.h>

#include <algorithm>
#include <exception>
#include <new>
#include <stdexcept>
#include <utility>

namespace {

// Large enough that priming each block with the one before costs little, small enough that the
// blocks in hand stay a few MiB.
constexpr std::size_t tamano_bloque = 1 << 20;
// MAX_WBITS is 15, which gives 32768 bytes: as far back as a deflate match can reach, so a longer
// dictionary would gain nothing.
constexpr std::size_t ventana = std::size_t{1} << MAX_WBITS;

[[noreturn]] void fallar_zlib(const char* paso, int codigo)
{
    if (codigo == Z_MEM_ERROR)
        throw std::bad_alloc();
    throw std::runtime_error(std::string("zlib falló al ") + paso + " (" + std::to_string(codigo) + ")");
}

} // namespace

// One block and its result. The caller's thread fills it before queueing, one worker then has it
// to itself, and once `hecho` is set under candado_ it is the caller's again.
struct DeflateBloques::Trabajo {
    std::string entrada;
    std::string diccionario; // what the stream held just before `entrada`
    bool ultimo = false;
    std::uint32_t crc = 0; // of `entrada`
    std::string salida;
    bool hecho = false;
    // An exception must not leave a thread's function, so it waits here until entregar_hechos
    // reaches this block and rethrows it.
    std::exception_ptr error;
};

// One zlib state, reused block after block; each thread has its own, as a z_stream cannot serve
// two at once. Not copyable, because zlib's inner state points back to its z_stream.
struct DeflateBloques::Compresor {
    explicit Compresor(int nivel)
    {
        // Raw deflate (negative window bits): the container keeps the CRC and the sizes.
        const int codigo = deflateInit2(&z, nivel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
        if (codigo != Z_OK)
            fallar_zlib("empezar", codigo);
    }
    ~Compresor() { deflateEnd(&z); }
    Compresor(const Compresor&) = delete;
    Compresor& operator=(const Compresor&) = delete;

    void comprimir(Trabajo& trabajo)
    {
        trabajo.crc = static_cast<std::uint32_t>(
            crc32_z(0, reinterpret_cast<const Bytef*>(trabajo.entrada.data()), trabajo.entrada.size()));
        // Forgets the previous block but keeps the level and the memory. The dictionary has to be
        // set after this, or it would be lost.
        deflateReset(&z);
        if (!trabajo.diccionario.empty()) {
            const int codigo =
                deflateSetDictionary(&z, reinterpret_cast<const Bytef*>(trabajo.diccionario.data()),
                                     static_cast<uInt>(trabajo.diccionario.size()));
            if (codigo != Z_OK)
                fallar_zlib("preparar un bloque", codigo);
        }
        z.next_in = reinterpret_cast<const Bytef*>(trabajo.entrada.data());
        z.avail_in = static_cast<uInt>(trabajo.entrada.size());
        std::string& salida = trabajo.salida;
        // Room for the worst case and the flush's marker, so that one call mostly does.
        salida.resize(std::max<std::size_t>(salida.size(), deflateBound(&z, trabajo.entrada.size()) + 16));
        std::size_t usados = 0;
        const int vaciado = trabajo.ultimo ? Z_FINISH : Z_SYNC_FLUSH;
        for (;;) {
            if (usados == salida.size())
                salida.resize(salida.size() * 2);
            // Worked out again on each pass, since growing the string may have moved it.
            z.next_out = reinterpret_cast<Bytef*>(salida.data() + usados);
            z.avail_out = static_cast<uInt>(salida.size() - usados);
            const int codigo = deflate(&z, vaciado);
            // Z_BUF_ERROR is not fatal in zlib, it only reports that no progress was possible; the
            // test below decides whether to go on.
            if (codigo == Z_STREAM_ERROR)
                fallar_zlib("comprimir", codigo);
            usados = salida.size() - z.avail_out;
            // A sync flush is complete once deflate leaves room in the output; a buffer filled to
            // the brim may mean more is waiting. The last block ends only at Z_STREAM_END.
            if (trabajo.ultimo ? codigo == Z_STREAM_END : z.avail_out != 0)
                break;
        }
        salida.resize(usados);
    }

    z_stream z{};
};

DeflateBloques::DeflateBloques(Salida salida, int nivel, unsigned hilos) : salida_(std::move(salida))
{
    if (hilos == 0) {
        propio_ = std::make_unique<Compresor>(nivel);
        return;
    }
    // Each thread's zlib state is made here, so that a failure to make it is the caller's to hear.
    std::vector<std::unique_ptr<Compresor>> compresores;
    for (unsigned i = 0; i < hilos; ++i)
        compresores.push_back(std::make_unique<Compresor>(nivel));
    // The destructor does not run when a constructor throws, and destroying a thread not yet
    // joined ends the program, so those already started are joined here.
    try {
        for (auto& compresor : compresores)
            hilos_.emplace_back([this, propio = std::move(compresor)] { trabajar(*propio); });
    } catch (...) {
        parar();
        throw;
    }
}

DeflateBloques::~DeflateBloques()
{
    parar();
}

void DeflateBloques::parar()
{
    {
        // Set under the lock, so that a thread that has just found nothing to do cannot miss the
        // wake-up.
        const std::lock_guard<std::mutex> bloqueo(candado_);
        parar_ = true;
    }
    hay_trabajo_.notify_all();
    for (std::thread& hilo : hilos_)
        hilo.join();
}

void DeflateBloques::trabajar(Compresor& compresor)
{
    for (;;) {
        std::shared_ptr<Trabajo> trabajo;
        {
            std::unique_lock<std::mutex> bloqueo(candado_);
            hay_trabajo_.wait(bloqueo, [this] { return parar_ || !por_empezar_.empty(); });
            // Stopping comes before queued work: blocks not yet begun are dropped.
            if (parar_)
                return;
            trabajo = std::move(por_empezar_.front());
            por_empezar_.pop_front();
        }
        try {
            compresor.comprimir(*trabajo);
        } catch (...) {
            trabajo->error = std::current_exception();
        }
        {
            const std::lock_guard<std::mutex> bloqueo(candado_);
            // Set after a failure too, or entregar_hechos would wait for this block for ever.
            trabajo->hecho = true;
        }
        hay_hecho_.notify_one();
    }
}

void DeflateBloques::escribir(std::string_view datos)
{
    while (!datos.empty()) {
        if (bloque_.capacity() < tamano_bloque)
            bloque_.reserve(tamano_bloque);
        // With 1,000,000 bytes held and 100,000 arriving, 48,576 complete the block and the other
        // 51,424 start the next.
        const std::string_view tramo = datos.substr(0, tamano_bloque - bloque_.size());
        bloque_.append(tramo);
        datos.remove_prefix(tramo.size());
        if (bloque_.size() == tamano_bloque)
            despachar(false);
    }
}

DeflateBloques::Resumen DeflateBloques::terminar()
{
    // Sent even when bloque_ is empty, because the stream needs a final block to be valid.
    despachar(true);
    entregar_hechos(0);
    return {std::exchange(crc_, 0), std::exchange(largo_, 0)};
}

void DeflateBloques::despachar(bool ultimo)
{
    // A buffer of an earlier block, its size kept: the output's is only ever grown.
    const auto tomar_libre = [this] {
        if (libres_.empty())
            return std::string();
        std::string libre = std::move(libres_.back());
        libres_.pop_back();
        return libre;
    };
    auto trabajo = std::make_shared<Trabajo>();
    trabajo->ultimo = ultimo;
    trabajo->diccionario = tomar_libre();
    // Copied before previo_ moves on below: this block needs the bytes before it, not its own
    // tail.
    trabajo->diccionario.assign(previo_);
    if (ultimo) {
        previo_.clear();
    } else if (bloque_.size() >= ventana) {
        previo_.assign(bloque_, bloque_.size() - ventana);
    } else {
        previo_ += bloque_;
        if (previo_.size() > ventana)
            previo_.erase(0, previo_.size() - ventana);
    }
    trabajo->entrada = std::exchange(bloque_, tomar_libre());
    // The recycled buffer still holds old bytes; clearing it keeps its capacity.
    bloque_.clear();
    trabajo->salida = tomar_libre();
    if (propio_) {
        // A failure here goes straight to the caller, before the block is queued.
        propio_->comprimir(*trabajo);
        trabajo->hecho = true;
        en_curso_.push_back(std::move(trabajo));
    } else {
        {
            const std::lock_guard<std::mutex> bloqueo(candado_);
            en_curso_.push_back(trabajo);
            por_empezar_.push_back(std::move(trabajo));
        }
        hay_trabajo_.notify_one();
    }
    // A couple of blocks a thread in hand keep every thread busy; more would only take memory.
    entregar_hechos(ultimo ? 0 : 2 * hilos_.size());
}

// Hands over, in order, the blocks already deflated, and waits for the first ones until no more
// than `pendientes_admitidos` are left.
void DeflateBloques::entregar_hechos(std::size_t pendientes_admitidos)
{
    for (;;) {
        std::shared_ptr<Trabajo> trabajo;
        {
            std::unique_lock<std::mutex> bloqueo(candado_);
            if (en_curso_.empty())
                return;
            if (!en_curso_.front()->hecho) {
                if (en_curso_.size() <= pendientes_admitidos)
                    return;
                // Only this thread removes from en_curso_, so the front is the same block
                // throughout the wait.
                hay_hecho_.wait(bloqueo, [this] { return en_curso_.front()->hecho; });
            }
            // Taken out under the lock but written after it is released, so a slow salida_ does
            // not hold up the threads.
            trabajo = std::move(en_curso_.front());
            en_curso_.pop_front();
        }
        if (trabajo->error)
            std::rethrow_exception(trabajo->error);
        // Joining two CRCs needs the second part's length, so this comes before `entrada` is given
        // away below.
        crc_ = static_cast<std::uint32_t>(
            crc32_combine(crc_, trabajo->crc, static_cast<z_off_t>(trabajo->entrada.size())));
        largo_ += trabajo->entrada.size();
        salida_(trabajo->salida.data(), trabajo->salida.size());
        // Bounds the spare buffers: with 4 threads, no more are kept once 18 are waiting.
        if (libres_.size() < 3 * (hilos_.size() + 2))
            for (std::string* libre : {&trabajo->entrada, &trabajo->salida, &trabajo->diccionario})
                libres_.push_back(std::move(*libre));
    }
}
