#include "escritorio_prueba.h"
#include "pdf_leido.h"
#include "visor_falso.h"

#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QLineEdit>
#include <QPushButton>

using namespace std::chrono_literals;

namespace {

class Impresion : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        store::sqlite::crear_base_datos("midata.db", {});
        for (const char* nombre : {"Ana Núñez", "Beto", "Carla"})
            store::sqlite::Conexion("midata.db")
                .escribir(store::sql::insertar,
                          {std::string("2026-11-30"), std::string(nombre), std::string("Licuadora"),
                           std::string("Oster"), std::string("No enciende"), std::string(""),
                           std::string("REVISADO"), std::string("99.5")});
        iniciar();
    }

    VisorFalso visor{directorio.ruta() / "bin"};
};

} // namespace

TEST_F(Impresion, WithoutASelectionWarnsAndWritesNothing)
{
    boton_editar->click();
    EXPECT_EQ(guion.mostrados(),
              (std::vector<dialogos::Mostrado>{
                  {dialogos::Tipo::advertencia, "Advertencia", "No se ha seleccionado ningún elemento."}}));
    EXPECT_FALSE(std::filesystem::exists("orden_1.pdf"));
}

TEST_F(Impresion, PrintsTheStoredFirstSelectedOrderAndChangesNothing)
{
    elegir_fila(2);
    elegir_fila(1);
    nombre_entry->setText(QStringLiteral("Edición sin guardar"));
    testing::internal::CaptureStdout();
    boton_editar->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PDF generado: orden_2.pdf\n");

    EXPECT_EQ(visor.esperar(10s), directorio.ruta().string() + "\n1\norden_2.pdf\n");
    const PdfLeido pdf("orden_2.pdf");
    const std::string texto = pdf.texto(0);
    EXPECT_NE(texto.find("Beto"), std::string::npos);
    EXPECT_NE(texto.find("$99.50"), std::string::npos);
    EXPECT_EQ(texto.find("Edición sin guardar"), std::string::npos);
    EXPECT_EQ(texto.find("REVISADO"), std::string::npos) << "the status is not printed";

    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Edición sin guardar"));
    EXPECT_EQ(escritorio->fila_elegida(), 1);
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(Impresion, AnOrderDeletedMeanwhilePrintsNothing)
{
    elegir_fila(0);
    store::sqlite::Conexion("midata.db").escribir(store::sql::eliminar, {std::int64_t{1}});
    testing::internal::CaptureStdout();
    boton_editar->click();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists("orden_1.pdf"));
    EXPECT_TRUE(guion.mostrados().empty());
}

TEST_F(Impresion, AMissingLogoEndsThePrintingAndTheWindowGoesOn)
{
    elegir_fila(0);
    std::filesystem::remove("imagenes/logo.jpg");
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    boton_editar->click();
    const std::string error = testing::internal::GetCapturedStderr();
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_FALSE(std::filesystem::exists("orden_1.pdf"));
    EXPECT_NE(error.find("Imprimir"), std::string::npos) << error;
    EXPECT_FALSE(visor.esperar(300ms));
    EXPECT_EQ(escritorio->fila_elegida(), 0);
}
