// The orders on a local PostgreSQL server (the tests' throwaway one, on a Unix socket, started here):
// the reload of the list against its floor of plain libpq, the start-up on a million orders and on none
// against a bare window (the children of bench_arranque), a save's round trip beside a bare connection's,
// and how soon another desk hears of a save, with the same on the file for comparison. Without a server to
// start it says why in one line and ends. Extra arguments go to Google Benchmark (--benchmark_filter=aviso).
#include "bases.h"
#include "directorio_temporal.h"
#include "partes.h"
#include "piso_postgres.h"
#include "procesos.h"
#include "servidor_postgres.h"

#include "desk/apoyo/dialogos.h"
#include "desk/lista/modelo_registros.h"
#include "desk/lista/vigia_cambios.h"
#include "desk/ventana/escritorio.h"
#include "store/almacen.h"
#include "store/postgres/esquema.h"
#include "store/servidor.h"

#include <QApplication>
#include <QLineEdit>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <random>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace {

using Reloj = std::chrono::steady_clock;
using Milisegundos = std::chrono::duration<double, std::milli>;

constexpr std::size_t cien_mil = 100'000;
constexpr std::size_t un_millon = 1'000'000;

struct Tamano {
    std::size_t cantidad;
    const char* etiqueta;
    int vueltas; // few: two cores, and the whole run should stay within minutes
};
constexpr Tamano tamanos[] = {{cien_mil, "100k", 10}, {un_millon, "1M", 3}};

constexpr int pares_arranque = 9;
constexpr int guardados = 200;
constexpr int avisos = 100;
constexpr double meta_aviso_mediana_ms = 200.0;
constexpr double meta_aviso_peor_ms = 1000.0;
// How long a save may go unheard before the run is given up as broken.
constexpr auto espera_maxima_aviso = std::chrono::seconds(5);

std::map<std::size_t, std::string> ajustes; // the server's database of each size
std::filesystem::path carpeta_trabajo;      // the desks' working folder, with the pictures
std::filesystem::path archivo_cien_mil;     // a copy of the 100,000 orders' file, for the file's cases
std::map<std::size_t, std::filesystem::path> carpetas; // each size's own working folder, with its file

std::optional<std::size_t> escritorio_abierto;
std::unique_ptr<Escritorio> escritorio;

struct Tiempos {
    double real = 0.0;
    double cpu = 0.0;
};
std::map<std::string, Tiempos> tiempos;

// Each case's single measures, in ms, for the medians and worst cases of the summary.
std::map<std::string, std::vector<double>> medidas;

struct Arranque {
    double ms_escritorio = 0.0;
    double ms_ventana_vacia = 0.0;
    double cociente = 0.0;
    double filas = 0.0;
};
std::map<std::string, Arranque> arranques;

// What is started against the bare window: the program on the server (with its goal), and for
// reference the program on the same million orders in a file, and the bare window that also loads
// libpq and connects to the server before it shows: what any start on a server pays at least.
enum class QueArranca { escritorio_servidor, escritorio_archivo, ventana_conectada };
struct CasoArranque {
    const char* nombre;
    const char* etiqueta;
    QueArranca que;
    std::size_t cantidad;
    double meta; // 0: a reference, with no goal
};
constexpr CasoArranque casos_arranque[] = {
    {"arranque/servidor_1M", "1M en el servidor", QueArranca::escritorio_servidor, un_millon, 2.0},
    {"arranque/servidor_vacio", "servidor vacío", QueArranca::escritorio_servidor, 0, 0.0},
    {"referencia/archivo_1M", "1M en midata.db", QueArranca::escritorio_archivo, un_millon, 0.0},
    {"referencia/ventana_conectada", "ventana vacía + conexión", QueArranca::ventana_conectada, 0, 0.0},
};

double mediana(std::vector<double> valores)
{
    if (valores.empty())
        return 0.0;
    const auto medio = valores.begin() + static_cast<std::ptrdiff_t>(valores.size() / 2);
    std::nth_element(valores.begin(), medio, valores.end());
    return *medio;
}

double peor(const std::vector<double>& valores)
{
    return valores.empty() ? 0.0 : *std::max_element(valores.begin(), valores.end());
}

