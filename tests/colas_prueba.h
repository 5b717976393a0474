#pragma once

#include "servidor_cups.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

// A queue no other test of the process has used: they all share one server.
inline std::string nueva_cola(const std::string& prefijo)
{
    static int contador = 0;
    const std::string nombre = prefijo + "_" + std::to_string(++contador);
    servidor_cups::crear_cola(nombre);
    return nombre;
}

// What a queue printed, cut where each PDF starts: a raw queue hands on copies one document after the
// other. Each is written to `carpeta`/<prefijo>_<n>.pdf, for poppler to read.
inline std::vector<std::filesystem::path> separar_pdfs(const std::vector<unsigned char>& impreso,
                                                       const std::filesystem::path& carpeta,
                                                       const std::string& prefijo)
{
    constexpr std::string_view marca = "%PDF-";
    std::vector<std::size_t> inicios;
    for (auto desde = impreso.begin();;) {
        const auto hallado = std::search(desde, impreso.end(), marca.begin(), marca.end());
        if (hallado == impreso.end())
            break;
        inicios.push_back(static_cast<std::size_t>(hallado - impreso.begin()));
        desde = hallado + 1;
    }
    std::vector<std::filesystem::path> archivos;
    for (std::size_t i = 0; i < inicios.size(); ++i) {
        const std::size_t fin = i + 1 < inicios.size() ? inicios[i + 1] : impreso.size();
        archivos.push_back(carpeta / (prefijo + "_" + std::to_string(i) + ".pdf"));
        std::ofstream(archivos.back(), std::ios::binary)
            .write(reinterpret_cast<const char*>(impreso.data() + inicios[i]),
                   static_cast<std::streamsize>(fin - inicios[i]));
    }
    return archivos;
}
