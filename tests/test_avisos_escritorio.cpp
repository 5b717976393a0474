#include "escritorio_prueba.h"

#include "desk/dialogos/taller.h"
#include "desk/orden/formulario.h"

#include "contacto/paises.h"
#include "contacto/plantillas.h"

#include <QLabel>
#include <QLocale>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QToolButton>

#include <fstream>
#include <iterator>

namespace {

std::string leer_archivo(const char* nombre)
{
    std::ifstream entrada(nombre, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

QString texto_de(const char* estado)
{
    return QString::fromStdString(contacto::plantilla_predeterminada(estado));
}

// The ⚙ dialog opened on its "Avisos" page, its widgets at hand.
class AvisosTaller : public EscritorioPrueba {
protected:
    void abrir()
    {
        if (!escritorio)
            iniciar();
        // A dialog closed before goes first, as the event loop would have let it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        widget<QToolButton>("boton_taller")->click();
        dialogo = ventana->findChild<DialogoTaller*>();
        ASSERT_TRUE(dialogo);
        auto* paginas = hijo<QTabWidget>("paginas_taller");
        ASSERT_TRUE(paginas);
        paginas->setCurrentWidget(hijo<QWidget>("pagina_avisos"));
        pais = hijo<QComboBox>("pais_avisos");
        telefono = hijo<QLineEdit>("telefono_avisos");
        garantia = hijo<QLineEdit>("garantia_avisos");
        estado = hijo<QComboBox>("estado_avisos");
        texto = hijo<QPlainTextEdit>("texto_avisos");
        muestra = hijo<QLabel>("muestra_avisos");
        ASSERT_TRUE(pais && telefono && garantia && estado && texto && muestra);
    }

    void guardar() { hijo<QPushButton>("boton_guardar_taller")->click(); }

    template <typename T> T* hijo(const char* nombre) const
    {
        return dialogo->findChild<T*>(QString::fromLatin1(nombre));
    }

    DialogoTaller* dialogo = nullptr;
    QComboBox* pais = nullptr;
    QLineEdit* telefono = nullptr;
    QLineEdit* garantia = nullptr;
    QComboBox* estado = nullptr;
    QPlainTextEdit* texto = nullptr;
    QLabel* muestra = nullptr;
};

} // namespace

TEST_F(AvisosTaller, EditingAMessageShowsItFilledForASampleOrder)
{
    {
        std::ofstream ini("taller.ini");
        ini << "[taller]\nnombre=Taller Sur\n";
    }
    abrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(estado->count(), estado_opciones.size());
    estado->setCurrentText(QStringLiteral("REPARADO"));
    EXPECT_EQ(texto->toPlainText(), texto_de("REPARADO"));
    EXPECT_EQ(muestra->text(),
              QString::fromStdString(contacto::llenar_plantilla(
                  contacto::plantilla_predeterminada("REPARADO"),
                  {"Ana Pérez", "123", "Celular", "Samsung", "$15000.00", "Taller Sur", ""})));

    texto->clear();
    escribir(texto, QStringLiteral("¡Listo, {cliente}! Orden #{orden}. Llamá al {telefono_taller}. {otro}"));
    escribir(telefono, QStringLiteral("11 4444-5555"));
    EXPECT_EQ(muestra->text(),
              QStringLiteral("¡Listo, Ana Pérez! Orden #123. Llamá al 11 4444-5555. {otro}"));

    // The workshop's name follows the other page.
    auto* nombre = hijo<QLineEdit>("nombre_taller");
    nombre->clear();
    escribir(nombre, QStringLiteral("Taller Norte"));
    texto->setPlainText(QStringLiteral("En {taller}."));
    EXPECT_EQ(muestra->text(), QStringLiteral("En Taller Norte."));

    // Another status shows its own text; coming back finds the edit kept.
    estado->setCurrentText(QStringLiteral("ENTREGADO"));
    EXPECT_EQ(texto->toPlainText(), texto_de("ENTREGADO"));
    estado->setCurrentText(QStringLiteral("REPARADO"));
    EXPECT_EQ(texto->toPlainText(), QStringLiteral("En {taller}."));

    // An emptied text sends the default; the button puts it back.
    texto->clear();
    EXPECT_TRUE(muestra->text().startsWith(QStringLiteral("Hola Ana Pérez, la reparación")))
        << muestra->text().toStdString();
    texto->setPlainText(QStringLiteral("Otro."));
    hijo<QPushButton>("restablecer_avisos")->click();
    EXPECT_EQ(texto->toPlainText(), texto_de("REPARADO"));
    dialogo->reject();
}

TEST_F(AvisosTaller, SavedSettingsAreInTallerIniAndTheDialogShowsThemAgain)
{
    {
        std::ofstream ini("taller.ini");
        ini << "[taller]\nnombre=Taller Sur\n[mensajes]\nEN ESPERA=Falta el repuesto.\n";
    }
    abrir();
    ASSERT_FALSE(HasFatalFailure());
    pais->setCurrentIndex(pais->findData(QStringLiteral("MX")));
    escribir(telefono, QStringLiteral("55 1234 5678"));
    escribir(garantia, QStringLiteral("90x"));
    EXPECT_EQ(garantia->text(), QStringLiteral("90"));
    estado->setCurrentText(QStringLiteral("SIN REPARACION"));
    texto->setPlainText(QStringLiteral("Hola {cliente}:\nno tiene arreglo; pasá a buscarlo."));
    const contacto::AjustesAviso vistos = dialogo->avisos();
    guardar();
    EXPECT_FALSE(dialogo->isVisible());

    const LecturaTaller lectura = leer_datos_taller("taller.ini");
    EXPECT_EQ(lectura.avisos, vistos);
    EXPECT_EQ(lectura.avisos.pais, "MX");
    EXPECT_EQ(lectura.avisos.telefono_taller, "55 1234 5678");
    EXPECT_EQ(lectura.avisos.dias_garantia, 90);
    EXPECT_EQ(
        lectura.avisos.plantillas,
        (contacto::Plantillas{{"EN ESPERA", "Falta el repuesto."},
                              {"SIN REPARACION", "Hola {cliente}:\nno tiene arreglo; pasá a buscarlo."}}));
    EXPECT_EQ(leer_archivo("taller.ini"),
              "[taller]\nnombre=Taller Sur\n[mensajes]\nEN ESPERA=Falta el repuesto.\n"
              "SIN REPARACION=\"Hola {cliente}:\\nno tiene arreglo; pasá a buscarlo.\"\n\n"
              "[avisos]\npais=MX\ntelefono=55 1234 5678\ngarantia=90\n");

    abrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(pais->currentData().toString(), QStringLiteral("MX"));
    EXPECT_EQ(pais->currentText(), QStringLiteral("México"));
    EXPECT_EQ(telefono->text(), QStringLiteral("55 1234 5678"));
    EXPECT_EQ(garantia->text(), QStringLiteral("90"));
    estado->setCurrentText(QStringLiteral("SIN REPARACION"));
    EXPECT_EQ(texto->toPlainText(), QStringLiteral("Hola {cliente}:\nno tiene arreglo; pasá a buscarlo."));
    EXPECT_EQ(dialogo->avisos(), vistos);

    // Emptied, the warranty is none again.
    garantia->clear();
    guardar();
    EXPECT_EQ(leer_datos_taller("taller.ini").avisos.dias_garantia, std::nullopt);
}

TEST_F(AvisosTaller, AnOldFileShowsTheDefaultsAndSavingTheNameAddsNone)
{
    const std::string viejo = "[taller]\nnombre=Taller Viejo\nlinea1=Calle 1\n[condiciones]\n1=Una.\n";
    {
        std::ofstream ini("taller.ini", std::ios::binary);
        ini << viejo;
    }
    abrir();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(pais->currentData().toString().toStdString(),
              contacto::pais_de_locale(QLocale::system().name().toStdString()));
    EXPECT_EQ(telefono->text(), QString());
    EXPECT_EQ(garantia->text(), QString());
    for (const QString& opcion : estado_opciones) {
        estado->setCurrentText(opcion);
        EXPECT_EQ(texto->toPlainText(), texto_de(opcion.toUtf8().constData()));
        // Every status the form offers has a message of its own, not the one for any status.
        EXPECT_NE(texto->toPlainText(), texto_de("")) << opcion.toStdString();
    }

    auto* nombre = hijo<QLineEdit>("nombre_taller");
    nombre->clear();
    escribir(nombre, QStringLiteral("Taller Nuevo"));
    guardar();
    EXPECT_EQ(leer_archivo("taller.ini"),
              "[taller]\nnombre=Taller Nuevo\nlinea1=Calle 1\n[condiciones]\n1=Una.\n");
}

// Keyboard first: the pages answer Alt and their letter.
TEST_F(AvisosTaller, AltAAndAltIChangePages)
{
    abrir();
    ASSERT_FALSE(HasFatalFailure());
    auto* paginas = hijo<QTabWidget>("paginas_taller");
    paginas->setCurrentIndex(0);
    dialogo->activateWindow();
    QApplication::setActiveWindow(dialogo);
    QTest::keyClick(dialogo, Qt::Key_A, Qt::AltModifier);
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("pagina_avisos"));
    QTest::keyClick(dialogo, Qt::Key_I, Qt::AltModifier);
    EXPECT_EQ(paginas->currentWidget()->objectName(), QStringLiteral("pagina_impresion"));
    dialogo->reject();
}