// The window on the server's database, started once per size outside the timed loop.
void abrir_escritorio(std::size_t cantidad)
{
    if (escritorio_abierto == cantidad)
        return;
    escritorio.reset();
    escritorio_abierto.reset();
    std::filesystem::current_path(carpeta_trabajo);
    escritorio = std::make_unique<Escritorio>(ajustes.at(cantidad));
    escritorio->terminar_carga();
    escritorio->ventana()->show();
    bases::asentar_ventana(*escritorio);
    escritorio_abierto = cantidad;
}

void medir_recarga(benchmark::State& estado, std::size_t cantidad)
{
    abrir_escritorio(cantidad);
    for (auto _ : estado)
        escritorio->cargar_registros();
    estado.counters["filas"] = modelo_de(*escritorio)->rowCount();
    estado.SetLabel("total " + widget_de<QLineEdit>(*escritorio, "total_entry")->text().toStdString());
}

void medir_piso(benchmark::State& estado, std::size_t cantidad)
{
    std::vector<piso_postgres::Fila> filas;
    double total = 0.0;
    for (auto _ : estado)
        total = piso_postgres::listar(ajustes.at(cantidad), filas);
    estado.counters["filas"] = static_cast<double>(filas.size());
    char texto[64];
    std::snprintf(texto, sizeof texto, "total %.2f", total);
    estado.SetLabel(texto);
}

// A program from its start to its first painted window, paired with the bare window as bench_arranque
// pairs them.
void medir_arranque(benchmark::State& estado, CasoArranque caso)
{
    const std::string bin = QCoreApplication::applicationDirPath().toStdString();
    std::vector<std::string> programa;
    switch (caso.que) {
    case QueArranca::escritorio_servidor:
        programa = {bin + "/bench_arranque_escritorio", carpeta_trabajo.string(), ajustes.at(caso.cantidad)};
        break;
    case QueArranca::escritorio_archivo:
        programa = {bin + "/bench_arranque_escritorio", carpetas.at(caso.cantidad).string()};
        break;
    case QueArranca::ventana_conectada:
        programa = {bin + "/bench_ventana_conectada", carpeta_trabajo.string(), ajustes.at(caso.cantidad)};
        break;
    }
    const std::vector<std::string> vacia = {bin + "/bench_ventana_vacia", carpeta_trabajo.string()};
    // Once unmeasured: the first start of each reads its libraries and fonts from disk.
    procesos::lanzar(programa);
    procesos::lanzar(vacia);

    std::vector<double> ms_escritorio, ms_vacia, cocientes, filas;
    bool escritorio_primero = false;
    for (auto _ : estado) {
        procesos::Lanzamiento e, v;
        if (escritorio_primero) {
            e = procesos::lanzar(programa);
            v = procesos::lanzar(vacia);
        } else {
            v = procesos::lanzar(vacia);
            e = procesos::lanzar(programa);
        }
        escritorio_primero = !escritorio_primero;
        estado.SetIterationTime(e.ms_primera_linea / 1000.0);
        ms_escritorio.push_back(e.ms_primera_linea);
        ms_vacia.push_back(v.ms_primera_linea);
        cocientes.push_back(e.ms_primera_linea / v.ms_primera_linea);
        filas.push_back(caso.que == QueArranca::ventana_conectada ? 0.0
                                                                  : procesos::leer_cifra(e.salida, "filas"));
    }
    const Arranque& arranque = arranques[caso.nombre] =
        Arranque{mediana(ms_escritorio), mediana(ms_vacia), mediana(cocientes), mediana(filas)};
    estado.counters["ms_mediana"] = arranque.ms_escritorio;
    estado.counters["ms_ventana_vacia"] = arranque.ms_ventana_vacia;
    estado.counters["cociente_tiempo"] = arranque.cociente;
    estado.counters["filas_pintadas"] = arranque.filas;
}

void anotar(benchmark::State& estado, const std::string& nombre, const std::vector<double>& ms)
{
    medidas[nombre] = ms;
    estado.counters["mediana_ms"] = mediana(ms);
    estado.counters["peor_ms"] = peor(ms);
}

// Another fault on the same order each time, so that every save writes.
void cambiar(store::Registro& registro, int vuelta)
{
    registro.falla = "no enciende, prueba " + std::to_string(vuelta);
}

store::Registro leer_orden(store::Almacen& almacen, std::int64_t id)
{
    std::optional<store::Registro> registro = almacen.leer(id);
    if (!registro)
        throw std::runtime_error("falta la orden " + std::to_string(id));
    return *registro;
}

