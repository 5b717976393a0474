/*
 * Times decoding and scaling of two pictures to 1000 × 600, with the same work done by a script in
 * another process for comparison. `registrar` fills `casos` and hands each case to Google
 * Benchmark, which later calls `medir`. `medir` leaves its medians in `tabla` under the case's
 * name, and `imprimir_resumen` reads them back from there. The calls therefore go in that order:
 * register, run the benchmarks, print.
 */
#include "remuestreo.h"

#include "directorio_temporal.h"
#include "procesos.h"

#include "desk/ventana/imagenes.h"

#include <QColor>
#include <QImage>
#include <QPainter>
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace remuestreo {

namespace {

constexpr int ancho = 1000;
constexpr int alto = 600;
constexpr int vueltas = 30;
// With 30 iterations in blocks of 6, the script is started five times: before iterations 0, 6, 12,
// 18 and 24.
constexpr int por_tanda = 6;

struct Caso {
    const char* nombre;
    std::filesystem::path archivo;
};

struct Resultado {
    double ms = 0.0;
    // Empty when a run of the script failed or gave no numbers; the summary then prints this
    // program's time alone.
    std::optional<double> ms_pillow;
};

std::vector<Caso> casos;
std::map<std::string, Resultado> tabla;

// A photo's worth of work for the decoder: smooth gradients, a few soft shapes and fine grain, so
// that the JPEG keeps detail in every block as a camera's does. Drawn from a fixed seed.
void generar_foto(const std::filesystem::path& ruta)
{
    QImage foto(4000, 3000, QImage::Format_RGB32);
    for (int y = 0; y < foto.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(foto.scanLine(y));
        // The divisors keep each channel within a byte. Red goes from 40 to 209, green from 60 to
        // 209, and blue from 200 down to 81, since x + y reaches 6998 at most.
        for (int x = 0; x < foto.width(); ++x)
            fila[x] =
                qRgb(40 + x * 170 / foto.width(), 60 + y * 150 / foto.height(), 200 - (x + y) * 120 / 7000);
    }
    QPainter pintor(&foto);
    pintor.setRenderHint(QPainter::Antialiasing);
    std::uint64_t estado = 20261215;
    // A linear congruential generator modulo 2^64, by unsigned wrap-around. The low bits of such a
    // generator repeat after short cycles, so the result comes from the top 31. It lies between 0
    // and `limite` - 1.
    const auto sortear = [&estado](int limite) {
        estado = estado * 6364136223846793005ULL + 1442695040888963407ULL;
        return static_cast<int>((estado >> 33) % static_cast<std::uint64_t>(limite));
    };
    for (int i = 0; i < 60; ++i) {
        pintor.setPen(Qt::NoPen);
        pintor.setBrush(QColor(sortear(256), sortear(256), sortear(256), 60 + sortear(120)));
        // The corner may fall up to 300 pixels outside the top or left edge, and a shape may run
        // past the right or bottom one; the painter clips it.
        pintor.drawEllipse(sortear(4000) - 300, sortear(3000) - 300, 100 + sortear(900), 100 + sortear(900));
    }
    // The painter has to let go of the image before its rows are written directly again.
    pintor.end();
    for (int y = 0; y < foto.height(); ++y) {
        auto* fila = reinterpret_cast<QRgb*>(foto.scanLine(y));
        for (int x = 0; x < foto.width(); ++x) {
            // From -12 to 12, one draw for the three channels, so that the grain changes the
            // brightness and hardly the hue.
            const int grano = sortear(25) - 12;
            const QRgb p = fila[x];
            // `qRgb` keeps only the low byte of each channel: without the clamp, 250 + 12 would
            // wrap to 6 and leave a dark speck.
            fila[x] = qRgb(std::clamp(qRed(p) + grano, 0, 255), std::clamp(qGreen(p) + grano, 0, 255),
                           std::clamp(qBlue(p) + grano, 0, 255));
        }
    }
    std::filesystem::create_directories(ruta.parent_path());
    // Saved under another name and then renamed, so that an interrupted run does not leave half a
    // picture where `foto_en_cache` would take it for a finished one. The format is named because
    // the suffix ".parcial" does not tell it.
    const std::filesystem::path parcial = ruta.string() + ".parcial";
    if (!foto.save(QString::fromStdString(parcial.string()), "JPEG", 90))
        throw std::runtime_error("remuestreo: no se pudo guardar " + parcial.string());
    std::filesystem::rename(parcial, ruta);
}

std::filesystem::path foto_en_cache()
{
    // A file already there is used as it is. After a change to `generar_foto`, this name has to
    // change too, or the old photo goes on being measured.
    const std::filesystem::path ruta = std::filesystem::path(BRUVELA_DATOS_BENCH) / "foto-4000x3000-v1.jpg";
    if (!std::filesystem::exists(ruta)) {
        std::cerr << "bench_arranque: generando " << ruta.string() << std::endl;
        generar_foto(ruta);
    }
    return ruta;
}

// A block of Pillow's runs by scripts/referencia_lanczos in its own process, each run's milliseconds
// added to `ms`. False when Pillow cannot be run here.
bool medir_pillow(const std::filesystem::path& archivo, std::vector<double>& ms)
{
    const std::string script = (carpeta_fuentes() / "scripts" / "referencia_lanczos").string();
    try {
        const procesos::Lanzamiento lanzamiento =
            procesos::lanzar({script, "--medir", std::to_string(por_tanda), archivo.string(),
                              std::to_string(ancho), std::to_string(alto)});
        std::istringstream lineas(lanzamiento.salida);
        // Reading stops at the end of the output or at the first word that is not a number.
        for (double valor = 0.0; lineas >> valor;)
            ms.push_back(valor);
        return true;
    } catch (const std::exception& error) {
        std::cerr << "bench_arranque: sin cifras de Pillow (" << error.what() << ")" << std::endl;
        return false;
    }
}

// Takes its own copy because `nth_element` reorders it. With an even count it gives the upper of
// the two middle values: for 30 runs, index 15, the sixteenth smallest. `valores` must not be
// empty.
double mediana(std::vector<double> valores)
{
    const auto medio = valores.begin() + static_cast<std::ptrdiff_t>(valores.size() / 2);
    std::nth_element(valores.begin(), medio, valores.end());
    return *medio;
}

// Pillow's runs come in blocks between this program's, so that a busy spell of the shared machine
// weighs on both alike; only this program's runs are the benchmark's time.
void medir(benchmark::State& estado, const Caso& caso)
{
    std::vector<double> ms;
    std::vector<double> ms_pillow;
    bool con_pillow = true;
    for (auto _ : estado) {
        // `ms` grows by one each iteration, so its size is the iteration's number. After one
        // failure the script is not tried again for this case.
        if (con_pillow && ms.size() % por_tanda == 0)
            con_pillow = medir_pillow(caso.archivo, ms_pillow);
        const auto inicio = std::chrono::steady_clock::now();
        const QImage imagen = cargar_imagen_escalada(caso.archivo, ancho, alto);
        const std::chrono::duration<double, std::milli> duracion = std::chrono::steady_clock::now() - inicio;
        // Keeps the compiler from dropping a load whose result nobody else reads. The clock has
        // already stopped.
        benchmark::DoNotOptimize(imagen.constBits());
        ms.push_back(duracion.count());
        // The library wants seconds here, while `ms` and the medians are in milliseconds.
        estado.SetIterationTime(duracion.count() / 1000.0);
    }
    Resultado& r = tabla[caso.nombre];
    r.ms = mediana(ms);
    estado.counters["ms_mediana"] = r.ms;
    // A failure in a late block also discards the earlier blocks' figures, so the two medians
    // cover the same number of blocks.
    if (con_pillow && !ms_pillow.empty()) {
        r.ms_pillow = mediana(ms_pillow);
        estado.counters["ms_pillow"] = *r.ms_pillow;
        // Below 1 this program is the faster: 45 ms against 50 ms gives 0.90.
        estado.counters["frente_a_pillow"] = r.ms / *r.ms_pillow;
    }
}

} // namespace

void registrar()
{
    // The photo is made while registering, even if a filter then leaves its benchmark out.
    casos = {{"remuestreo/fondo_1920x1080", carpeta_fuentes() / "imagenes" / "ruta_de_tu_imagen.jpg"},
             {"remuestreo/foto_4000x3000", foto_en_cache()}};
    // The fixed iteration count keeps the blocks even, and manual time makes the library count
    // only what `medir` reports, not the script's runs.
    for (const Caso& caso : casos)
        benchmark::RegisterBenchmark(caso.nombre, medir, caso)
            ->Unit(benchmark::kMillisecond)
            ->UseManualTime()
            ->Iterations(vueltas);
}

void imprimir_resumen()
{
    if (tabla.empty())
        return;
    std::printf(
        "\n== bruvela: leer y escalar a %dx%d, TurboJPEG + Lanczos 3 de zimg frente a Pillow (draft + "
        "LANCZOS), medianas de %d vueltas ==\n",
        ancho, alto, vueltas);
    // Follows the order of registration and passes over cases that did not run.
    for (const Caso& caso : casos) {
        const auto hallado = tabla.find(caso.nombre);
        if (hallado == tabla.end())
            continue;
        const Resultado& r = hallado->second;
        if (r.ms_pillow)
            std::printf("%-28s bruvela %6.1f ms   Pillow %6.1f ms   bruvela/Pillow %.2f (meta <= 1.00)\n",
                        caso.nombre, r.ms, *r.ms_pillow, r.ms / *r.ms_pillow);
        else
            std::printf("%-28s bruvela %6.1f ms   Pillow: sin cifras\n", caso.nombre, r.ms);
    }
}

} // namespace remuestreo
