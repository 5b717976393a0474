#include "directorio_temporal.h"

#include "desk/carpeta_documentos.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <optional>
#include <string>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable while alive, and puts back what was there.
class Variable {
public:
    Variable(const char* nombre, const std::string& valor) : nombre_(nombre)
    {
        if (const char* antes = std::getenv(nombre))
            anterior_ = antes;
        setenv(nombre, valor.c_str(), 1);
    }
    ~Variable()
    {
        if (anterior_)
            setenv(nombre_, anterior_->c_str(), 1);
        else
            unsetenv(nombre_);
    }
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
        const char* carpetas_usuario; // ~/.config/user-dirs.dirs, or none
        const char* crear;            // a folder that exists beforehand
        const char* esperada;         // below the home
    };
    const Caso casos[] = {
        {"a fresh home", nullptr, nullptr, "Documentos/Bruvela"},
        {"an English home whose Documents exists", nullptr, "Documents", "Documents/Bruvela"},
        {"a Spanish desktop's documents folder", "XDG_DOCUMENTS_DIR=\"$HOME/Documentos\"\n", "Documentos",
         "Documentos/Bruvela"},
        {"a documents folder elsewhere", "XDG_DOCUMENTS_DIR=\"$HOME/Papeles\"\n", "Papeles",
         "Papeles/Bruvela"},
        {"a configured folder that is gone", "XDG_DOCUMENTS_DIR=\"$HOME/Perdida\"\n", nullptr,
         "Documentos/Bruvela"},
        {"documents set to the home itself", "XDG_DOCUMENTS_DIR=\"$HOME/\"\n", nullptr, "Documentos/Bruvela"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        DirectorioTemporal directorio;
        const fs::path casa = directorio.ruta() / "casa";
        fs::create_directories(casa / ".config");
        const Variable home("HOME", casa.string());
        const Variable config("XDG_CONFIG_HOME", (casa / ".config").string());
        if (caso.carpetas_usuario)
            std::ofstream(casa / ".config" / "user-dirs.dirs") << caso.carpetas_usuario;
        if (caso.crear)
            fs::create_directories(casa / caso.crear);

        EXPECT_EQ(elegir_carpeta_documentos(), casa / caso.esperada);
        entrar_en_carpeta_documentos();
        EXPECT_TRUE(fs::is_directory(casa / caso.esperada));
        EXPECT_EQ(fs::current_path(), casa / caso.esperada);
    }
}
