// Start-up to the shown window against a bare Qt window, and the scaling of the pictures against
// Pillow. The start-up cases run bench_arranque_escritorio against bench_ventana_vacia, and for
// reference bench_ventana_texto (a bare window with one line of text) against it too (all three from
// arranque_hijo.cpp), built beside this program. Extra arguments go to Google Benchmark
// (--benchmark_filter=remuestreo).
#include "bases.h"
#include "directorio_temporal.h"
#include "procesos.h"
#include "remuestreo.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <iostream>
#include <map>
#include <string>
#include <vector>

namespace {

// Goals: the program with an empty store starts within 1.3 × the bare window's time and memory;
// with 100,000 orders listed, within 2.5 × its time.
constexpr double meta_tiempo_vacia = 1.3;
constexpr double meta_memoria_vacia = 1.3;
constexpr double meta_tiempo_100k = 2.5;
constexpr int pares = 15; // few: two cores, and each pair starts two programs

struct Caso {
    const char* nombre;
    std::size_t ordenes;
    const char* programa;
    double meta_tiempo; // 0: a reference, with no goal
    double meta_memoria;
};
constexpr Caso casos[] = {
    {"arranque/base_vacia", 0, "bench_arranque_escritorio", meta_tiempo_vacia, meta_memoria_vacia},
    {"arranque/100k", 100'000, "bench_arranque_escritorio", meta_tiempo_100k, 0.0},
    {"referencia/un_texto", 0, "bench_ventana_texto", 0.0, 0.0},
};

// The figures of one case, for the summary: medians over the paired runs.
struct Resultado {
    double ms_escritorio = 0.0;
    double ms_ventana_vacia = 0.0;
    double cociente_tiempo = 0.0; // median of each pair's ratio
    double pico_escritorio_mib = 0.0;
    double pico_ventana_vacia_mib = 0.0;
    double cociente_memoria = 0.0;
};

std::map<std::string, Resultado> tabla;

struct Medida {
    double ms = 0.0;
    double pico_kib = 0.0;
};

Medida arrancar(const std::string& programa, const std::filesystem::path& carpeta)
{
    const procesos::Lanzamiento lanzamiento = procesos::lanzar({programa, carpeta.string()});
    return {lanzamiento.ms_primera_linea, procesos::leer_cifra(lanzamiento.salida, "pico_kib")};
}

double mediana(std::vector<double> valores)
{
    if (valores.empty())
        return 0.0;
    const auto medio = valores.begin() + static_cast<std::ptrdiff_t>(valores.size() / 2);
    std::nth_element(valores.begin(), medio, valores.end());
    return *medio;
}

void medir(benchmark::State& estado, std::string nombre, std::string programa, std::filesystem::path carpeta)
{
    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    const std::string escritorio = bin + "/" + programa;
    const std::string vacia = bin + "/bench_ventana_vacia";
    // Once unmeasured: the first start of each reads its libraries and fonts from disk.
    arrancar(escritorio, carpeta);
    arrancar(vacia, carpeta);

    std::vector<double> ms_escritorio, ms_vacia, cocientes, pico_escritorio, pico_vacia;
    bool escritorio_primero = false;
    for (auto _ : estado) {
        // The two of a pair run back to back, in turns first, so that a busy moment falls on both.
        Medida e, v;
        if (escritorio_primero) {
            e = arrancar(escritorio, carpeta);
            v = arrancar(vacia, carpeta);
        } else {
            v = arrancar(vacia, carpeta);
            e = arrancar(escritorio, carpeta);
        }
        escritorio_primero = !escritorio_primero;
        estado.SetIterationTime(e.ms / 1000.0);
        ms_escritorio.push_back(e.ms);
        ms_vacia.push_back(v.ms);
        cocientes.push_back(e.ms / v.ms);
        pico_escritorio.push_back(e.pico_kib / 1024.0);
        pico_vacia.push_back(v.pico_kib / 1024.0);
    }
    Resultado r;
    r.ms_escritorio = mediana(ms_escritorio);
    r.ms_ventana_vacia = mediana(ms_vacia);
    r.cociente_tiempo = mediana(cocientes);
    r.pico_escritorio_mib = mediana(pico_escritorio);
    r.pico_ventana_vacia_mib = mediana(pico_vacia);
    r.cociente_memoria = r.pico_escritorio_mib / r.pico_ventana_vacia_mib;
    tabla[nombre] = r;

    estado.counters["ms_mediana"] = r.ms_escritorio;
    estado.counters["ms_ventana_vacia"] = r.ms_ventana_vacia;
    estado.counters["cociente_tiempo"] = r.cociente_tiempo;
    estado.counters["pico_MiB"] = r.pico_escritorio_mib;
    estado.counters["pico_ventana_vacia_MiB"] = r.pico_ventana_vacia_mib;
    estado.counters["cociente_memoria"] = r.cociente_memoria;
}

void registrar_arranque(const std::filesystem::path& carpeta)
{
    for (const Caso& caso : casos) {
        const std::filesystem::path sitio = carpeta / (caso.ordenes ? "con_ordenes" : "vacia");
        bases::preparar_carpeta(sitio, bases::en_cache(caso.ordenes));
        benchmark::RegisterBenchmark(caso.nombre, medir, std::string(caso.nombre), std::string(caso.programa),
                                     sitio)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(pares);
    }
}

void imprimir_resumen_arranque()
{
    if (tabla.empty())
        return;
    std::printf("\n== bruvela: arranque hasta la ventana pintada, frente a una ventana Qt vacía de 1000x600 "
                "(offscreen, procesos aparte, medianas de %d pares) ==\n",
                pares);
    for (const Caso& caso : casos) {
        const auto hallado = tabla.find(caso.nombre);
        if (hallado == tabla.end())
            continue;
        const Resultado& r = hallado->second;
        std::printf("%-20s tiempo %6.1f ms frente a %6.1f ms  cociente %.2f", caso.nombre, r.ms_escritorio,
                    r.ms_ventana_vacia, r.cociente_tiempo);
        if (caso.meta_tiempo > 0.0)
            std::printf(" (meta <= %.1f)", caso.meta_tiempo);
        std::printf("\n%-20s pico   %6.1f MiB frente a %5.1f MiB cociente %.2f", "", r.pico_escritorio_mib,
                    r.pico_ventana_vacia_mib, r.cociente_memoria);
        if (caso.meta_memoria > 0.0)
            std::printf(" (meta <= %.1f)", caso.meta_memoria);
        std::printf("\n");
    }
}

} // namespace

int main(int argc, char* argv[])
{
    // The children inherit it: no display is wanted, and a real one's compositor would only add noise.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        const DirectorioTemporal directorio;
        // Qt asks for a private runtime folder, and says so on every start without one.
        if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) {
            std::filesystem::create_directory(directorio.ruta() / "run");
            std::filesystem::permissions(directorio.ruta() / "run", std::filesystem::perms::owner_all);
            qputenv("XDG_RUNTIME_DIR", QByteArray::fromStdString((directorio.ruta() / "run").string()));
        }
        QGuiApplication aplicacion(argc, argv);
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;

        registrar_arranque(directorio.ruta());
        remuestreo::registrar();
        benchmark::ConsoleReporter informe(isatty(STDOUT_FILENO) ? benchmark::ConsoleReporter::OO_ColorTabular
                                                                 : benchmark::ConsoleReporter::OO_Tabular);
        benchmark::RunSpecifiedBenchmarks(&informe);
        imprimir_resumen_arranque();
        remuestreo::imprimir_resumen();
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        std::cerr << "bench_arranque: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