// "Guardar" over a chosen order, as the desk does it: a connection, the write and its history, committed.
void medir_guardado(benchmark::State& estado, std::string nombre, std::string ajuste)
{
    const std::unique_ptr<store::Almacen> almacen = store::abrir_almacen(ajuste);
    store::Registro registro = leer_orden(*almacen, 1);
    std::vector<double> ms;
    int vuelta = 0;
    for (auto _ : estado) {
        cambiar(registro, ++vuelta);
        const auto inicio = Reloj::now();
        if (!almacen->actualizar(registro))
            throw std::runtime_error("la orden 1 no se guardó");
        const Milisegundos duracion = Reloj::now() - inicio;
        estado.SetIterationTime(duracion.count() / 1000.0);
        ms.push_back(duracion.count());
    }
    anotar(estado, nombre, ms);
}

// What every action on the server starts with: a connection of its own, made and closed.
void medir_conexion(benchmark::State& estado, std::string nombre, std::string ajuste)
{
    std::vector<double> ms;
    for (auto _ : estado) {
        const auto inicio = Reloj::now();
        piso_postgres::conectar(ajuste);
        const Milisegundos duracion = Reloj::now() - inicio;
        estado.SetIterationTime(duracion.count() / 1000.0);
        ms.push_back(duracion.count());
    }
    anotar(estado, nombre, ms);
}

// One desk saves; another's watcher, on a connection of its own, hears it through its socket. From
// the save's start to the watcher's answer, so the save's own round trip is in it.
void medir_aviso_servidor(benchmark::State& estado, std::string nombre, std::string ajuste)
{
    const std::unique_ptr<store::Almacen> escritor = store::abrir_almacen(ajuste);
    const std::unique_ptr<store::Vigia> vigia = store::abrir_almacen(ajuste)->vigilar();
    store::Registro registro = leer_orden(*escritor, 2);
    std::vector<double> ms;
    int vuelta = 0;
    for (auto _ : estado) {
        cambiar(registro, ++vuelta);
        vigia->hubo_cambios(); // whatever was heard before
        const auto inicio = Reloj::now();
        escritor->actualizar(registro);
        const auto limite = inicio + espera_maxima_aviso;
        pollfd socket{vigia->socket(), POLLIN, 0};
        while (!vigia->hubo_cambios()) {
            const auto queda = std::chrono::ceil<std::chrono::milliseconds>(limite - Reloj::now());
            if (queda.count() <= 0 || poll(&socket, 1, static_cast<int>(queda.count())) <= 0)
                throw std::runtime_error("el otro escritorio no oyó el guardado");
        }
        const Milisegundos duracion = Reloj::now() - inicio;
        estado.SetIterationTime(duracion.count() / 1000.0);
        ms.push_back(duracion.count());
    }
    anotar(estado, nombre, ms);
}

// The file gives no socket: the other desk asks every VigiaCambios::intervalo_consulta_ms on a clock of
// its own, which the saves fall on at any moment.
void medir_aviso_archivo(benchmark::State& estado, std::string nombre, std::string ajuste)
{
    const std::unique_ptr<store::Almacen> escritor = store::abrir_almacen(ajuste);
    const std::unique_ptr<store::Vigia> vigia = store::abrir_almacen(ajuste)->vigilar();
    store::Registro registro = leer_orden(*escritor, 2);
    const std::chrono::milliseconds intervalo(VigiaCambios::intervalo_consulta_ms);
    std::mt19937 azar(bases::semilla);
    std::uniform_int_distribution<int> desfase(0, VigiaCambios::intervalo_consulta_ms - 1);
    auto consulta = Reloj::now();
    std::vector<double> ms;
    int vuelta = 0;
    for (auto _ : estado) {
        cambiar(registro, ++vuelta);
        std::this_thread::sleep_for(std::chrono::milliseconds(desfase(azar)));
        const auto inicio = Reloj::now();
        escritor->actualizar(registro);
        const auto limite = inicio + espera_maxima_aviso;
        bool oido = false;
        while (!oido) {
            while (consulta <= Reloj::now())
                consulta += intervalo;
            std::this_thread::sleep_until(consulta);
            oido = vigia->hubo_cambios();
            if (!oido && Reloj::now() > limite)
                throw std::runtime_error("el otro escritorio no oyó el guardado");
        }
        const Milisegundos duracion = Reloj::now() - inicio;
        estado.SetIterationTime(duracion.count() / 1000.0);
        ms.push_back(duracion.count());
    }
    anotar(estado, nombre, ms);
}

