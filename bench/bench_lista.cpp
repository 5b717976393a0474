#include "bases.h"
#include "detalles.h"
#include "directorio_temporal.h"
#include "memoria.h"
#include "partes.h"
#include "piso.h"

#include "desk/apoyo/dialogos.h"
#include "desk/lista/modelo_registros.h"
#include "desk/lista/pendientes_lista.h"
#include "desk/lista/seguimiento_lista.h"
#include "desk/ventana/escritorio.h"
#include "store/columnas.h"
#include "store/sqlite/esquema.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEventLoop>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QTableView>
#include <QWidget>
#include <benchmark/benchmark.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <exception>
#include <iostream>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace {

constexpr std::size_t cien_mil = 100'000;
constexpr std::size_t un_millon = 1'000'000;

struct Tamano {
    std::size_t cantidad;
    const char* etiqueta;
    int vueltas; // few: two cores, and the whole run should stay within minutes
};
constexpr Tamano tamanos[] = {{cien_mil, "100k", 10}, {un_millon, "1M", 3}};
// The million orders again, each with its details: the folder's key among the sizes'.
constexpr std::size_t un_millon_con_detalles = un_millon + 1;

// The sorts timed at a million orders: the columns with the most distinct texts, dates, amounts, Ids.
struct Orden {
    const char* nombre;
    int columna;
    Qt::SortOrder sentido;
};
constexpr Orden ordenes[] = {
    {"orden/nombre/1M", store::Nombre, Qt::AscendingOrder},
    {"orden/marca/1M", store::Marca, Qt::AscendingOrder},
    {"orden/fecha_bajando/1M", store::Fecha, Qt::DescendingOrder},
    {"orden/monto/1M", store::Monto, Qt::AscendingOrder},
    {"orden/id_bajando/1M", store::Id, Qt::DescendingOrder},
};

// Keystrokes in the search field at a million orders: the field holds `antes`, and the timed
// keystroke leaves `despues`, the list, the count and the total updated and painted.
struct Tecla {
    const char* nombre;
    const char* antes;
    const char* despues;
};
constexpr Tecla teclas[] = {
    {"tecla/primera_letra/1M", "", "a"},
    {"tecla/palabra_sigue/1M", "pere", "perez"},
    {"tecla/segunda_palabra/1M", "perez ", "perez s"},
    {"tecla/primera_cifra/1M", "", "3"},
    {"tecla/numero_sigue/1M", "35", "352"},
    {"tecla/numero_exacto/1M", "#35", "#352"},
    {"tecla/borrar_letra/1M", "perez", "pere"},
    {"tecla/pegar_dos_palabras/1M", "", "reparación samsung"},
    {"tecla/vaciar/1M", "perez", ""},
};

// Pastes into the empty search field at a million orders, 50,000 characters each (the field keeps the
// first 32,767), timed as a keystroke is: the answer is wanted within a keystroke's time too.
struct Pegado {
    const char* nombre;
    QString (*texto)(const ModeloRegistros& modelo);
};
constexpr qsizetype caracteres_pegados = 50'000;

QString repetir_hasta_llenar(const QString& trozo)
{
    return trozo.repeated(static_cast<int>(caracteres_pegados / trozo.size() + 1)).left(caracteres_pegados);
}

constexpr Pegado pegados[] = {
    {"pegar/una_palabra_repetida/1M", [](const ModeloRegistros&) { return repetir_hasta_llenar("a "); }},
    // A run of orders copied from another program: every text of the first rows, one row a line.
    {"pegar/ordenes_copiadas/1M",
     [](const ModeloRegistros& modelo) {
         QString texto;
         for (int fila = 0; texto.size() < caracteres_pegados && fila < modelo.rowCount(); ++fila) {
             for (int columna = 0; columna < modelo.columnCount(); ++columna)
                 texto += modelo.texto(fila, columna) + '\t';
             texto += '\n';
         }
         return texto.left(caracteres_pegados);
     }},
    // One order's own words over and over: every word finds that order.
    {"pegar/una_orden_repetida/1M",
     [](const ModeloRegistros& modelo) {
         QString fila;
         for (int columna = 0; columna < modelo.columnCount(); ++columna)
             fila += modelo.texto(0, columna) + ' ';
         return repetir_hasta_llenar(fila);
     }},
};

