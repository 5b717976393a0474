#include "desk/escritorio.h"

#include <QApplication>
#include <QWidget>

#include <exception>
#include <iostream>
#include <memory>

int main(int argc, char* argv[])
{
    QApplication aplicacion(argc, argv);
    std::unique_ptr<Escritorio> escritorio;
    try {
        preparar_aplicacion();
        escritorio = std::make_unique<Escritorio>();
    } catch (const std::exception& error) {
        std::cerr << "bruvela: no se pudo iniciar: " << error.what() << std::endl;
        return 1;
    }
    escritorio->ventana()->show();
    return QApplication::exec();
}