// Keeps each run's mean times, by name, for the ratios printed at the end.
class Recolector : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that a log file stays readable.
    Recolector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& corridas) override
    {
        ConsoleReporter::ReportRuns(corridas);
        for (const Run& corrida : corridas)
            if (!corrida.error_occurred)
                tiempos[corrida.run_name.function_name] = {corrida.GetAdjustedRealTime(),
                                                           corrida.GetAdjustedCPUTime()};
    }
};

// A case that fails says why in its row, and the run goes on with the next.
template <typename... Argumentos>
benchmark::internal::Benchmark* registrar_caso(const std::string& nombre,
                                               void (*medir)(benchmark::State&, Argumentos...),
                                               Argumentos... argumentos)
{
    return benchmark::RegisterBenchmark(nombre.c_str(),
                                        [=](benchmark::State& estado) {
                                            try {
                                                medir(estado, argumentos...);
                                            } catch (const std::exception& error) {
                                                estado.SkipWithError(error.what());
                                            }
                                        })
        ->Unit(benchmark::kMillisecond);
}

void registrar()
{
    for (const Tamano& t : tamanos) {
        const std::string sufijo = std::string("/") + t.etiqueta;
        registrar_caso("piso_servidor" + sufijo, medir_piso, t.cantidad)->Iterations(t.vueltas);
        registrar_caso("recarga_servidor" + sufijo, medir_recarga, t.cantidad)
            ->MeasureProcessCPUTime()
            ->Iterations(t.vueltas);
    }
    for (const CasoArranque& caso : casos_arranque)
        registrar_caso(caso.nombre, medir_arranque, caso)->UseManualTime()->Iterations(pares_arranque);
    struct Caso {
        const char* nombre;
        void (*medir)(benchmark::State&, std::string, std::string);
        std::string ajuste;
        int vueltas;
    };
    const std::string servidor = ajustes.at(cien_mil);
    const std::string archivo = archivo_cien_mil.string();
    const Caso casos[] = {
        {"guardar/servidor", medir_guardado, servidor, guardados},
        {"guardar/archivo", medir_guardado, archivo, guardados},
        {"conectar/servidor", medir_conexion, servidor, guardados},
        {"aviso/servidor", medir_aviso_servidor, servidor, avisos},
        {"aviso/archivo", medir_aviso_archivo, archivo, avisos},
    };
    for (const Caso& caso : casos)
        registrar_caso(caso.nombre, caso.medir, std::string(caso.nombre), caso.ajuste)
            ->UseManualTime()
            ->Iterations(caso.vueltas);
}

void imprimir_resumen()
{
    std::printf("\n== bruvela: recarga desde un servidor PostgreSQL local frente a su piso (libpq puro), "
                "ms real / ms CPU ==\n");
    for (const Tamano& t : tamanos) {
        const std::string sufijo = std::string("/") + t.etiqueta;
        const auto recarga = tiempos.find("recarga_servidor" + sufijo);
        const auto suelo = tiempos.find("piso_servidor" + sufijo);
        if (recarga == tiempos.end() || suelo == tiempos.end())
            continue;
        const Tiempos& r = recarga->second;
        const Tiempos& p = suelo->second;
        std::printf(
            "%-5s recarga %7.1f / %7.1f   piso %7.1f / %7.1f   recarga/piso %.2f / %.2f  (meta <= 1.00)\n",
            t.etiqueta, r.real, r.cpu, p.real, p.cpu, r.real / p.real, r.cpu / p.cpu);
    }
    if (!arranques.empty())
        std::printf(
            "\n== bruvela: arranque sobre el servidor hasta la ventana pintada con sus primeras filas, "
            "frente a una ventana Qt vacía (medianas de %d pares) ==\n",
            pares_arranque);
    for (const CasoArranque& caso : casos_arranque) {
        const auto hallado = arranques.find(caso.nombre);
        if (hallado == arranques.end())
            continue;
        const Arranque& arranque = hallado->second;
        // Padded by letters, not bytes: the labels have accents.
        const int letras = static_cast<int>(QString::fromUtf8(caso.etiqueta).size());
        std::printf("%s%*s tiempo %6.1f ms frente a %6.1f ms  cociente %.2f", caso.etiqueta, 26 - letras, "",
                    arranque.ms_escritorio, arranque.ms_ventana_vacia, arranque.cociente);
        if (caso.meta > 0.0)
            std::printf(" (meta <= %.1f)", caso.meta);
        if (caso.que != QueArranca::ventana_conectada)
            std::printf(", %.0f filas en la lista", arranque.filas);
        std::printf("\n");
    }
    const auto imprimir = [](const char* nombre, const char* que, const char* metas) {
        if (const auto hallado = medidas.find(nombre); hallado != medidas.end())
            std::printf("%-36s mediana %7.1f ms   peor %7.1f ms%s\n", que, mediana(hallado->second),
                        peor(hallado->second), metas);
    };
    std::printf("\n== bruvela: guardar una orden, ida y vuelta (%d guardados) ==\n", guardados);
    imprimir("guardar/servidor", "servidor (socket local)", "");
    imprimir("guardar/archivo", "archivo midata.db", "");
    imprimir("conectar/servidor", "de ello, conectar con el servidor", "");
    char metas[96];
    std::snprintf(metas, sizeof metas, "  (metas <= %.0f / %.0f ms)", meta_aviso_mediana_ms,
                  meta_aviso_peor_ms);
    std::printf("\n== bruvela: un guardado oído en otro escritorio, desde que empieza el guardado (%d) ==\n",
                avisos);
    imprimir("aviso/servidor", "servidor (LISTEN/NOTIFY)", metas);
    char archivo[64];
    std::snprintf(archivo, sizeof archivo, "archivo (pregunta cada %d ms)",
                  VigiaCambios::intervalo_consulta_ms);
    imprimir("aviso/archivo", archivo, metas);
}

