#include "escritorio_prueba.h"

#include "comun/recursos.h"

#include <QFrame>
#include <QImage>
#include <QLabel>
#include <QPixmap>
#include <QTest>

#include <fstream>

#include <SQLiteCpp/Database.h>

namespace {

const dialogos::Mostrado bienvenida{dialogos::Tipo::advertencia, "Bienvenido!",
                                    "Se creará la base de datos..."};

} // namespace

using Arranque = EscritorioPrueba;

TEST_F(Arranque, FirstStartWelcomesOnceAndCreatesTheTable)
{
    iniciar();
    EXPECT_EQ(guion.mostrados(), std::vector{bienvenida});
    SQLite::Database base("midata.db");
    EXPECT_TRUE(base.tableExists("registros"));

    cerrar();
    guion.olvidar();
    iniciar();
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(Arranque, BuildsTheNamedWindowAndFrames)
{
    iniciar();
    EXPECT_EQ(ventana->windowTitle(), QStringLiteral("Aplicación BRUVELA"));
    EXPECT_EQ(ventana->size(), QSize(1000, 600));
    for (const char* nombre :
         {"label_bg", "frame_principal", "frame_botones", "frame_campos_izquierda", "frame_campos_derecha",
          "tree_frames1", "tree_frames2", "tree_frames3", "logo_label", "header_text"})
        EXPECT_NE(ventana->findChild<QWidget*>(QString::fromLatin1(nombre)), nullptr) << nombre;

    auto* header = widget<QLabel>("header_text");
    EXPECT_EQ(header->text(), QStringLiteral("Bruvela para MacOS "));
    EXPECT_TRUE(header->font().bold());
    EXPECT_EQ(header->font().pixelSize(), 16);
    EXPECT_EQ(widget<QLabel>("logo_label")->pixmap().size(), QSize(40, 40));

    // The frame keeps its contents' size, 20 px below the top edge, centred across the window.
    auto* principal = widget<QFrame>("frame_principal");
    EXPECT_EQ(principal->y(), 20);
    EXPECT_NEAR(principal->x() + principal->width() / 2, ventana->width() / 2, 1);
    EXPECT_EQ(principal->palette().color(QPalette::Window), QColor("#d3d3d3"));
}

// Each frame of the form's row and the bottom row has 10 px of padding around it and each widget in
// it 5 px of its own: 15 px from a frame's edge to its nearest widget, 30 px between the widgets of
// two frames side by side.
TEST_F(Arranque, FramesAndTheirWidgetsAddBothPaddings)
{
    iniciar();
    auto* principal = widget<QFrame>("frame_principal");
    const auto contenido = [&](const char* nombre) {
        QRect union_hijos;
        for (auto* hijo : widget<QFrame>(nombre)->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            union_hijos |= QRect(hijo->mapTo(principal, QPoint(0, 0)), hijo->size());
        return union_hijos;
    };
    for (const char* nombre : {"frame_campos_izquierda", "frame_campos_derecha", "frame_botones",
                               "tree_frames1", "tree_frames2", "tree_frames3"}) {
        auto* frame = widget<QFrame>(nombre);
        const QRect dentro = contenido(nombre);
        const QRect marco(frame->mapTo(principal, QPoint(0, 0)), frame->size());
        EXPECT_EQ(dentro.left() - marco.left(), 15) << nombre;
        EXPECT_EQ(dentro.top() - marco.top(), 15) << nombre;
    }
    EXPECT_EQ(contenido("frame_campos_izquierda").left(), 15) << "the first label, from frame_principal";
    EXPECT_EQ(contenido("frame_botones").top(), 15) << "Nuevo, from frame_principal's top";
    EXPECT_GE(contenido("frame_campos_derecha").left() - contenido("frame_campos_izquierda").right() - 1, 30);
    EXPECT_GE(contenido("frame_botones").left() - contenido("frame_campos_derecha").right() - 1, 30);
    EXPECT_GE(contenido("tree_frames2").left() - contenido("tree_frames1").right() - 1, 30);
    EXPECT_GE(contenido("tree_frames3").left() - contenido("tree_frames2").right() - 1, 30);
    // The frame keeps the size its contents need, inside the default window.
    EXPECT_EQ(principal->size(), principal->sizeHint());
    EXPECT_GE(principal->x(), 0);
    EXPECT_LE(principal->geometry().right(), 1000 - 1);
    EXPECT_LE(principal->geometry().bottom(), 600 - 20);
}

TEST_F(Arranque, BackgroundFollowsEveryResizeAtTheExactSize)
{
    iniciar();
    auto* fondo = widget<QLabel>("label_bg");
    for (const QSize tamano : {QSize(1000, 600), QSize(640, 480), QSize(1500, 1100), QSize(333, 777)}) {
        ventana->resize(tamano);
        ASSERT_TRUE(QTest::qWaitFor([&] { return fondo->pixmap().size() == tamano; }, 2000))
            << tamano.width() << "x" << tamano.height();
        EXPECT_EQ(fondo->geometry(), QRect(QPoint(0, 0), tamano));
    }
}

TEST_F(Arranque, MissingBackgroundLeavesTheWindowWorkingAndIsTriedAgain)
{
    std::filesystem::rename("imagenes/ruta_de_tu_imagen.jpg", "fondo_aparte.jpg");
    iniciar();
    auto* fondo = widget<QLabel>("label_bg");
    EXPECT_TRUE(fondo->pixmap().isNull());
    EXPECT_TRUE(ventana->isVisible());

    std::filesystem::rename("fondo_aparte.jpg", "imagenes/ruta_de_tu_imagen.jpg");
    ventana->resize(800, 500);
    ASSERT_TRUE(QTest::qWaitFor([&] { return fondo->pixmap().size() == QSize(800, 500); }, 2000));

    // Once shown, a picture that disappears leaves the last one in place.
    std::filesystem::remove("imagenes/ruta_de_tu_imagen.jpg");
    ventana->resize(900, 550);
    QTest::qWait(50);
    EXPECT_EQ(fondo->pixmap().size(), QSize(800, 500));
}

TEST_F(Arranque, MissingOrBrokenLogoEndsStartUp)
{
    std::filesystem::remove("imagenes/logo.jpg");
    EXPECT_ANY_THROW(iniciar());
    cerrar();

    {
        std::ofstream roto("imagenes/logo.jpg", std::ios::binary);
        roto << "\xff\xd8\xff\xe0 esto no es una imagen";
    }
    EXPECT_ANY_THROW(iniciar());
    EXPECT_FALSE(std::filesystem::exists("midata.db"));
}

TEST(Recursos, BuildTreeResolvesAgainstTheWorkingDirectoryAndInstalledAgainstItsFolder)
{
    DirectorioTemporal directorio;
    const auto raiz = directorio.ruta();
    std::filesystem::create_directories(raiz / "build" / "bin");
    std::filesystem::create_directories(raiz / "prefijo" / "bin");
    std::filesystem::create_directories(raiz / "prefijo" / "share" / "bruvela" / "imagenes");
    std::filesystem::create_directories(raiz / "otro");

    recursos::establecer_carpeta_programa(raiz / "build" / "bin");
    std::filesystem::current_path(raiz / "otro");
    EXPECT_EQ(recursos::ruta_recurso("imagenes/logo.jpg"), raiz / "otro" / "imagenes" / "logo.jpg");

    recursos::establecer_carpeta_programa(raiz / "prefijo" / "bin");
    EXPECT_EQ(recursos::ruta_recurso("imagenes/logo.jpg"),
              raiz / "prefijo" / "share" / "bruvela" / "imagenes" / "logo.jpg");
    std::filesystem::current_path(raiz);
    EXPECT_EQ(recursos::ruta_recurso("imagenes/logo.jpg"),
              raiz / "prefijo" / "share" / "bruvela" / "imagenes" / "logo.jpg");

    recursos::establecer_carpeta_programa(QCoreApplication::applicationDirPath().toStdString());
}
