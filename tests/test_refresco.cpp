// A list brought up to date aside, on a thread of its own, while the clerk goes on working: what it
// read is shown only when nothing else has listed since and no box waits for an answer.
#include "directorio_temporal.h"

#include "desk/lista/modelo_registros.h"
#include "desk/lista/panel_lista.h"
#include "store/almacen.h"

#include <QDialog>
#include <QFrame>
#include <QGridLayout>
#include <QTableView>
#include <QTest>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {

store::Registro orden(const std::string& nombre)
{
    store::Registro registro;
    registro.nombre = nombre;
    registro.fecha = "2026-12-16";
    registro.estado = "POR REVISAR";
    registro.monto = std::string("100");
    return registro;
}

class Refresco : public testing::Test {
protected:
    void SetUp() override
    {
        almacen->crear_si_falta({});
        otro_puesto->insertar(orden("Ana"));
        otro_puesto->insertar(orden("Beto"));
        // Each part goes in its frame's grid, as the window lays them out.
        for (QFrame* marco : {&principal, &busquedas, &total})
            new QGridLayout(marco);
        lista = std::make_unique<PanelLista>(
            PanelLista::Marcos{&principal, &busquedas, &total}, *almacen,
            [](const char*, const QString&, const std::function<void()>& accion) { accion(); });
        modelo = static_cast<ModeloRegistros*>(principal.findChild<QTableView*>("tree")->model());
        lista->cargar();
    }

    QStringList nombres() const
    {
        QStringList nombres;
        for (int fila = 0; fila < modelo->rowCount(); ++fila)
            nombres << modelo->texto(fila, store::Nombre);
        return nombres;
    }

    // Shows what was read as the window does, counting how often.
    PanelLista::AlLeer contar()
    {
        return [this](const std::function<void()>& mostrar) {
            ++mostrados;
            mostrar();
        };
    }

    DirectorioTemporal directorio;
    std::unique_ptr<store::Almacen> almacen = store::abrir_almacen("midata.db");
    std::unique_ptr<store::Almacen> otro_puesto = store::abrir_almacen("midata.db");
    QFrame principal;
    QFrame busquedas;
    QFrame total;
    std::unique_ptr<PanelLista> lista;
    ModeloRegistros* modelo = nullptr;
    int mostrados = 0;
};

} // namespace

TEST_F(Refresco, WhatWasReadAsideShowsOnceRead)
{
    otro_puesto->insertar(orden("Carla"));
    lista->refrescar_aparte(contar());
    EXPECT_TRUE(QTest::qWaitFor([&] { return mostrados == 1; }, 5000));
    EXPECT_EQ(nombres(), (QStringList{"Ana", "Beto", "Carla"}));
}

// A reload by this desk (a search button, a save) lists what is newer than a listing begun before it.
TEST_F(Refresco, AReloadHereDropsAListingBeingReadAside)
{
    otro_puesto->insertar(orden("Carla"));
    lista->refrescar_aparte(contar());
    lista->cargar({store::Nombre, "%Beto%"});
    QTest::qWait(500);
    EXPECT_EQ(mostrados, 0);
    EXPECT_EQ(nombres(), QStringList{"Beto"});
}

// Asked again while reading, it reads once more: the second change may be after the first read.
TEST_F(Refresco, AskedAgainWhileReadingItReadsOnceMoreAfterShowing)
{
    otro_puesto->insertar(orden("Carla"));
    lista->refrescar_aparte(contar());
    otro_puesto->insertar(orden("Dora"));
    lista->refrescar_aparte(contar());
    lista->refrescar_aparte(contar());
    EXPECT_TRUE(QTest::qWaitFor([&] { return mostrados == 2; }, 5000));
    QTest::qWait(300);
    EXPECT_EQ(mostrados, 2) << "two requests while reading make one more read, not two";
    EXPECT_EQ(nombres(), (QStringList{"Ana", "Beto", "Carla", "Dora"}));
}

// The list must not change under a box waiting for an answer: its rows may be what the box is about.
TEST_F(Refresco, NothingIsShownUnderABoxWaitingForAnAnswer)
{
    otro_puesto->insertar(orden("Carla"));
    QDialog caja;
    caja.setModal(true);
    QStringList bajo_la_caja;
    int mostrados_bajo_la_caja = -1;
    QTimer::singleShot(0, &caja, [&] {
        lista->refrescar_aparte(contar());
        QTimer::singleShot(600, &caja, [&] {
            bajo_la_caja = nombres();
            mostrados_bajo_la_caja = mostrados;
            caja.accept();
        });
    });
    caja.exec();
    EXPECT_EQ(mostrados_bajo_la_caja, 0);
    EXPECT_EQ(bajo_la_caja, (QStringList{"Ana", "Beto"}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return mostrados == 1; }, 5000));
    EXPECT_EQ(nombres(), (QStringList{"Ana", "Beto", "Carla"}));
}