// Copies a cached file's orders to a fresh database on the server, once a run.
std::string cargar_en_servidor(const std::filesystem::path& archivo, std::size_t cantidad)
{
    const std::string ajuste = servidor_postgres::crear_base();
    const auto inicio = Reloj::now();
    const std::unique_ptr<store::Almacen> origen = store::abrir_almacen(archivo.string());
    const store::ResumenCopia copia = store::copiar_a_servidor(*origen, std::nullopt, ajuste);
    if (copia.ordenes != static_cast<std::int64_t>(cantidad))
        throw std::runtime_error("el servidor recibió " + std::to_string(copia.ordenes) + " órdenes de " +
                                 std::to_string(cantidad));
    // As a server that has had the orders a while: their visibility settled and statistics taken,
    // rather than a first read that writes hint bits and a vacuum starting under the timing.
    servidor_postgres::ejecutar_sql(ajuste, "VACUUM (FREEZE, ANALYZE) registros");
    // The copy's pages written out now, not by the checkpointer in the middle of a timing.
    servidor_postgres::ejecutar_sql(ajuste, "CHECKPOINT");
    const std::string plan = servidor_postgres::consultar(ajuste, std::string("EXPLAIN SELECT ") +
                                                                      store::postgres::sql::columnas_leidas +
                                                                      " FROM registros ORDER BY id")
                                 .value_or("");
    const std::chrono::duration<double> duracion = Reloj::now() - inicio;
    std::cerr << "bench_servidor: " << cantidad << " órdenes copiadas al servidor en " << duracion.count()
              << " s; el listado: " << plan << std::endl;
    return ajuste;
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
        QApplication aplicacion(argc, argv);
        preparar_aplicacion();
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;
        if (const auto ausencia = servidor_postgres::explicar_ausencia()) {
            std::cout << "bench_servidor: sin servidor PostgreSQL, se omite: " << *ausencia << std::endl;
            return 0;
        }

        dialogos::Guion guion; // no box may wait for an answer nobody gives
        carpeta_trabajo = directorio.ruta() / "escritorio";
        bases::preparar_carpeta(carpeta_trabajo, bases::en_cache(0));
        ajustes[0] = cargar_en_servidor(carpeta_trabajo / store::base_predeterminada, 0);
        for (const Tamano& t : tamanos) {
            const std::filesystem::path carpeta = directorio.ruta() / t.etiqueta;
            bases::preparar_carpeta(carpeta, bases::en_cache(t.cantidad));
            ajustes[t.cantidad] = cargar_en_servidor(carpeta / store::base_predeterminada, t.cantidad);
            carpetas[t.cantidad] = carpeta;
            if (t.cantidad == cien_mil)
                archivo_cien_mil = carpeta / store::base_predeterminada;
        }

        registrar();
        Recolector recolector;
        benchmark::RunSpecifiedBenchmarks(&recolector);
        escritorio.reset();
        std::filesystem::current_path(directorio.ruta());
        imprimir_resumen();
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        escritorio.reset();
        std::cerr << "bench_servidor: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
