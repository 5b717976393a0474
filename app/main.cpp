#include "desk/escritorio.h"

#include <QApplication>
#include <QWidget>

#include <exception>
#include <iostream>

int main(int argc, char* argv[])
{
    QApplication aplicacion(argc, argv);
    try {
        escritorio::iniciar_escritorio();
    } catch (const std::exception& error) {
        std::cerr << "bruvela: no se pudo iniciar: " << error.what() << std::endl;
        return 1;
    }
    escritorio::ventana->show();
    return QApplication::exec();
}
