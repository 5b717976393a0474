#include "documento_prueba.h"

#include "comun/fallo.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <set>
#include <sstream>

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

// A 1 x 1 grey PNG, a picture any viewer shows, but not a JPEG.
const char logo_png[] =
    "\x89\x50\x4e\x47\x0d\x0a\x1a\x0a\x00\x00\x00\x0d\x49\x48\x44\x52\x00\x00\x00\x01\x00\x00\x00"
    "\x01\x08\x00\x00\x00\x00\x3a\x7e\x9b\x55\x00\x00\x00\x0a\x49\x44\x41\x54\x78\x9c\x63\x68"
    "\x00\x00\x00\x82\x00\x81\x77\xcd\x72\xb6\x00\x00\x00\x00\x49\x45\x4e\x44\xae\x42\x60\x82";

// The causes these failures can have, by name, so that a wrong one reads plainly in a failed check.
const char* nombrar(Causa causa)
{
    switch (causa) {
    case Causa::imagen:
        return "imagen";
    case Causa::archivo_no_escribible:
        return "archivo_no_escribible";
    case Causa::disco_lleno:
        return "disco_lleno";
    default:
        return "otra";
    }
}

struct FalloPrevisto {
    const char* caso;
    bool hoja_anterior; // a sheet from an earlier print is already there
    const char* en_el_mensaje;
    Causa causa;
    std::function<std::optional<Deshacer>(const fs::path& carpeta)> preparar;
};

void PrintTo(const FalloPrevisto& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class FalloAlImprimir : public OrdenPrueba, public testing::WithParamInterface<FalloPrevisto> {};

} // namespace

TEST_P(FalloAlImprimir, NoCambiaNingunArchivoNiAnunciaNadaNiAbreElVisor)
{
    const FalloPrevisto& fallo = GetParam();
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
    const char* causa = "ninguna";
    testing::internal::CaptureStdout();
    try {
        imprimir(otra);
    } catch (const Fallo& error) {
        mensaje = error.what();
        causa = nombrar(error.causa());
    } catch (const std::exception& error) {
        mensaje = error.what();
        causa = "ninguna, no es un Fallo";
    }
    deshacer_();
    deshacer_ = nullptr;

    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(mensaje.find(fallo.en_el_mensaje), std::string::npos) << mensaje;
    EXPECT_EQ(mensaje.find('\n'), std::string::npos) << mensaje;
    EXPECT_STREQ(causa, nombrar(fallo.causa)) << mensaje;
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
    testing::Values(
        FalloPrevisto{"falta_el_logo", false, "logo.jpg", Causa::imagen, quitar_logo},
        FalloPrevisto{"falta_el_logo_y_la_hoja_anterior_queda", true, "logo.jpg", Causa::imagen, quitar_logo},
        FalloPrevisto{"el_logo_no_es_un_jpeg", false, "no es un JPEG completo", Causa::imagen,
                      [](const fs::path&) { return cambiar_logo("GIF89a, un logo en otro formato"); }},
        FalloPrevisto{
            "el_logo_es_un_png_con_nombre_de_jpeg", false, "logo.jpg no es un JPEG completo", Causa::imagen,
            [](const fs::path&) { return cambiar_logo(std::string(logo_png, sizeof logo_png - 1)); }},
        FalloPrevisto{"el_logo_esta_cortado", false, "no es un JPEG completo", Causa::imagen,
                      [](const fs::path&) { return cambiar_logo(logo().substr(0, 200)); }},
        FalloPrevisto{"el_logo_solo_empieza_y_acaba_como_un_jpeg", false, "error 0x1063", Causa::imagen,
                      [](const fs::path&) { return cambiar_logo("\xff\xd8 nada de imagen \xff\xd9"); }},
        FalloPrevisto{"la_carpeta_no_admite_escritura", false, "orden_12.pdf", Causa::archivo_no_escribible,
                      impedir_escritura},
        FalloPrevisto{"la_carpeta_no_admite_escritura_y_la_hoja_anterior_queda", true, "orden_12.pdf",
                      Causa::archivo_no_escribible, impedir_escritura},
        FalloPrevisto{"la_hoja_anterior_no_se_puede_reemplazar", true, "orden_12.pdf",
                      Causa::archivo_no_escribible,
                      [](const fs::path& carpeta) { return impedir_escritura(carpeta / "orden_12.pdf"); }},
        // The file size limit stands in for a full disk, but says EFBIG: the file is what cannot grow.
        FalloPrevisto{"el_disco_se_llena_a_mitad_de_la_escritura", true, "orden_12.pdf",
                      Causa::archivo_no_escribible, llenar_el_disco_al_primer_kilobyte}),
    [](const auto& fila) { return std::string(fila.param.caso); });