// Exports of every order listed, through the list's own action, each to a file of its format.
struct Exportacion {
    const char* nombre;
    const char* accion; // the list's action, by its object name
    const char* archivo;
};
constexpr Exportacion exportaciones[] = {
    {"exportar/xlsx/1M", "accion_exportar_xlsx", "lista.xlsx"},
    {"exportar/csv/1M", "accion_exportar_csv", "lista.csv"},
};

dialogos::Guion* guion_activo = nullptr;

std::map<std::size_t, std::filesystem::path> carpetas;
std::optional<std::size_t> escritorio_abierto;
std::unique_ptr<Escritorio> escritorio;

// The window, started once per database outside the timed loop; its own start-up lists every order.
// A window left with a search's listing lists every order again.
void abrir_escritorio(std::size_t cantidad)
{
    if (escritorio_abierto == cantidad) {
        if (static_cast<std::size_t>(modelo_de(*escritorio)->filas_guardadas()) !=
            std::min(cantidad, un_millon)) {
            escritorio->cargar_registros();
            bases::asentar_ventana(*escritorio);
        }
        return;
    }
    escritorio.reset();
    escritorio_abierto.reset();
    std::filesystem::current_path(carpetas.at(cantidad));
    escritorio = std::make_unique<Escritorio>();
    // Every case measures the whole list.
    escritorio->terminar_carga();
    escritorio->ventana()->show();
    bases::asentar_ventana(*escritorio);
    escritorio_abierto = cantidad;
}

void medir_recarga(benchmark::State& estado, std::size_t cantidad, store::Filtro filtro)
{
    abrir_escritorio(cantidad);
    for (auto _ : estado)
        escritorio->cargar_registros(filtro);
    estado.counters["filas"] = modelo_de(*escritorio)->rowCount();
    estado.SetLabel("total " + widget_de<QLineEdit>(*escritorio, "total_entry")->text().toStdString());
}

// What the user waits for: the reload, then the view laying out every row again and painting.
void medir_recarga_y_pintado(benchmark::State& estado, std::size_t cantidad)
{
    abrir_escritorio(cantidad);
    for (auto _ : estado) {
        escritorio->cargar_registros();
        bases::asentar_ventana(*escritorio);
    }
}

// A click on a heading: the sort, then the view laying out and painting the rows in their new order.
// Each run starts from the store's order, as after a reload.
void medir_orden(benchmark::State& estado, std::size_t cantidad, int columna, Qt::SortOrder orden)
{
    abrir_escritorio(cantidad);
    QHeaderView* encabezado = widget_de<QTableView>(*escritorio, "tree")->horizontalHeader();
    for (auto _ : estado) {
        widget_de<QTableView>(*escritorio, "tree")->sortByColumn(columna, orden);
        bases::asentar_ventana(*escritorio);
        estado.PauseTiming();
        encabezado->setSortIndicator(-1, Qt::AscendingOrder);
        bases::asentar_ventana(*escritorio);
        estado.ResumeTiming();
    }
    estado.counters["filas"] = modelo_de(*escritorio)->rowCount();
}

void medir_cambio(benchmark::State& estado, const QString& antes, const QString& despues)
{
    QLineEdit* campo = widget_de<QLineEdit>(*escritorio, "busqueda_entry");
    for (auto _ : estado) {
        estado.PauseTiming();
        campo->setText(antes);
        bases::asentar_ventana(*escritorio);
        estado.ResumeTiming();
        campo->setText(despues);
        bases::asentar_ventana(*escritorio);
    }
    estado.counters["filas"] = modelo_de(*escritorio)->rowCount();
    estado.SetLabel(widget_de<QLabel>(*escritorio, "cantidad_label")->text().toStdString() + ", total " +
                    widget_de<QLineEdit>(*escritorio, "total_entry")->text().toStdString());
    campo->clear();
    bases::asentar_ventana(*escritorio);
}

