#include "documento_prueba.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <set>

using namespace documento_prueba;

namespace {

// The immutable attribute stops even root, which file permissions do not; it needs
// CAP_LINUX_IMMUTABLE and a file system that has it.
bool marcar_inmutable(const fs::path& ruta, bool inmutable)
{
    const int descriptor = open(ruta.c_str(), O_RDONLY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    int marcas = 0;
    bool hecho = ioctl(descriptor, FS_IOC_GETFLAGS, &marcas) == 0;
    if (hecho) {
        marcas = inmutable ? (marcas | FS_IMMUTABLE_FL) : (marcas & ~FS_IMMUTABLE_FL);
        hecho = ioctl(descriptor, FS_IOC_SETFLAGS, &marcas) == 0;
    }
    close(descriptor);
    return hecho;
}

using Deshacer = std::function<void()>;

// Stops writes to a file or folder; nothing when this machine cannot.
std::optional<Deshacer> impedir_escritura(const fs::path& ruta)
{
    if (marcar_inmutable(ruta, true))
        return [ruta] { marcar_inmutable(ruta, false); };
    // Without the attribute only a folder can still be closed, and only to a user other than root.
    if (geteuid() == 0 || !fs::is_directory(ruta))
        return std::nullopt;
    fs::permissions(ruta, fs::perms::owner_write, fs::perm_options::remove);
    return [ruta] { fs::permissions(ruta, fs::perms::owner_write, fs::perm_options::add); };
}

std::optional<Deshacer> llenar_el_disco_al_primer_kilobyte(const fs::path&)
{
    rlimit anterior{};
    getrlimit(RLIMIT_FSIZE, &anterior);
    // Past the limit a write fails with EFBIG instead of ending the process.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = anterior;
    limite.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limite);
    return [anterior, senal] {
        setrlimit(RLIMIT_FSIZE, &anterior);
        std::signal(SIGXFSZ, senal);
    };
}

std::optional<Deshacer> cambiar_logo(const std::string& bytes)
{
    escribir("imagenes/logo.jpg", bytes);
    return Deshacer([] {});
}

std::optional<Deshacer> quitar_logo(const fs::path&)
{
    fs::remove("imagenes/logo.jpg");
    return Deshacer([] {});
}

struct Fallo {
    const char* caso;
    bool hoja_anterior; // a sheet from an earlier print is already there
    const char* en_el_mensaje;
    std::function<std::optional<Deshacer>(const fs::path& carpeta)> preparar;
};

void PrintTo(const Fallo& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class FalloAlImprimir : public OrdenPrueba, public testing::WithParamInterface<Fallo> {};

} // namespace

TEST_P(FalloAlImprimir, NoCambiaNingunArchivoNiAnunciaNadaNiAbreElVisor)
{
    const Fallo& fallo = GetParam();
    std::string anterior;
    if (fallo.hoja_anterior) {
        testing::internal::CaptureStdout();
        imprimir(Orden{});
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(esperar_visor(10s));
        fs::remove(registro_visor());
        anterior = leer("orden_12.pdf");
    }
    const std::optional<Deshacer> deshacer = fallo.preparar(directorio.ruta());
    if (!deshacer)
        GTEST_SKIP() << "aquí no se puede impedir la escritura: hace falta el atributo inmutable (chattr +i, "
                        "CAP_LINUX_IMMUTABLE en ext4 o similar) o correr como un usuario que no sea root";
    deshacer_ = *deshacer;

    Orden otra;
    otra.nombre = "Otro Cliente";
    std::string mensaje = "no lanzó ninguna excepción";
    testing::internal::CaptureStdout();
    try {
        imprimir(otra);
    } catch (const std::exception& error) {
        mensaje = error.what();
    }
    deshacer_();
    deshacer_ = nullptr;

    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(mensaje.find(fallo.en_el_mensaje), std::string::npos) << mensaje;
    std::set<std::string> quedan = {"bin", "imagenes"};
    if (fallo.hoja_anterior) {
        EXPECT_TRUE(leer("orden_12.pdf") == anterior) << "la hoja anterior debía quedar entera";
        quedan.insert("orden_12.pdf");
    }
    EXPECT_EQ(entradas("."), quedan) << "no debe quedar ningún archivo a medias";
    // Had the viewer been started, its record would be there well within this time.
    EXPECT_FALSE(esperar_visor(300ms)) << "el visor no debía abrirse";
}

INSTANTIATE_TEST_SUITE_P(
    Fallos, FalloAlImprimir,
    testing::Values(Fallo{"falta_el_logo", false, "logo.jpg", quitar_logo},
                    Fallo{"falta_el_logo_y_la_hoja_anterior_queda", true, "logo.jpg", quitar_logo},
                    Fallo{"el_logo_no_es_un_jpeg", false, "no es un JPEG completo",
                          [](const fs::path&) { return cambiar_logo("GIF89a, un logo en otro formato"); }},
                    Fallo{"el_logo_esta_cortado", false, "no es un JPEG completo",
                          [](const fs::path&) { return cambiar_logo(logo().substr(0, 200)); }},
                    Fallo{"el_logo_solo_empieza_y_acaba_como_un_jpeg", false, "error 0x1063",
                          [](const fs::path&) { return cambiar_logo("\xff\xd8 nada de imagen \xff\xd9"); }},
                    Fallo{"la_carpeta_no_admite_escritura", false, "orden_12.pdf", impedir_escritura},
                    Fallo{"la_carpeta_no_admite_escritura_y_la_hoja_anterior_queda", true, "orden_12.pdf",
                          impedir_escritura},
                    Fallo{
                        "la_hoja_anterior_no_se_puede_reemplazar", true, "orden_12.pdf",
                        [](const fs::path& carpeta) { return impedir_escritura(carpeta / "orden_12.pdf"); }},
                    Fallo{"el_disco_se_llena_a_mitad_de_la_escritura", true, "orden_12.pdf",
                          llenar_el_disco_al_primer_kilobyte}),
    [](const auto& fila) { return std::string(fila.param.caso); });
