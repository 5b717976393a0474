#pragma once

#include "directorio_temporal.h"

#include "desk/dialogos.h"
#include "desk/escritorio.h"

#include <QWidget>
#include <gtest/gtest.h>

// Each widget test starts the real window in its own empty working directory, with the pictures
// beside it and every box answered by the script.
class EscritorioPrueba : public testing::Test {
protected:
    void SetUp() override { copiar_imagenes(); }
    void TearDown() override { escritorio::cerrar_escritorio(); }

    void iniciar()
    {
        escritorio::iniciar_escritorio();
        escritorio::ventana->show();
    }

    template <typename T>
    T* widget(const char* nombre) const
    {
        return escritorio::ventana->findChild<T*>(QString::fromLatin1(nombre));
    }

    DirectorioTemporal directorio;
    dialogos::Guion guion;
};
