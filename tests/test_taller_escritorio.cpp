/*
 * Drives the workshop details dialog through its own widgets and checks the outcome in three
 * places: taller.ini on disk, the window's message line and the text of the printed PDF. The order
 * of steps matters: a test writes taller.ini first and then calls iniciar(), because the window
 * reports a damaged or unreadable file once it is up. File names are relative, so the tests and
 * the program under test meet in the working directory. The single tests follow whole stories,
 * while the parameterised one repeats a single edit, a new name, over a table of file states.
 */
#include "escritorio_prueba.h"
#include "partes.h"
#include "pdf_leido.h"
#include "visor_falso.h"

#include "desk/dialogos/taller.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QToolButton>

#include <fstream>
#include <iterator>

using namespace std::chrono_literals;

namespace {

// Binary mode keeps a byte order mark and line ends as they are, so contents compare byte by byte.
// A file that cannot be opened gives an empty string rather than a failure.
std::string leer_archivo(const char* nombre)
{
    std::ifstream entrada(nombre, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

// Stores one order before the window exists, so row 0 is there to select and print. It leaves
// iniciar() to the tests, which may need to put a taller.ini in place first.
class Taller : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        // An override replaces the base set-up, so it has to be called by hand, and before
        // guardar_orden, which relies on the inherited fixture.
        EscritorioPrueba::SetUp();
        guardar_orden("Ana");
    }

    QString mensaje() const { return widget_de<QLabel>(*escritorio, "mensaje_label")->text(); }
    // findChild gives null while the window has no such dialog, which is why the tests assert the
    // pointer before they use it.
    DialogoTaller* dialogo() const { return ventana->findChild<DialogoTaller*>(); }

    // Prints row 0 and returns the text in the strip from 10 to 20 on page 0, where the workshop's
    // name is expected. It rewrites nothing in taller.ini itself, so the result shows which
    // details the window holds at that moment.
    std::string imprimir_primera()
    {
        elegir_fila(0);
        // Whatever the click writes to standard output is captured and dropped, which keeps it out
        // of the test log.
        testing::internal::CaptureStdout();
        boton_editar->click();
        testing::internal::GetCapturedStdout();
        return PdfLeido("orden_1.pdf").texto_entre(0, 10, 20);
    }

    // Base classes are built before members, so directorio already exists when its path is taken
    // here, and it outlives the viewer.
    VisorFalso visor{directorio.ruta() / "bin"};
};

} // namespace

// The button sits in the frame's corner, outside its layout: at the default size it covers nothing.
TEST_F(Taller, TheButtonCoversNoOtherWidget)
{
    iniciar();
    auto* boton = widget<QToolButton>("boton_taller");
    ASSERT_TRUE(boton);
    // The layout promise is about this size, so with another one the comparisons below would prove
    // nothing and the test stops.
    ASSERT_EQ(ventana->size(), QSize(1000, 600));
    EXPECT_TRUE(boton->isVisible());
    // Positions are relative to each widget's parent. Mapping both rectangles to the window puts
    // them in one coordinate system, without which the intersection would be meaningless.
    const QRect lugar(boton->mapTo(ventana, QPoint(0, 0)), boton->size());
    EXPECT_TRUE(QRect(QPoint(0, 0), ventana->size()).contains(lugar));
    for (QWidget* otro : ventana->findChildren<QWidget*>()) {
        // Ancestors enclose the button and descendants lie inside it, so their overlap is natural.
        // Hidden widgets cover nothing on screen, and label_bg is exempted by its object name.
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
        // The inner block closes the stream, so the text is on disk before iniciar() runs.
        std::ofstream ini("taller.ini");
        ini << "[taller]\nnombre=Taller Viejo\nlinea1=Calle 1\n[condiciones]\n1=Una.\n2=Dos.\n";
    }
    iniciar();
    // A readable file is not announced: the message line stays empty.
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
    // Each numbered condition in the file becomes one line of the editor, without its number.
    EXPECT_EQ(condiciones->toPlainText(), QStringLiteral("Una.\nDos."));

    nombre->clear();
    escribir(nombre, QStringLiteral("Taller Ωmega"));
    escribir(linea2, QStringLiteral("Tel. 555-1234"));
    // The blank line between the two conditions is part of the check: reading the file back must
    // give two conditions, not three with an empty one.
    condiciones->setPlainText(QStringLiteral("Garantía de 90 días.\n\nSin garantía en golpes."));
    // The sample follows the typing.
    EXPECT_EQ(abierto->findChild<QLabel*>(QStringLiteral("muestra_nombre"))->text(),
              QStringLiteral("Taller Ωmega"));
    EXPECT_EQ(abierto->findChild<QLabel*>(QStringLiteral("muestra_linea2"))->text(),
              QStringLiteral("Tel. 555-1234"));
    // isVisibleTo asks whether the label itself is hidden, whatever the state of the windows above
    // it. The third line has no text, so its sample must not show.
    EXPECT_FALSE(abierto->findChild<QLabel*>(QStringLiteral("muestra_linea3"))->isVisibleTo(abierto));

    abierto->findChild<QPushButton*>(QStringLiteral("boton_guardar_taller"))->click();
    EXPECT_FALSE(abierto->isVisible());
    EXPECT_EQ(mensaje(), QStringLiteral("Se guardaron los datos del taller en taller.ini."));
    const LecturaTaller lectura = leer_datos_taller("taller.ini");
    EXPECT_EQ(lectura.datos, (DatosTaller{"Taller Ωmega",
                                          {"Calle 1", "Tel. 555-1234", ""},
                                          {"Garantía de 90 días.", "Sin garantía en golpes."}}));

    // The window is not restarted between saving and printing, so the new details have to reach
    // the print within the same session.
    EXPECT_EQ(imprimir_primera(), "Taller Ωmega");
    EXPECT_EQ(PdfLeido("orden_1.pdf").texto_entre(0, 25, 30), "Tel. 555-1234");
}

