/*
 * Gets a benchmark's data and window ready: a generated database is found or made in the cache,
 * then copied with the pictures into a working folder. Once the window is shown there, its pending
 * work is run so that it falls at a chosen point of the timing.
 */
#include "bases.h"
#include "partes.h"

#include "directorio_temporal.h"
#include "generador.h"

#include "desk/ventana/escritorio.h"
#include "store/sqlite/esquema.h"

#include <QCoreApplication>
#include <QPoint>
#include <QTableView>

#include <chrono>
#include <iostream>
#include <string>

namespace bases {

std::filesystem::path en_cache(std::size_t cantidad)
{
    const std::filesystem::path carpeta = BRUVELA_DATOS_BENCH;
    // Generator version, seed and count are all in the name, so changing one selects another file:
    // 100000 orders end in "-s20240611-n100000.db".
    const std::filesystem::path ruta =
        carpeta / ("ordenes-v" + std::to_string(generador::version_generador) + "-s" +
                   std::to_string(semilla) + "-n" + std::to_string(cantidad) + ".db");
    if (std::filesystem::exists(ruta))
        return ruta;
    std::filesystem::create_directories(carpeta);
    std::cerr << "bench_lista: generando " << cantidad << " órdenes en " << ruta.string() << std::endl;
    const auto inicio = std::chrono::steady_clock::now();
    generador::generar_base_datos(ruta, cantidad, semilla);
    const std::chrono::duration<double> duracion = std::chrono::steady_clock::now() - inicio;
    std::cerr << "bench_lista: generadas en " << duracion.count() << " s" << std::endl;
    return ruta;
}

void preparar_carpeta(const std::filesystem::path& carpeta, const std::filesystem::path& base)
{
    std::filesystem::create_directories(carpeta);
    copiar_imagenes(carpeta);
    // Two start-up cases with 0 orders share one folder; without overwriting, the second copy
    // would throw.
    std::filesystem::copy_file(base, carpeta / store::base_predeterminada,
                               std::filesystem::copy_options::overwrite_existing);
}

void asentar_ventana(const Escritorio& escritorio)
{
    // Handling events can post new ones, hence several rounds.
    for (int vuelta = 0; vuelta < 3; ++vuelta)
        QCoreApplication::processEvents();
    // Asking for an item runs the view's postponed layout of every row now rather than later.
    widget_de<QTableView>(escritorio, "tree")->indexAt(QPoint(1, 1));
}

} // namespace bases
