#include "desk/ventana/escritorio.h"

#include <QApplication>
#include <gtest/gtest.h>

// Widget tests share one QApplication for the whole run, set up as the program sets up its own.
int main(int argc, char* argv[])
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication aplicacion(argc, argv);
    preparar_aplicacion();
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