namespace {

bool escribir_sistema(const char* archivo, const std::string& texto)
{
    std::ofstream salida(archivo);
    salida << texto;
    salida.close();
    return !salida.fail();
}

// A mount namespace of this process's own, inside a user namespace of its own when it is not root;
// false where the system allows neither. Mounts made in it never reach the one the tests run in.
bool aislar_montajes()
{
    if (unshare(CLONE_NEWNS) != 0) {
        const uid_t usuario = geteuid();
        const gid_t grupo = getegid();
        if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !escribir_sistema("/proc/self/setgroups", "deny") ||
            !escribir_sistema("/proc/self/uid_map", "0 " + std::to_string(usuario) + " 1") ||
            !escribir_sistema("/proc/self/gid_map", "0 " + std::to_string(grupo) + " 1"))
            return false;
    }
    return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

constexpr const char* sin_montajes = "sin montajes propios";

// Run in a child: prints in `carpeta` once it is a small file system of its own, filled up but for the
// logo. Tells the cause, the message and what the folder holds afterwards, one a line.
std::string imprimir_en_un_disco_lleno(const fs::path& carpeta)
{
    if (!aislar_montajes() || mount("bruvela", carpeta.c_str(), "tmpfs", 0, "size=64k") != 0 ||
        chdir(carpeta.c_str()) != 0)
        return sin_montajes;
    fs::create_directory("imagenes");
    escribir("imagenes/logo.jpg", logo());
    {
        std::ofstream relleno("relleno", std::ios::binary);
        const std::string bloque(4096, 'x');
        while (relleno.write(bloque.data(), static_cast<std::streamsize>(bloque.size())).flush())
            ;
    }
    std::ostringstream informe;
    try {
        imprimir(Orden{});
        informe << "ninguna\n\n";
    } catch (const Fallo& error) {
        informe << nombrar(error.causa()) << '\n' << error.what() << '\n';
    } catch (const std::exception& error) {
        informe << "otra\n" << error.what() << '\n';
    }
    for (const std::string& entrada : entradas("."))
        informe << entrada << ' ';
    return informe.str();
}

} // namespace

// A disk really full, not a limit that stands in for one: a small tmpfs, mounted where only a child
// process sees it.
TEST_F(OrdenPrueba, ConElDiscoLlenoElFalloLoDiceYNoQuedaNadaAMedias)
{
    fs::create_directory("lleno");
    int tubo[2];
    ASSERT_EQ(pipe2(tubo, O_CLOEXEC), 0);
    const pid_t hijo = fork();
    ASSERT_NE(hijo, -1);
    if (hijo == 0) {
        // Nothing may unwind out of the child into the test runner, which would go on in it.
        std::string informe;
        try {
            informe = imprimir_en_un_disco_lleno("lleno");
        } catch (const std::exception& error) {
            informe = std::string("el hijo falló: ") + error.what();
        } catch (...) {
            informe = "el hijo falló";
        }
        const bool escrito =
            write(tubo[1], informe.data(), informe.size()) == static_cast<ssize_t>(informe.size());
        _exit(escrito ? 0 : 1);
    }
    close(tubo[1]);
    std::string informe;
    char bloque[4096];
    for (ssize_t leidos; (leidos = read(tubo[0], bloque, sizeof bloque)) > 0;)
        informe.append(bloque, static_cast<std::size_t>(leidos));
    close(tubo[0]);
    int estado = 0;
    ASSERT_EQ(waitpid(hijo, &estado, 0), hijo);
    ASSERT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << informe;
    if (informe == sin_montajes)
        GTEST_SKIP() << "aquí no se puede montar un disco pequeño: hace falta ser root o que el sistema "
                        "admita espacios de nombres de usuario";

    std::istringstream lineas(informe);
    std::string causa, mensaje, quedan;
    std::getline(lineas, causa);
    std::getline(lineas, mensaje);
    std::getline(lineas, quedan);
    EXPECT_EQ(causa, "disco_lleno") << mensaje;
    EXPECT_NE(mensaje.find("orden_12.pdf"), std::string::npos) << mensaje;
    EXPECT_EQ(quedan, "imagenes relleno ") << "no debe quedar ningún archivo a medias";
}
