#include "opciones.h"

#include "desk/apoyo/dialogos.h"
#include "desk/dialogos/acceso_servidor.h"
#include "desk/dialogos/base_recordada.h"
#include "desk/ventana/carpeta_documentos.h"
#include "desk/ventana/escritorio.h"

#include "store/servidor.h"

#include <QApplication>
#include <QDate>
#include <QDir>
#include <QWidget>

#include <csignal>
#include <exception>
#include <iostream>
#include <memory>

int main(int argc, char* argv[])
{
#ifdef SIGPIPE
    // Output to a pipe whose reader has gone must fail that write, not end the program and the typing.
    std::signal(SIGPIPE, SIG_IGN);
#endif
    // Before any thread runs. Without the server's module there is no server to use it on.
    try {
        store::tomar_contrasena_del_entorno();
    } catch (const std::exception&) {
    }
    QApplication aplicacion(argc, argv);
    std::unique_ptr<Escritorio> escritorio;
    Opciones opciones;
    try {
        opciones = leer_opciones(QApplication::arguments());
    } catch (const OpcionInvalida& error) {
        std::cerr << "bruvela: " << error.what() << std::endl;
        return 2;
    }
    if (opciones.ayuda) {
        std::cout << texto_ayuda() << std::flush;
        return 0;
    }
    // The menu entry starts the program so; from a terminal it works in the current directory.
    const bool desde_menu = opciones.documentos;
    try {
        if (desde_menu)
            if (const int estado = entrar_en_carpeta_documentos(); estado != 0)
                return estado;
        if (opciones.copiar_a)
            return copiar_desde_linea(opciones, std::cout, std::cerr);
        preparar_aplicacion();
        const std::string base = elegir_base(opciones.base, QDir::currentPath());
        const bool esperar_servidor = preparar_acceso(base);
        escritorio = std::make_unique<Escritorio>(base, QDate::currentDate(), esperar_servidor);
    } catch (const std::exception& error) {
        std::cerr << "bruvela: no se pudo iniciar: " << error.what() << std::endl;
        // From the menu there is no terminal to read that line in.
        if (desde_menu)
            dialogos::advertencia(
                titulo_arranque_fallido,
                QStringLiteral("No se pudo iniciar: %1").arg(QString::fromLocal8Bit(error.what())));
        return 1;
    }
    escritorio->ventana()->show();
    return QApplication::exec();
}
