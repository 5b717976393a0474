#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>

// The databases the benchmarks list, generated once and kept between runs.
class Escritorio;

namespace bases {

inline constexpr std::uint64_t semilla = 20240611;

// A database of `cantidad` orders, generated into the build's cache on first use.
std::filesystem::path en_cache(std::size_t cantidad);

// Lays out `carpeta` as the program's working directory with `base` as its database: a copy, so that
// nothing the program does can change the cached file.
void preparar_carpeta(const std::filesystem::path& carpeta, const std::filesystem::path& base);

// Lets the shown window lay out and paint, as it would before the user sees the list.
void asentar_ventana(const Escritorio& escritorio);

} // namespace bases