void medir_tecla(benchmark::State& estado, const Tecla& tecla)
{
    abrir_escritorio(un_millon);
    medir_cambio(estado, QString::fromUtf8(tecla.antes), QString::fromUtf8(tecla.despues));
}

void medir_pegado(benchmark::State& estado, const Pegado& pegado)
{
    abrir_escritorio(un_millon);
    medir_cambio(estado, QString(), pegado.texto(*modelo_de(*escritorio)));
}

// From the key to the file renamed into place, the file dialog answered at once.
void medir_exportacion(benchmark::State& estado, const Exportacion& exportacion)
{
    abrir_escritorio(un_millon);
    const std::filesystem::path destino = carpetas.at(un_millon) / exportacion.archivo;
    auto* accion = widget_de<QTableView>(*escritorio, "tree")->findChild<QAction*>(exportacion.accion);
    for (auto _ : estado) {
        guion_activo->elegir_archivo(QString::fromStdString(destino.string()));
        accion->trigger();
    }
    std::error_code error;
    estado.counters["MiB"] =
        static_cast<double>(std::filesystem::file_size(destino, error)) / (1024.0 * 1024.0);
    estado.SetLabel(widget_de<QLabel>(*escritorio, "mensaje_label")->text().toStdString());
    std::filesystem::remove(destino, error);
}

// The window on the orders with details, their details read as after any listing.
void abrir_con_detalles()
{
    abrir_escritorio(un_millon_con_detalles);
    while (!modelo_de(*escritorio)->seguimiento())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
}

// The digits of a phone typed into the search field, as in "1122334455" finding "11 2233-4455".
void medir_digitos(benchmark::State& estado)
{
    abrir_con_detalles();
    medir_cambio(estado, QString(),
                 QStringLiteral("+54 9 ") + QString::fromLatin1(detalles_bench::telefono_guardado));
}

// The completer's question while a name or a phone is typed: the store's known clients.
void medir_clientes(benchmark::State& estado, const char* tecleado)
{
    const auto almacen =
        store::abrir_almacen((carpetas.at(un_millon_con_detalles) / store::base_predeterminada).string());
    std::size_t ofrecidos = 0;
    for (auto _ : estado)
        ofrecidos = almacen->clientes_conocidos(tecleado, 10).size();
    estado.counters["ofrecidos"] = static_cast<double>(ofrecidos);
}

// What the list reads aside after every listing: every order's details, then indexed.
void medir_seguimiento(benchmark::State& estado)
{
    const auto almacen =
        store::abrir_almacen((carpetas.at(un_millon_con_detalles) / store::base_predeterminada).string());
    std::size_t cantidad = 0;
    for (auto _ : estado) {
        SeguimientoLista seguimiento;
        almacen->recorrer_seguimiento([&](const store::Seguimiento& leido) { seguimiento.agregar(leido); });
        seguimiento.terminar();
        cantidad = seguimiento.cantidad();
    }
    estado.counters["ordenes"] = static_cast<double>(cantidad);
}

// The three counts beside the list's, made on the window's thread once the details arrive.
void medir_cuentas(benchmark::State& estado)
{
    abrir_con_detalles();
    const ModeloRegistros& modelo = *modelo_de(*escritorio);
    int cuantas = 0;
    for (auto _ : estado)
        for (const int cuenta : modelo.contar_pendientes())
            cuantas += cuenta;
    benchmark::DoNotOptimize(cuantas);
}

void medir_piso(benchmark::State& estado, std::size_t cantidad)
{
    const std::filesystem::path base = carpetas.at(cantidad) / store::base_predeterminada;
    const std::string sql_total = "SELECT SUM(monto) FROM registros";
    std::vector<piso::Fila> filas;
    double total = 0.0;
    for (auto _ : estado)
        total = piso::listar(base, "SELECT * FROM registros", sql_total, filas);
    estado.counters["filas"] = static_cast<double>(filas.size());
    char texto[64];
    std::snprintf(texto, sizeof texto, "total %.2f", total);
    estado.SetLabel(texto);
}

