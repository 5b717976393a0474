#include "desk/carpeta_documentos.h"
#include "desk/escritorio.h"

#include <QApplication>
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
    QApplication aplicacion(argc, argv);
    std::unique_ptr<Escritorio> escritorio;
    try {
        // The menu entry starts the program so; from a terminal it works in the current directory.
        if (QApplication::arguments().contains(QStringLiteral("--documentos")))
            entrar_en_carpeta_documentos();
        preparar_aplicacion();
        escritorio = std::make_unique<Escritorio>();
    } catch (const std::exception& error) {
        std::cerr << "bruvela: no se pudo iniciar: " << error.what() << std::endl;
        return 1;
    }
    escritorio->ventana()->show();
    return QApplication::exec();
}
