#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

// Realistic work orders for tests and benchmarks, the same for the same seed on every machine: the
// generator draws from its own splitmix64 and its own distributions, never from <random>'s, whose
// results differ between standard libraries.
namespace generador {

// Part of cached file names: bump it whenever the orders a seed gives change.
inline constexpr int version_generador = 1;

// One order as the form would save it: every value is text, in the order of store::sql::insertar.
struct Orden {
    std::string fecha;
    std::string nombre;
    std::string producto;
    std::string marca;
    std::string falla;
    std::string reparacion;
    std::string estado;
    std::string monto;
};

class GeneradorOrdenes {
public:
    explicit GeneradorOrdenes(std::uint64_t semilla) : estado_(semilla) {}

    // The next order; the reference stays valid until the next call.
    const Orden& siguiente();

    std::uint64_t sortear();
    // A uniform draw in [0, limite).
    std::size_t sortear_menor(std::size_t limite);

private:
    void sortear_nombre();
    void sortear_monto();
    void sortear_fecha();

    std::uint64_t estado_;
    Orden orden_;
};

// Writes `archivo` afresh as the program's database holding `cantidad` orders. The file appears
// complete or not at all: it is written beside and renamed, so an interrupted run leaves no
// half-filled file behind for a cache to trust.
void generar_base_datos(const std::filesystem::path& archivo, std::size_t cantidad, std::uint64_t semilla);

} // namespace generador
