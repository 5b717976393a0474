#include "memoria.h"
#include "partes.h"

#include "bases.h"
#include "directorio_temporal.h"
#include "generador.h"
#include "procesos.h"

#include "desk/apoyo/dialogos.h"
#include "desk/lista/modelo_registros.h"
#include "desk/ventana/escritorio.h"
#include "store/columnas.h"
#include "store/sqlite/esquema.h"

#include <QLineEdit>
#include <QTableView>
#include <QWidget>

#include <fstream>
#include <iostream>
#include <memory>
#include <sstream>
#include <stdexcept>

namespace memoria {

namespace {

// A "Vm...:   1234 kB" line of /proc/self/status, in KiB. VmHWM rather than getrusage's ru_maxrss:
// posix_spawn runs the child in the parent's memory until exec, and Linux carries that peak over
// into the child's ru_maxrss.
double leer_estado(const std::string& clave)
{
    std::ifstream estado("/proc/self/status");
    std::string linea;
    while (std::getline(estado, linea)) {
        if (linea.rfind(clave + ":", 0) == 0)
            return std::stod(linea.substr(clave.size() + 1));
    }
    return 0.0;
}

void imprimir(const char* nombre, double valor)
{
    std::cout << nombre << ' ' << std::fixed << valor << '\n';
}

std::unique_ptr<Escritorio> iniciar_y_mostrar()
{
    auto escritorio = std::make_unique<Escritorio>();
    escritorio->terminar_carga();
    escritorio->ventana()->show();
    bases::asentar_ventana(*escritorio);
    return escritorio;
}

} // namespace

int medir(const std::filesystem::path& base)
{
    const dialogos::Guion guion; // no box may wait for an answer nobody gives
    const DirectorioTemporal directorio;
    copiar_imagenes();

    generador::generar_base_datos(store::base_predeterminada, 0, bases::semilla);
    auto escritorio = iniciar_y_mostrar();
    imprimir("pico_vacia_kib", leer_estado("VmHWM"));
    imprimir("anonima_vacia_kib", leer_estado("RssAnon"));
    imprimir("archivos_vacia_kib", leer_estado("RssFile"));
    escritorio.reset();

    std::filesystem::copy_file(base, store::base_predeterminada,
                               std::filesystem::copy_options::overwrite_existing);
    escritorio = std::make_unique<Escritorio>();
    escritorio->terminar_carga();
    imprimir("pico_listada_kib", leer_estado("VmHWM"));
    escritorio->ventana()->show();
    bases::asentar_ventana(*escritorio);
    imprimir("pico_mostrada_kib", leer_estado("VmHWM"));
    escritorio->cargar_registros();
    bases::asentar_ventana(*escritorio);
    imprimir("pico_recargada_kib", leer_estado("VmHWM"));
    for (const int columna : {store::Nombre, store::Marca, store::Monto}) {
        widget_de<QTableView>(*escritorio, "tree")->sortByColumn(columna, Qt::AscendingOrder);
        bases::asentar_ventana(*escritorio);
    }
    imprimir("pico_ordenada_kib", leer_estado("VmHWM"));
    // Sorted still, as a clerk would have it: typing, deleting back to one letter, a second word.
    for (const char* texto : {"a", "an", "ana", "a", "ana 2", "3", "352", ""}) {
        widget_de<QLineEdit>(*escritorio, "busqueda_entry")->setText(QString::fromUtf8(texto));
        bases::asentar_ventana(*escritorio);
    }
    imprimir("pico_busqueda_kib", leer_estado("VmHWM"));
    imprimir("rss_kib", leer_estado("VmRSS"));
    imprimir("anonima_kib", leer_estado("RssAnon"));
    imprimir("archivos_kib", leer_estado("RssFile"));
    imprimir("filas", modelo_de(*escritorio)->rowCount());
    escritorio.reset();

    imprimir("archivo_bytes", static_cast<double>(std::filesystem::file_size(base)));
    std::cout.flush();
    return 0;
}

Cifras medir_aparte(const std::filesystem::path& base)
{
    // A process of its own, so that its peak memory is the desk's alone.
    const std::string salida = procesos::lanzar({"/proc/self/exe", "--memoria", base.string()}).salida;
    Cifras cifras;
    std::istringstream lineas(salida);
    std::string nombre;
    double valor = 0.0;
    while (lineas >> nombre >> valor)
        cifras[nombre] = valor;
    return cifras;
}

} // namespace memoria