void medir_sqlite_solo(benchmark::State& estado, std::size_t cantidad)
{
    const std::filesystem::path base = carpetas.at(cantidad) / store::base_predeterminada;
    for (auto _ : estado)
        benchmark::DoNotOptimize(piso::recorrer_sin_copiar(base, "SELECT * FROM registros"));
}

struct Tiempos {
    double real = 0.0;
    double cpu = 0.0;
};

// Keeps each run's mean times, by name, for the ratios printed at the end. CPU time is kept too:
// the machine may be shared, and a listing runs on one thread, so its CPU time is the steadier figure.
class Recolector : public benchmark::ConsoleReporter {
public:
    // Colour only on a terminal, so that a log file stays readable.
    Recolector() : ConsoleReporter(isatty(STDOUT_FILENO) ? OO_ColorTabular : OO_Tabular) {}

    void ReportRuns(const std::vector<Run>& corridas) override
    {
        ConsoleReporter::ReportRuns(corridas);
        for (const Run& corrida : corridas)
            if (!corrida.error_occurred)
                milisegundos[corrida.run_name.function_name] = {corrida.GetAdjustedRealTime(),
                                                                corrida.GetAdjustedCPUTime()};
    }

    std::map<std::string, Tiempos> milisegundos;
};

void registrar()
{
    for (const Tamano& t : tamanos) {
        const std::string sufijo = std::string("/") + t.etiqueta;
        benchmark::RegisterBenchmark(("piso" + sufijo).c_str(), medir_piso, t.cantidad)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(t.vueltas);
        // The listing is read on a thread of its own: its CPU time is the process's, every thread's.
        benchmark::RegisterBenchmark(("recarga" + sufijo).c_str(), medir_recarga, t.cantidad, store::Filtro{})
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->Iterations(t.vueltas);
    }
    benchmark::RegisterBenchmark("sqlite_solo/1M", medir_sqlite_solo, un_millon)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("recarga_y_pintado/1M", medir_recarga_y_pintado, un_millon)
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Iterations(3);
    benchmark::RegisterBenchmark("busqueda_cliente_ana/1M", medir_recarga, un_millon,
                                 store::Filtro{store::Nombre, "ana"})
        ->Unit(benchmark::kMillisecond)
        ->MeasureProcessCPUTime()
        ->Iterations(3);
    for (const Orden& o : ordenes)
        benchmark::RegisterBenchmark(o.nombre, medir_orden, un_millon, o.columna, o.sentido)
            ->Unit(benchmark::kMillisecond)
            ->Iterations(3);
    for (const Tecla& t : teclas)
        benchmark::RegisterBenchmark(t.nombre, medir_tecla, t)->Unit(benchmark::kMillisecond)->Iterations(5);
    for (const Pegado& p : pegados)
        benchmark::RegisterBenchmark(p.nombre, medir_pegado, p)->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("detalles/digitos/1M", medir_digitos)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    benchmark::RegisterBenchmark("detalles/clientes_nombre/1M", medir_clientes, "mar")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("detalles/clientes_telefono/1M", medir_clientes, "11 4000")
        ->Unit(benchmark::kMillisecond)
        ->Iterations(20);
    benchmark::RegisterBenchmark("detalles/seguimiento/1M", medir_seguimiento)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(3);
    benchmark::RegisterBenchmark("detalles/cuentas/1M", medir_cuentas)
        ->Unit(benchmark::kMillisecond)
        ->Iterations(5);
    // CPU time counts every thread of the process, as the reload's does.
    for (const Exportacion& e : exportaciones)
        benchmark::RegisterBenchmark(e.nombre, medir_exportacion, e)
            ->Unit(benchmark::kMillisecond)
            ->MeasureProcessCPUTime()
            ->Iterations(2);
}

