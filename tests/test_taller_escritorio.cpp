#include "escritorio_prueba.h"
#include "partes.h"
#include "pdf_leido.h"
#include "visor_falso.h"

#include "desk/taller.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <fstream>
#include <iterator>

using namespace std::chrono_literals;

namespace {

std::string leer_archivo(const char* nombre)
{
    std::ifstream entrada(nombre, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

class Taller : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        guardar_orden("Ana");
    }

    QString mensaje() const { return widget_de<QLabel>(*escritorio, "mensaje_label")->text(); }
    DialogoTaller* dialogo() const { return ventana->findChild<DialogoTaller*>(); }

    std::string imprimir_primera()
    {
        elegir_fila(0);
        testing::internal::CaptureStdout();
        boton_editar->click();
        testing::internal::GetCapturedStdout();
        return PdfLeido("orden_1.pdf").texto_entre(0, 10, 20);
    }

    VisorFalso visor{directorio.ruta() / "bin"};
};

} // namespace

// The button sits in the frame's corner, outside its layout: at the default size it covers nothing.
TEST_F(Taller, TheButtonCoversNoOtherWidget)
{
    iniciar();
    auto* boton = widget<QToolButton>("boton_taller");
    ASSERT_TRUE(boton);
    ASSERT_EQ(ventana->size(), QSize(1000, 600));
    EXPECT_TRUE(boton->isVisible());
    const QRect lugar(boton->mapTo(ventana, QPoint(0, 0)), boton->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), ventana->size()).contains(lugar));
    for (QWidget* otro : ventana->findChildren<QWidget*>()) {
        if (otro == boton || otro->isAncestorOf(boton) || boton->isAncestorOf(otro) || !otro->isVisible() ||
            otro->objectName() == QStringLiteral("label_bg"))
            continue;
        const QRect suyo(otro->mapTo(ventana, QPoint(0, 0)), otro->size());
        EXPECT_FALSE(lugar.intersects(suyo))
            << otro->objectName().toStdString() << " " << otro->metaObject()->className();
    }
}

TEST_F(Taller, TheDialogShowsTheFileSavesItAndTheNextPrintCarriesIt)
{
    {
        std::ofstream ini("taller.ini");
        ini << "[taller]\nnombre=Taller Viejo\nlinea1=Calle 1\n[condiciones]\n1=Una.\n2=Dos.\n";
    }
    iniciar();
    EXPECT_EQ(mensaje(), QString());
    widget<QToolButton>("boton_taller")->click();
    DialogoTaller* abierto = dialogo();
    ASSERT_TRUE(abierto);
    EXPECT_EQ(abierto->windowTitle(), QStringLiteral("Datos del taller"));
    EXPECT_TRUE(abierto->isVisible());
    auto* nombre = abierto->findChild<QLineEdit*>(QStringLiteral("nombre_taller"));
    auto* linea2 = abierto->findChild<QLineEdit*>(QStringLiteral("linea2_taller"));
    auto* condiciones = abierto->findChild<QPlainTextEdit*>(QStringLiteral("condiciones_taller"));
    EXPECT_EQ(nombre->text(), QStringLiteral("Taller Viejo"));
    EXPECT_EQ(abierto->findChild<QLineEdit*>(QStringLiteral("linea1_taller"))->text(),
              QStringLiteral("Calle 1"));
    EXPECT_EQ(condiciones->toPlainText(), QStringLiteral("Una.\nDos."));

    nombre->clear();
    escribir(nombre, QStringLiteral("Taller Ωmega"));
    escribir(linea2, QStringLiteral("Tel. 555-1234"));
    condiciones->setPlainText(QStringLiteral("Garantía de 90 días.\n\nSin garantía en golpes."));
    // The sample follows the typing.
    EXPECT_EQ(abierto->findChild<QLabel*>(QStringLiteral("muestra_nombre"))->text(),
              QStringLiteral("Taller Ωmega"));
    EXPECT_EQ(abierto->findChild<QLabel*>(QStringLiteral("muestra_linea2"))->text(),
              QStringLiteral("Tel. 555-1234"));
    EXPECT_FALSE(abierto->findChild<QLabel*>(QStringLiteral("muestra_linea3"))->isVisibleTo(abierto));

    abierto->findChild<QPushButton*>(QStringLiteral("boton_guardar_taller"))->click();
    EXPECT_FALSE(abierto->isVisible());
    EXPECT_EQ(mensaje(), QStringLiteral("Se guardaron los datos del taller en taller.ini."));
    const LecturaTaller lectura = leer_datos_taller("taller.ini");
    EXPECT_EQ(lectura.datos, (DatosTaller{"Taller Ωmega",
                                          {"Calle 1", "Tel. 555-1234", ""},
                                          {"Garantía de 90 días.", "Sin garantía en golpes."}}));

    EXPECT_EQ(imprimir_primera(), "Taller Ωmega");
    EXPECT_EQ(PdfLeido("orden_1.pdf").texto_entre(0, 25, 30), "Tel. 555-1234");
}

TEST_F(Taller, ADamagedFileIsSaidAtStartAndAtPrintingAndTheSampleDetailsPrint)
{
    {
        std::ofstream ini("taller.ini", std::ios::binary);
        ini << "\x01\x02 esto no es un INI\n[taller\n";
    }
    iniciar();
    const QString dicho = QStringLiteral(
        "No se usaron los datos del taller: el archivo taller.ini está dañado; se usan los de ejemplo.");
    EXPECT_EQ(mensaje(), dicho);
    EXPECT_EQ(widget_de<QLabel>(*escritorio, "mensaje_label")->property("aviso").toString(),
              QStringLiteral("error"));

    EXPECT_EQ(imprimir_primera(), "Nombre de la Empresa");
    EXPECT_EQ(mensaje(), QStringLiteral("PDF generado: orden_1.pdf. ") + dicho);
    EXPECT_TRUE(leer_archivo("taller.ini").starts_with("\x01\x02"))
        << "the file is left for the user to mend";
}

TEST_F(Taller, AFileThatCannotBeWrittenKeepsTheDialogOpenAndSaysWhy)
{
    iniciar();
    std::filesystem::create_directories(".taller.ini.tmp/ocupado");
    widget<QToolButton>("boton_taller")->click();
    DialogoTaller* abierto = dialogo();
    ASSERT_TRUE(abierto);
    escribir(abierto->findChild<QLineEdit*>(QStringLiteral("nombre_taller")), QStringLiteral("Taller Sur"));
    testing::internal::CaptureStderr();
    abierto->findChild<QPushButton*>(QStringLiteral("boton_guardar_taller"))->click();
    testing::internal::GetCapturedStderr();
    EXPECT_TRUE(abierto->isVisible());
    auto* aviso = abierto->findChild<QLabel*>(QStringLiteral("aviso_taller"));
    EXPECT_TRUE(aviso->isVisible());
    EXPECT_TRUE(
        aviso->text().startsWith(QStringLiteral("No se guardaron los datos: no se pudo escribir taller.ini")))
        << aviso->text().toStdString();
    EXPECT_EQ(abierto->findChild<QLineEdit*>(QStringLiteral("nombre_taller"))->text(),
              QStringLiteral("Taller Sur"));
    EXPECT_FALSE(std::filesystem::exists("taller.ini"));
    abierto->reject();
}
