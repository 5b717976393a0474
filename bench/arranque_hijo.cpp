// The programs that the start-up benchmark times, built from this one file so that they differ in
// nothing but what they show: bench_ventana_vacia, a bare Qt window of the program's first size;
// bench_ventana_texto (BRUVELA_TEXTO), the same window with one line of text, for reference;
// bench_ventana_conectada (BRUVELA_CONECTADA), the bare window that also connects to a server (AJUSTE) on a
// thread begun first thing and shows once connected, the least any start on a server costs; and
// bench_arranque_escritorio (BRUVELA_ESCRITORIO), the program's start-up as app/main.cpp runs it. Each shows
// its window and, once the window has been painted for the first time, prints "pico_kib N" (its peak resident
// memory so far), and the program "filas N" (the rows its list holds), on standard output and ends. Usage:
// PROGRAMA CARPETA [AJUSTE], where CARPETA is laid out as the program's working directory and AJUSTE names
// the store instead of the folder's midata.db, or the server to connect to (a connection setting).
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QTimer>
#include <QWidget>

#if BRUVELA_ESCRITORIO
#include "desk/ventana/escritorio.h"

#include <QAbstractItemModel>
#include <QTableView>
#endif

#if BRUVELA_CONECTADA
#include <libpq-fe.h>

#include <future>
#endif

#include <cstdio>
#include <exception>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <string>

namespace {

// VmHWM rather than the parent's getrusage: posix_spawn runs the child in the parent's memory until
// exec, and Linux carries that peak over into the child's ru_maxrss.
double leer_pico_kib()
{
    std::ifstream estado("/proc/self/status");
    std::string linea;
    while (std::getline(estado, linea))
        if (linea.rfind("VmHWM:", 0) == 0)
            return std::stod(linea.substr(6));
    return 0.0;
}

class VigilantePintado : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override
    {
        if (evento->type() == QEvent::Paint && !visto_) {
            visto_ = true;
            // The children are painted in the same pass, after the window itself: report once it ends.
            QTimer::singleShot(0, objeto, [objeto] {
#if BRUVELA_ESCRITORIO
                if (const auto* lista = objeto->findChild<QTableView*>("tree"))
                    std::printf("filas %d\n", lista->model()->rowCount());
#else
                (void)objeto;
#endif
                std::printf("pico_kib %.0f\n", leer_pico_kib());
                std::fflush(stdout);
                QCoreApplication::quit();
            });
        }
        return false;
    }

private:
    bool visto_ = false;
};

} // namespace

int main(int argc, char* argv[])
{
    if (argc != 2 && !((BRUVELA_ESCRITORIO || BRUVELA_CONECTADA) && argc == 3))
        return 2;
#if BRUVELA_CONECTADA
    // libpq is linked, so it loaded before main; the connection overlaps all the window does.
    auto conectada = std::async(std::launch::async, [ajuste = std::string(argv[2])] {
        PGconn* conexion = PQconnectdb(ajuste.c_str());
        const bool lista = PQstatus(conexion) == CONNECTION_OK;
        if (!lista)
            std::cerr << PQerrorMessage(conexion);
        PQfinish(conexion);
        return lista;
    });
#endif
    // Both work in the same folder, for the same file system costs.
    std::filesystem::current_path(argv[1]);
    QApplication aplicacion(argc, argv);
#if BRUVELA_ESCRITORIO
    std::unique_ptr<Escritorio> escritorio;
    try {
        preparar_aplicacion();
        escritorio = argc == 3 ? std::make_unique<Escritorio>(argv[2]) : std::make_unique<Escritorio>();
    } catch (const std::exception& error) {
        std::cerr << argv[0] << ": " << error.what() << std::endl;
        return 1;
    }
    QWidget* ventana = escritorio->ventana();
#else
    const auto propia = std::make_unique<QWidget>();
    propia->resize(1000, 600);
#if BRUVELA_TEXTO
    // The first text loads, shapes and draws a font, which a bare window never does.
    (new QLabel(QStringLiteral("Nombre del Cliente:"), propia.get()))->move(20, 20);
#endif
    QWidget* ventana = propia.get();
#if BRUVELA_CONECTADA
    if (!conectada.get())
        return 1;
#endif
#endif
    ventana->installEventFilter(new VigilantePintado(ventana));
    ventana->show();
    return QApplication::exec();
}