void imprimir_resumen(const std::map<std::string, Tiempos>& ms, const memoria::Cifras& memoria)
{
    std::printf("\n== bruvela: recarga de la lista frente al piso (SQLite C puro), ms real / ms CPU ==\n");
    for (const Tamano& t : tamanos) {
        const std::string sufijo = std::string("/") + t.etiqueta;
        const auto recarga = ms.find("recarga" + sufijo);
        const auto suelo = ms.find("piso" + sufijo);
        if (recarga == ms.end() || suelo == ms.end())
            continue;
        const Tiempos& r = recarga->second;
        const Tiempos& p = suelo->second;
        std::printf(
            "%-5s recarga %7.1f / %7.1f   piso %7.1f / %7.1f   recarga/piso %.2f / %.2f  (meta <= 1.00)\n",
            t.etiqueta, r.real, r.cpu, p.real, p.cpu, r.real / p.real, r.cpu / p.cpu);
    }
    if (const auto solo = ms.find("sqlite_solo/1M"), recarga = ms.find("recarga/1M");
        solo != ms.end() && recarga != ms.end())
        std::printf("1M    SQLite solo (paso y lectura del listado, sin copiar) %.1f ms CPU = %.0f %% de la "
                    "recarga\n",
                    solo->second.cpu, 100.0 * solo->second.cpu / recarga->second.cpu);
    if (const auto recarga = ms.find("recarga_y_pintado/1M"); recarga != ms.end()) {
        std::printf(
            "\n== bruvela: ordenar 1M por una columna (y pintar) frente a recargar y pintar, ms real ==\n");
        std::printf("recarga y pintado                 %7.1f\n", recarga->second.real);
        for (const Orden& o : ordenes)
            if (const auto medida = ms.find(o.nombre); medida != ms.end())
                std::printf("%-33s %7.1f   orden/recarga %.2f  (meta <= 1.00)\n", o.nombre,
                            medida->second.real, medida->second.real / recarga->second.real);
    }
    if (const auto recarga = ms.find("recarga/1M"); recarga != ms.end()) {
        std::printf(
            "\n== bruvela: una tecla en el campo de búsqueda con 1M órdenes frente a recargar, ms real ==\n");
        std::printf("recarga                           %7.1f\n", recarga->second.real);
        std::vector<const char*> nombres;
        for (const Tecla& t : teclas)
            nombres.push_back(t.nombre);
        for (const Pegado& p : pegados)
            nombres.push_back(p.nombre);
        for (const char* nombre : nombres)
            if (const auto medida = ms.find(nombre); medida != ms.end())
                std::printf("%-33s %7.1f   tecla/recarga %.3f  (meta <= 0.100; ideal < 50 ms)\n", nombre,
                            medida->second.real, medida->second.real / recarga->second.real);
    }
    if (const auto recarga = ms.find("recarga/1M"); recarga != ms.end()) {
        // CPU time too: on a shared machine the real time of both says more about the others' load.
        std::printf(
            "\n== bruvela: exportar la lista de 1M órdenes frente a recargarla, ms real / ms CPU ==\n");
        std::printf("recarga                           %7.1f / %7.1f\n", recarga->second.real,
                    recarga->second.cpu);
        for (const Exportacion& e : exportaciones)
            if (const auto medida = ms.find(e.nombre); medida != ms.end())
                std::printf("%-33s %7.1f / %7.1f   exportar/recarga %.2f / %.2f  (meta <= 2.00)\n", e.nombre,
                            medida->second.real, medida->second.cpu,
                            medida->second.real / recarga->second.real,
                            medida->second.cpu / recarga->second.cpu);
    }
    if (const auto recarga = ms.find("recarga/1M"); recarga != ms.end()) {
        std::printf("\n== bruvela: los detalles de 1M órdenes frente a recargar la lista, ms real ==\n");
        std::printf("recarga                           %7.1f\n", recarga->second.real);
        for (const char* nombre :
             {"detalles/digitos/1M", "detalles/clientes_nombre/1M", "detalles/clientes_telefono/1M"})
            if (const auto medida = ms.find(nombre); medida != ms.end())
                std::printf("%-33s %7.1f   /recarga %.3f  (meta <= 0.100)\n", nombre, medida->second.real,
                            medida->second.real / recarga->second.real);
        for (const char* nombre : {"detalles/seguimiento/1M", "detalles/cuentas/1M"})
            if (const auto medida = ms.find(nombre); medida != ms.end())
                std::printf("%-33s %7.1f   /recarga %.3f  (referencia)\n", nombre, medida->second.real,
                            medida->second.real / recarga->second.real);
    }
    if (memoria.empty())
        return;
    constexpr double mib = 1024.0;
    const double archivo = memoria.at("archivo_bytes") / (mib * mib);
    const auto pico = [&](const char* clave) { return memoria.at(clave) / mib; };
    std::printf("\n== bruvela: memoria con %.0f órdenes listadas (proceso aparte), MiB ==\n",
                memoria.at("filas"));
    std::printf("archivo midata.db                          %7.1f\n", archivo);
    std::printf(
        "pico VmHWM, ventana con la base vacía      %7.1f   (RSS anónima %.1f, de bibliotecas %.1f)\n",
        pico("pico_vacia_kib"), pico("anonima_vacia_kib"), pico("archivos_vacia_kib"));
    std::printf("pico VmHWM, tras listar (aún sin mostrar)  %7.1f   pico/archivo %.2f\n",
                pico("pico_listada_kib"), pico("pico_listada_kib") / archivo);
    std::printf("pico VmHWM, ventana mostrada               %7.1f   pico/archivo %.2f\n",
                pico("pico_mostrada_kib"), pico("pico_mostrada_kib") / archivo);
    std::printf("pico VmHWM, tras recargar                  %7.1f   pico/archivo %.2f  (meta < 1.50)\n",
                pico("pico_recargada_kib"), pico("pico_recargada_kib") / archivo);
    std::printf("pico VmHWM, tras ordenar (nombre, marca, monto) %5.1f   pico/archivo %.2f  (meta < 1.50)\n",
                pico("pico_ordenada_kib"), pico("pico_ordenada_kib") / archivo);
    std::printf("pico VmHWM, tras buscar con el campo       %7.1f   pico/archivo %.2f  (meta < 1.50)\n",
                pico("pico_busqueda_kib"), pico("pico_busqueda_kib") / archivo);
    std::printf("RSS al final: anónima %.1f, de bibliotecas %.1f\n", pico("anonima_kib"),
                pico("archivos_kib"));
}

} // namespace

