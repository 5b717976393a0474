/*
 * Runs `elegir_carpeta_documentos` and `entrar_en_carpeta_documentos` against made-up homes, one
 * per table row, and compares the folder chosen, the status returned, the working directory and
 * the boxes shown. Each row makes its own home in a temporary directory, points HOME and
 * XDG_CONFIG_HOME at it, and lays out the settings, folders, files or links it needs before the
 * call. Environment and working directory belong to the whole process, so the layout must be
 * complete before the call, and the variables are put back when the row's scope ends. The first
 * table holds the folders that work, the second the ones that need a box.
 */
#include "directorio_temporal.h"

#include "desk/apoyo/dialogos.h"
#include "desk/ventana/carpeta_documentos.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable while alive, and puts back what was there.
class Variable {
public:
    // The name is kept as a pointer, not copied, so it must outlive the object; the string
    // literals used here do.
    Variable(const char* nombre, const std::string& valor) : nombre_(nombre)
    {
        // The old value is copied before `setenv`, which may invalidate the pointer `getenv`
        // returned. Null means the variable was not set.
        if (const char* antes = std::getenv(nombre))
            anterior_ = antes;
        // The 1 asks for an existing value to be overwritten. With 0 the real HOME would stay, and
        // the test would work in the home of whoever runs it.
        setenv(nombre, valor.c_str(), 1);
    }
    ~Variable()
    {
        // Unset and empty are told apart: a variable that held "" gets "" back, and one that was
        // absent is removed again.
        if (anterior_)
            setenv(nombre_, anterior_->c_str(), 1);
        else
            unsetenv(nombre_);
    }
    // A copy would put the old value back a second time, perhaps over a value set since.
    Variable(const Variable&) = delete;
    Variable& operator=(const Variable&) = delete;

private:
    const char* nombre_;
    std::optional<std::string> anterior_;
};

} // namespace