TEST_F(Taller, ADamagedFileIsSaidAtStartAndAtPrintingAndTheSampleDetailsPrint)
{
    {
        std::ofstream ini("taller.ini", std::ios::binary);
        // Control bytes and a section header without its closing bracket make the content unusable
        // as an INI file.
        ini << "\x01\x02 esto no es un INI\n[taller\n";
    }
    iniciar();
    // The same sentence is expected twice: alone after the start, and after "PDF generado:
    // orden_1.pdf. " once the order is printed.
    const QString dicho = QStringLiteral(
        "No se usaron los datos del taller: el archivo taller.ini está dañado; se usan los de ejemplo.");
    EXPECT_EQ(mensaje(), dicho);
    EXPECT_EQ(widget_de<QLabel>(*escritorio, "mensaje_label")->property("aviso").toString(),
              QStringLiteral("error"));

    // Damage does not stop the print; the sample name takes the place of the workshop's.
    EXPECT_EQ(imprimir_primera(), "Nombre de la Empresa");
    EXPECT_EQ(mensaje(), QStringLiteral("PDF generado: orden_1.pdf. ") + dicho);
    // The first two bytes are enough to tell that neither the start nor the print replaced the
    // file with the sample details.
    EXPECT_TRUE(leer_archivo("taller.ini").starts_with("\x01\x02"))
        << "the file is left for the user to mend";
}

TEST_F(Taller, AFileThatCannotBeWrittenKeepsTheDialogOpenAndSaysWhy)
{
    iniciar();
    // A folder with something in it occupies this name, so no file can be written there and a
    // plain remove cannot clear it. The save thus fails without depending on permissions.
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
    // The comparison covers just the beginning, so a longer explanation after it is accepted. The
    // full text is shown if the check fails.
    EXPECT_TRUE(
        aviso->text().startsWith(QStringLiteral("No se guardaron los datos: no se pudo escribir taller.ini")))
        << aviso->text().toStdString();
    EXPECT_EQ(abierto->findChild<QLineEdit*>(QStringLiteral("nombre_taller"))->text(),
              QStringLiteral("Taller Sur"));
    // There was no taller.ini before, and a failed save must not leave a partial one behind.
    EXPECT_FALSE(std::filesystem::exists("taller.ini"));
    abierto->reject();
}