int main(int argc, char* argv[])
{
    // No display is wanted, and a real one's compositor would only add noise.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    try {
        if (argc == 3 && std::strcmp(argv[1], "--memoria") == 0) {
            QApplication aplicacion(argc, argv);
            preparar_aplicacion();
            return memoria::medir(argv[2]);
        }
        QApplication aplicacion(argc, argv);
        preparar_aplicacion();
        benchmark::Initialize(&argc, argv);
        if (benchmark::ReportUnrecognizedArguments(argc, argv))
            return 1;

        dialogos::Guion guion; // no box may wait for an answer nobody gives
        guion_activo = &guion;
        const DirectorioTemporal directorio;
        for (const Tamano& t : tamanos) {
            carpetas[t.cantidad] = directorio.ruta() / t.etiqueta;
            bases::preparar_carpeta(carpetas[t.cantidad], bases::en_cache(t.cantidad));
        }
        carpetas[un_millon_con_detalles] = directorio.ruta() / "1M_detalles";
        bases::preparar_carpeta(carpetas[un_millon_con_detalles],
                                detalles_bench::con_detalles(bases::en_cache(un_millon)));

        registrar();
        Recolector recolector;
        benchmark::RunSpecifiedBenchmarks(&recolector);
        escritorio.reset();
        std::filesystem::current_path(directorio.ruta());

        const memoria::Cifras cifras = memoria::medir_aparte(bases::en_cache(un_millon));
        imprimir_resumen(recolector.milisegundos, cifras);
        benchmark::Shutdown();
    } catch (const std::exception& error) {
        std::cerr << "bench_lista: " << error.what() << std::endl;
        return 1;
    }
    return 0;
}