// Started from the menu, the files go to <documents>/Bruvela, created on the first start.
TEST(CarpetaDocumentos, TheDocumentsFolderIsTheXdgOneWhenItExistsAndDocumentosOtherwise)
{
    struct Caso {
        const char* que;
        // Written as it stands: `$HOME` stays literal for the code under test to expand.
        const char* carpetas_usuario; // ~/.config/user-dirs.dirs, or none
        const char* crear;            // a folder that exists beforehand
        const char* esperada;         // below the home
    };
    // With Papeles set and present, the result is Papeles/Bruvela. With the home itself set as the
    // documents folder, Documentos/Bruvela is expected, not a Bruvela folder directly in the home.
    const Caso casos[] = {
        {"a fresh home", nullptr, nullptr, "Documentos/Bruvela"},
        {"an English home whose Documents exists", nullptr, "Documents", "Documents/Bruvela"},
        {"a Spanish desktop's documents folder", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n", "Documentos",
         "Documentos/Bruvela"},
        {"a documents folder elsewhere", "XDG_DOCUMENTS_DIR=\"$HOME/Papeles\"\n", "Papeles",
         "Papeles/Bruvela"},
        {"documents set to the home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", nullptr, "Documentos/Bruvela"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        // Declared before the variables, so destroyed after them: HOME no longer points here when
        // the directory goes.
        DirectorioTemporal directorio;
        const fs::path casa = directorio.ruta() / "casa";
        // An `ofstream` makes no folders; without .config the settings file would silently not be
        // written.
        fs::create_directories(casa / ".config");
        const Variable home("HOME", casa.string());
        const Variable config("XDG_CONFIG_HOME", (casa / ".config").string());
        if (caso.carpetas_usuario)
            std::ofstream(casa / ".config" / "user-dirs.dirs") << caso.carpetas_usuario;
        if (caso.crear)
            fs::create_directories(casa / caso.crear);

        // Asked before entering, so the fresh home must already answer with a path that nothing
        // has created yet.
        EXPECT_EQ(elegir_carpeta_documentos(), casa / caso.esperada);
        EXPECT_EQ(entrar_en_carpeta_documentos(), 0);
        EXPECT_TRUE(fs::is_directory(casa / caso.esperada));
        EXPECT_EQ(fs::current_path(), casa / caso.esperada);
    }
}

// From the menu there is no terminal: a folder that cannot be used is explained in a box, and a
// configured one that is missing is never swapped for ~/Documentos, where the orders would split in two.
TEST(CarpetaDocumentos, AFolderThatCannotBeUsedIsExplainedInABoxAndNeverSwappedSilently)
{
    using dialogos::Tipo;
    // One `arg` call replaces every %1, so both mentions of the home are filled in together.
    const QString pregunta_perdida = QStringLiteral(
        "La carpeta de documentos configurada, «%1/Perdida», no existe: quizá esté en un disco "
        "que no está conectado. En ese caso, responda «No», conecte el disco y vuelva a abrir "
        "Bruvela.\n\n¿Crear «%1/Perdida/Bruvela» y guardar allí las órdenes?");
    struct Caso {
        const char* que;
        const char* carpetas_usuario; // ~/.config/user-dirs.dirs, or none
        const char* crear;            // a folder made beforehand, below the home
        const char* archivo;          // a file made beforehand
        const char* enlace;           // a link to the missing ../disco/Documentos
        const char* sin_escritura;    // made read-only (root writes anyway: skipped then)
        // No value means that no answer is prepared, as in the rows that expect a plain warning.
        std::optional<bool> respuesta;
        std::vector<dialogos::Mostrado> cajas; // %1 is the home
        int estado;
        const char* entrada; // the working directory afterwards, below the home; none when it stays
    };
    // The permission rows differ in which folder the message blames: Documentos when Bruvela has
    // still to be made in it, Bruvela when it exists already, and the home when neither does.
    const Caso casos[] = {
        {"a documents folder the user cannot write in",
         nullptr,
         "Documentos",
         nullptr,
         nullptr,
         "Documentos",
         std::nullopt,
         {{Tipo::advertencia, titulo_arranque_fallido,
           "No se pudo usar la carpeta «%1/Documentos/Bruvela», donde Bruvela guarda las órdenes: no tiene "
           "permiso para escribir en «%1/Documentos»."}},
         1,
         nullptr},
        {"a Bruvela folder the user cannot write in",
         nullptr,
         "Documentos/Bruvela",
         nullptr,
         nullptr,
         "Documentos/Bruvela",
         std::nullopt,
         {{Tipo::advertencia, titulo_arranque_fallido,
           "No se pudo usar la carpeta «%1/Documentos/Bruvela», donde Bruvela guarda las órdenes: no tiene "
           "permiso para escribir en «%1/Documentos/Bruvela»."}},
         1,
         nullptr},
        {"~/Documentos is a file",
         nullptr,
         nullptr,
         "Documentos",
         nullptr,
         nullptr,
         std::nullopt,
         {{Tipo::advertencia, titulo_arranque_fallido,
           "No se pudo usar la carpeta «%1/Documentos/Bruvela», donde Bruvela guarda las órdenes: "
           "«%1/Documentos» es un archivo, no una carpeta."}},
         1,
         nullptr},
        {"a read-only home",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         ".",
         std::nullopt,
         {{Tipo::advertencia, titulo_arranque_fallido,
           "No se pudo usar la carpeta «%1/Documentos/Bruvela», donde Bruvela guarda las órdenes: no tiene "
           "permiso para escribir en «%1»."}},
         1,
         nullptr},
        {"a configured folder that is missing, and the user would rather plug its drive in",
         "XDG_DOCUMENTS_DIR=\"$HOME/Perdida\"\n",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         false,
         {{Tipo::pregunta, "Carpeta de documentos", pregunta_perdida}},
         1,
         nullptr},
        {"a configured folder that is missing, and the user has it made",
         "XDG_DOCUMENTS_DIR=\"$HOME/Perdida\"\n",
         nullptr,
         nullptr,
         nullptr,
         nullptr,
         true,
         {{Tipo::pregunta, "Carpeta de documentos", pregunta_perdida}},
         0,
         "Perdida/Bruvela"},
        {"a configured folder that is a link to a drive not plugged in",
         "XDG_DOCUMENTS_DIR=\"$HOME/Papeles\"\n",
         nullptr,
         nullptr,
         "Papeles",
         nullptr,
         std::nullopt,
         {{Tipo::advertencia, titulo_arranque_fallido,
           "La carpeta de documentos, «%1/Papeles», es un enlace a «%1/../disco/Documentos», que no existe: "
           "quizá esté en un disco que no está conectado.\n\nConecte el disco y vuelva a abrir Bruvela."}},
         1,
         nullptr},
        {"~/Documentos as a link to a drive not plugged in",
         nullptr,
         nullptr,
         nullptr,
         "Documentos",
         nullptr,
         std::nullopt,
         {{Tipo::advertencia, titulo_arranque_fallido,
           "La carpeta de documentos, «%1/Documentos», es un enlace a «%1/../disco/Documentos», que no "
           "existe: quizá esté en un disco que no está conectado.\n\nConecte el disco y vuelva a abrir "
           "Bruvela."}},
         1,
         nullptr},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        if (caso.sin_escritura && geteuid() == 0)
            continue; // permissions do not hold the superuser back
        DirectorioTemporal directorio;
        const fs::path casa = directorio.ruta() / "casa";
        fs::create_directories(casa / ".config");
        const Variable home("HOME", casa.string());
        const Variable config("XDG_CONFIG_HOME", (casa / ".config").string());
        if (caso.carpetas_usuario)
            std::ofstream(casa / ".config" / "user-dirs.dirs") << caso.carpetas_usuario;
        if (caso.crear)
            fs::create_directories(casa / caso.crear);
        if (caso.archivo)
            std::ofstream(casa / caso.archivo) << "no es una carpeta";
        if (caso.enlace)
            fs::create_symlink(casa / ".." / "disco" / "Documentos", casa / caso.enlace);
        // Comes last in the layout, since the "." row locks the home itself and nothing more could
        // be made directly in it. Read and search permission stay.
        if (caso.sin_escritura)
            fs::permissions(casa / caso.sin_escritura, fs::perms::owner_write, fs::perm_options::remove);
        dialogos::Guion guion;
        // Tests whether there is an answer, not what it is: the row that answers `false` must
        // queue its «No» too.
        if (caso.respuesta)
            guion.responder(*caso.respuesta);
        // Taken right before the call, so that a refusal can be shown to leave the working
        // directory alone.
        const fs::path antes = fs::current_path();

        EXPECT_EQ(entrar_en_carpeta_documentos(), caso.estado);
        // A copy, because the table is const and the home differs in each row.
        std::vector<dialogos::Mostrado> esperadas = caso.cajas;
        for (dialogos::Mostrado& caja : esperadas)
            caja.texto = caja.texto.arg(QString::fromStdString(casa.string()));
        // Compares whole lists, so an extra box, a missing one or a wrong title fails as well as a
        // wrong text.
        EXPECT_EQ(guion.mostrados(), esperadas);
        if (caso.entrada) {
            EXPECT_EQ(fs::current_path(), casa / caso.entrada);
        } else {
            EXPECT_EQ(fs::current_path(), antes);
            // Rows with `crear` are exempt, as one of them makes Documentos/Bruvela itself
            // beforehand.
            EXPECT_FALSE(fs::exists(casa / "Documentos" / "Bruvela") && !caso.crear) << "nothing was made";
        }
        // Perdida may exist in one row alone, the one where the user agrees to have it made.
        EXPECT_FALSE(fs::exists(casa / "Perdida") && !caso.entrada) << "nor the missing folder";
        // Entries cannot be removed from a folder without write permission, so it is given back
        // for the cleanup. The checks above do not return on failure, so this line is still
        // reached.
        if (caso.sin_escritura)
            fs::permissions(casa / caso.sin_escritura, fs::perms::owner_write, fs::perm_options::add);
    }
}