namespace {

namespace fs = std::filesystem;

// One row of the table: the state of the file, what happens while the dialog is open, and what
// must be seen afterwards. The defaults let a row name just what matters to it. Designated
// initialisers must follow the order of declaration, so moving a field here can stop the table
// from compiling.
struct GuardadoDialogo {
    const char* caso;
    std::string antes = {}; // taller.ini (the link's target when `enlace`)
    bool enlace = false;
    bool solo_lectura = false;
    // Puts a folder where the file would be; antes and despues are then not used.
    bool carpeta = false;
    std::string otro_programa = {}; // appended while the dialog is open
    // With no value, no answer is scripted for the save; true or false is the reply given when the
    // dialog asks about the other program's change.
    std::optional<bool> respuesta = std::nullopt;
    QString al_abrir = {}; // the message line once the dialog opens
    bool queda_abierto = false;
    QString aviso = {};   // the dialog's own line after "Guardar"
    QString mensaje = {}; // the message line after "Guardar"
    std::string despues = {};
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the struct's namespace.
// Failures then show the case name instead of raw bytes.
void PrintTo(const GuardadoDialogo& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

// 4 characters plus 91 make 95, all of which must be in the file after a save that changes just
// the name.
const std::string larga = "Av. " + std::string(91, 'x');
const QString guardado = QStringLiteral("Se guardaron los datos del taller en taller.ini.");

class GuardarDialogoTaller : public Taller, public testing::WithParamInterface<GuardadoDialogo> {};

// Each row goes through the same path: prepare the file, open the dialog, change the name, let
// another program write if the row says so, and save. As the name is the single edit, any other
// difference in the file has to be explained by the row.
TEST_P(GuardarDialogoTaller, CambiarElNombreGuardaSoloEsoODiceLaCausa)
{
    const GuardadoDialogo& fila = GetParam();
    const fs::path destino = fila.enlace ? "real/taller.ini" : "taller.ini";
    if (fila.enlace) {
        fs::create_directory("real");
        // A relative link target is resolved from the link's own folder, here the working
        // directory. The link may be made before its target exists; the write below creates it.
        fs::create_symlink(destino, "taller.ini");
    }
    if (fila.carpeta)
        fs::create_directory("taller.ini");
    else
        std::ofstream(destino, std::ios::binary) << fila.antes;
    // Permissions are removed after the content is written, since the write itself needs them.
    if (fila.solo_lectura)
        fs::permissions(destino, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    iniciar();
    widget<QToolButton>("boton_taller")->click();
    DialogoTaller* abierto = dialogo();
    ASSERT_TRUE(abierto);
    EXPECT_EQ(mensaje(), fila.al_abrir);
    auto* nombre = abierto->findChild<QLineEdit*>(QStringLiteral("nombre_taller"));
    nombre->clear();
    escribir(nombre, QStringLiteral("Taller Nuevo"));
    // The text is appended after the dialog has opened, so the file on disk no longer matches what
    // the dialog read.
    if (!fila.otro_programa.empty())
        std::ofstream(destino, std::ios::binary | std::ios::app) << fila.otro_programa;
    // The answer is queued before the click because the question comes up while the click is being
    // handled.
    if (fila.respuesta)
        guion.responder(*fila.respuesta);
    testing::internal::CaptureStderr();
    abierto->findChild<QPushButton*>(QStringLiteral("boton_guardar_taller"))->click();
    testing::internal::GetCapturedStderr();

    EXPECT_EQ(abierto->isVisible(), fila.queda_abierto);
    auto* aviso = abierto->findChild<QLabel*>(QStringLiteral("aviso_taller"));
    // A hidden notice counts as an empty string, so a row that leaves aviso out also checks that
    // no notice is shown.
    EXPECT_EQ(aviso->isVisibleTo(abierto) ? aviso->text() : QString(), fila.aviso);
    EXPECT_EQ(mensaje(), fila.mensaje);
    if (!fila.carpeta) {
        EXPECT_EQ(leer_archivo(destino.c_str()), fila.despues);
    }
    if (fila.enlace) {
        // Saving has to write through the link; putting a regular file in its place would cut it
        // off from its target.
        EXPECT_TRUE(fs::is_symlink("taller.ini"));
    }
    if (fila.queda_abierto) {
        EXPECT_EQ(nombre->text(), QStringLiteral("Taller Nuevo")) << "lo escrito sigue ahí";
        abierto->reject();
    }
}

// In the Latin-1 row, byte F1 is ñ, and the saved file holds it as UTF-8. Its literal is split
// after \xF1 because a hex escape would also swallow the following a. The lambda turns caso into
// part of the test name, so it must be unique and made of letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(
    Archivos, GuardarDialogoTaller,
    testing::Values(
        GuardadoDialogo{.caso = "una_linea_larga_se_muestra_y_queda_entera",
                        .antes = "[taller]\nnombre=Viejo\nlinea1=" + larga + "\n; nota\n[otra]\nx=1\n",
                        .mensaje = guardado,
                        .despues = "[taller]\nnombre=Taller Nuevo\nlinea1=" + larga +
                                   "\n; nota\n[otra]\nx=1\n"},
        GuardadoDialogo{.caso = "un_enlace_se_escribe_en_su_destino",
                        .antes = "[taller]\nnombre=Viejo\n",
                        .enlace = true,
                        .mensaje = guardado,
                        .despues = "[taller]\nnombre=Taller Nuevo\n"},
        GuardadoDialogo{.caso = "con_marca_de_orden_de_bytes_se_leen_sus_datos",
                        .antes = "\xEF\xBB\xBF[taller]\nnombre=Viejo\n[condiciones]\n1=Propia.\n",
                        .mensaje = guardado,
                        .despues = "\xEF\xBB\xBF[taller]\nnombre=Taller Nuevo\n[condiciones]\n1=Propia.\n"},
        GuardadoDialogo{
            .caso = "en_latin1_se_dice_y_se_guarda_en_utf8",
            .antes = "[taller]\nnombre=Viejo\nlinea1=Pe\xF1"
                     "a\n",
            .al_abrir = QStringLiteral("El archivo taller.ini no está en UTF-8: se leyó como Latin-1 "
                                       "(Windows-1252); al guardar los datos del taller se escribirá "
                                       "en UTF-8."),
            .aviso = QStringLiteral("El archivo taller.ini no estaba en UTF-8: se leyó como Latin-1 "
                                    "(Windows-1252); al guardar se escribirá en UTF-8."),
            .mensaje = guardado,
            .despues = "[taller]\nnombre=Taller Nuevo\nlinea1=Peña\n"},
        GuardadoDialogo{
            .caso = "un_archivo_de_solo_lectura_se_rechaza_y_el_dialogo_sigue",
            .antes = "[taller]\nnombre=Viejo\n",
            .solo_lectura = true,
            .queda_abierto = true,
            .aviso = QStringLiteral("No se guardaron los datos: el archivo taller.ini es de solo lectura."),
            .mensaje = QStringLiteral(
                "No se guardaron los datos del taller: el archivo taller.ini es de solo lectura."),
            .despues = "[taller]\nnombre=Viejo\n"},
        GuardadoDialogo{
            .caso = "una_carpeta_llamada_taller_ini_se_dice_como_tal",
            .carpeta = true,
            .al_abrir = QStringLiteral("No se usaron los datos del taller: no se pudo leer el archivo "
                                       "taller.ini; se usan los de ejemplo."),
            .queda_abierto = true,
            .aviso = QStringLiteral("No se guardaron los datos: taller.ini es una carpeta, no un archivo."),
            .mensaje = QStringLiteral(
                "No se guardaron los datos del taller: taller.ini es una carpeta, no un archivo.")},
        GuardadoDialogo{
            .caso = "un_cambio_de_otro_programa_se_pregunta_y_al_no_queda",
            .antes = "[taller]\nnombre=Viejo\n",
            .otro_programa = "web=taller.com\n",
            .respuesta = false,
            .queda_abierto = true,
            .aviso = QStringLiteral("No se guardaron los datos: otro programa cambió taller.ini "
                                    "desde que se abrió este diálogo."),
            .mensaje = QStringLiteral("No se guardaron los datos del taller: otro programa cambió "
                                      "taller.ini desde que se abrió este diálogo."),
            .despues = "[taller]\nnombre=Viejo\nweb=taller.com\n"},
        GuardadoDialogo{.caso = "un_cambio_de_otro_programa_guardado_aun_asi_se_conserva",
                        .antes = "[taller]\nnombre=Viejo\n",
                        .otro_programa = "web=taller.com\n",
                        .respuesta = true,
                        .mensaje = guardado,
                        .despues = "[taller]\nnombre=Taller Nuevo\nweb=taller.com\n"}),
    [](const auto& fila) { return std::string(fila.param.caso); });

} // namespace

TEST_F(Taller, LettersThePdfCannotPrintShowAsTheirQuestionMarksAndAreWarnedAtPrinting)
{
    {
        std::ofstream ini("taller.ini");
        ini << "[taller]\nnombre=Taller 李記 😀\nlinea1=Tel 📞 555\nlinea2=Łódź\n";
    }
    iniciar();
    widget<QToolButton>("boton_taller")->click();
    DialogoTaller* abierto = dialogo();
    ASSERT_TRUE(abierto);
    EXPECT_EQ(abierto->findChild<QLineEdit*>(QStringLiteral("nombre_taller"))->text(),
              QStringLiteral("Taller 李記 😀"));
    // One question mark stands for one letter: two for the Chinese pair and one for the emoji,
    // although QString stores that emoji as two units.
    EXPECT_EQ(abierto->findChild<QLabel*>(QStringLiteral("muestra_nombre"))->text(),
              QStringLiteral("Taller ?? ?"));
    EXPECT_EQ(abierto->findChild<QLabel*>(QStringLiteral("muestra_linea1"))->text(),
              QStringLiteral("Tel ? 555"));
    EXPECT_EQ(abierto->findChild<QLabel*>(QStringLiteral("muestra_linea2"))->text(), QStringLiteral("Łódź"));
    auto* letras = abierto->findChild<QLabel*>(QStringLiteral("letras_taller"));
    EXPECT_TRUE(letras->isVisibleTo(abierto));
    EXPECT_EQ(letras->text(), QStringLiteral("No se pueden imprimir y saldrán como «?»: 李 記 😀 📞"));
    // The dialog closes without saving; the print below works from the file as it was read.
    abierto->reject();

    EXPECT_EQ(imprimir_primera(), "Taller ?? ?");
    EXPECT_EQ(mensaje(),
              QStringLiteral("PDF generado: orden_1.pdf. Los datos del taller tienen letras que el PDF "
                             "no puede imprimir y salen como «?»: 李 記 😀 📞."));
}
