#pragma once

#include <filesystem>

// A generated database with details for every one of its orders: a phone, a serial, and for some a notice
// and a promised date, so that what reads them is timed at its worst.
namespace detalles_bench {

// Beside `base` in the cache, made once from it.
std::filesystem::path con_detalles(const std::filesystem::path& base);

// A phone the database holds, as a clerk would type it.
inline constexpr const char* telefono_guardado = "11 4000-0777";

} // namespace detalles_bench
