#pragma once

#include "directorio_temporal.h"

#include "desk/dialogos.h"
#include "desk/escritorio.h"
#include "desk/modelo_registros.h"

#include <QItemSelectionModel>
#include <QTableView>
#include <QTest>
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

    // Adds a row to the list's selection, as a click (or a ctrl-click) does.
    static void elegir_fila(int fila)
    {
        escritorio::tree->selectionModel()->select(escritorio::modelo->index(fila, 0),
                                                   QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // Types text as key presses; QTest::keyClicks aborts on letters outside ASCII.
    static void escribir(QWidget* destino, const QString& texto)
    {
        for (const QChar letra : texto)
            QTest::sendKeyEvent(QTest::Click, destino, Qt::Key_unknown, QString(letra), Qt::NoModifier);
    }

    template <typename T> T* widget(const char* nombre) const
    {
        return escritorio::ventana->findChild<T*>(QString::fromLatin1(nombre));
    }

    DirectorioTemporal directorio;
    dialogos::Guion guion;
};
