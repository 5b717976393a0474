/*
 * Exercises both ways of printing: jobs sent to a CUPS queue, and bytes written straight to a
 * device file. The queue tests create their own queues on a shared server, send known bytes and
 * compare them with what the test printer received. The device tests use plain files and FIFOs in
 * a temporary folder in place of a printer. Failures go through fallo_de, which turns the
 * exception into a value whose cause and exact Spanish text can be compared.
 */
#include "imprenta/cola_impresion.h"
#include "imprenta/fallo_impresion.h"

#include "directorio_temporal.h"
#include "pdf_leido.h"
#include "servidor_cups.h"
#include "variable_entorno.h"

#include <QBuffer>
#include <QPainter>
#include <QPdfWriter>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <grp.h>
#include <iterator>
#include <poll.h>
#include <pwd.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

using Bytes = std::vector<unsigned char>;

// Every byte value, then a ticket's start as a receipt printer reads it: initialise, "Año" in PC850, cut.
Bytes bytes_de_prueba()
{
    Bytes bytes;
    // The counter is an int because an unsigned char never reaches 256 and the loop would not end.
    for (int valor = 0; valor < 256; ++valor)
        bytes.push_back(static_cast<unsigned char>(valor));
    // With these nine the sample is 265 bytes long. It starts and ends with a zero byte, so code
    // that treated it as a C string would lose data and fail the comparison.
    for (int byte : std::initializer_list<int>{0x1b, 0x40, 'A', 0xa4, 'o', '\n', 0x1d, 0x56, 0x00})
        bytes.push_back(static_cast<unsigned char>(byte));
    return bytes;
}

// Builds the output expected for several copies: two copies of the 265-byte sample give 530 bytes,
// with nothing between them.
Bytes repetir(const Bytes& bytes, int veces)
{
    Bytes todas;
    for (int i = 0; i < veces; ++i)
        todas.insert(todas.end(), bytes.begin(), bytes.end());
    return todas;
}

Bytes componer_pdf(const QString& texto)
{
    QByteArray contenido;
    {
        // The inner block matters: leaving it destroys the painter, then the writer, then the
        // buffer, which finishes the document. Copying contenido any earlier would give an
        // incomplete PDF.
        QBuffer buffer(&contenido);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter pdf(&buffer);
        QPainter pintor(&pdf);
        pintor.setFont(QFont(QStringLiteral("DejaVu Sans"), 20));
        pintor.drawText(QPointF(500, 1000), texto);
    }
    return Bytes(contenido.begin(), contenido.end());
}

// A file that cannot be opened gives an empty vector, not an error, so a comparison with non-empty
// data still fails.
Bytes leer_archivo(const fs::path& ruta)
{
    std::ifstream archivo(ruta, std::ios::binary);
    return {std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
}

// A queue name no other test of the process has used: they all share one server.
std::string nueva_cola(const std::string& prefijo)
{
    // The counter is shared by every prefix, so two calls with "lista" give names such as lista_1
    // and lista_2.
    static int contador = 0;
    const std::string nombre = prefijo + "_" + std::to_string(++contador);
    servidor_cups::crear_cola(nombre);
    return nombre;
}

// The failure an action gives, if it is a print failure.
std::optional<FalloImpresion> fallo_de(const std::function<void()>& accion)
{
    // Exceptions of other types pass through and fail the running test, so nullopt means the
    // action returned normally.
    try {
        accion();
    } catch (const FalloImpresion& fallo) {
        return fallo;
    }
    return std::nullopt;
}

// Only the tests that need the CUPS server use this fixture. Those for an unreachable server or
// for device files are plain TESTs and skip its requirement.
class ColaImpresion : public testing::Test {
protected:
    void SetUp() override { EXIGIR_SERVIDOR_CUPS(); }
};

TEST_F(ColaImpresion, TheQueuesAreListedWithTheDefaultFirst)
{
    const std::string primera = nueva_cola("lista");
    // The default is created second, so a listing in creation order would not put it first.
    const std::string predeterminada = nueva_cola("lista");
    servidor_cups::hacer_predeterminada(predeterminada);

    const std::vector<Impresora> impresoras = listar_impresoras();
    ASSERT_FALSE(impresoras.empty());
    EXPECT_EQ(impresoras.front().cola, predeterminada);
    EXPECT_TRUE(impresoras.front().predeterminada);
    EXPECT_EQ(impresoras.front().descripcion, "Impresora de prueba " + predeterminada);
    // Queues left by other tests may be listed too, so this one is looked up by name and not by
    // position.
    const auto otra = std::find_if(impresoras.begin(), impresoras.end(),
                                   [&](const Impresora& impresora) { return impresora.cola == primera; });
    ASSERT_NE(otra, impresoras.end());
    EXPECT_FALSE(otra->predeterminada);
    EXPECT_EQ(std::count_if(impresoras.begin(), impresoras.end(),
                            [](const Impresora& impresora) { return impresora.predeterminada; }),
              1);

    // A user's saved set of options for a queue (an "instance") is the same printer, listed once. CUPS
    // reads the user's options once per thread, so the listing runs on a thread that starts with them,
    // as the window's does.
    DirectorioTemporal casa;
    fs::create_directory(casa.ruta() / ".cups");
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // thread below can read it.
    std::ofstream(casa.ruta() / ".cups/lpoptions") << "Dest " << primera << "/dos_copias copies=2\n";
    const VariableEntorno home("HOME", casa.ruta().string());
    std::vector<Impresora> con_instancia;
    // Joining first makes it safe to read con_instancia here, since the thread writes it.
    std::thread([&] { con_instancia = listar_impresoras(); }).join();
    EXPECT_EQ(std::count_if(con_instancia.begin(), con_instancia.end(),
                            [&](const Impresora& impresora) { return impresora.cola == primera; }),
              1);
    // The saved instance must add no entry at all, neither under its queue's name nor under
    // another.
    EXPECT_EQ(con_instancia.size(), impresoras.size());
}

TEST_F(ColaImpresion, RawBytesReachThePrinterUnchanged)
{
    const std::string cola = nueva_cola("cruda");
    const Bytes datos = bytes_de_prueba();
    const Trabajo trabajo = enviar_a_impresora(cola, datos, Contenido::crudo, 1, "Orden 42");
    EXPECT_EQ(trabajo.cola, cola);
    EXPECT_GT(trabajo.numero, 0);
    // The sample holds all 256 byte values, so a newline conversion or a character set filter on
    // the way would show up.
    EXPECT_EQ(servidor_cups::leer_impreso(cola), datos);
}

TEST_F(ColaImpresion, APdfReachesARawQueueIntact)
{
    const std::string cola = nueva_cola("pdf");
    const Bytes pdf = componer_pdf(QStringLiteral("Orden 42 año"));
    enviar_a_impresora(cola, pdf, Contenido::pdf, 1, "Orden 42");
    const Bytes impreso = servidor_cups::leer_impreso(cola);
    EXPECT_EQ(impreso, pdf);

    // Equal bytes alone would not prove that the sample was a readable PDF. Extracting the text
    // shows that it is, with its "ñ" intact.
    DirectorioTemporal directorio;
    const fs::path archivo = directorio.ruta() / "impreso.pdf";
    std::ofstream(archivo, std::ios::binary)
        .write(reinterpret_cast<const char*>(impreso.data()), static_cast<std::streamsize>(impreso.size()));
    EXPECT_NE(PdfLeido(archivo).texto(0).find("Orden 42 año"), std::string::npos);
}

// A receipt's bytes go as one job holding them over and over; a PDF goes once, with the copies attribute,
// which the test printer honours as the usb backend does.
TEST_F(ColaImpresion, CopiesArriveOneAfterTheOtherInOneJob)
{
    const Bytes ticket = bytes_de_prueba();
    const Bytes pdf = componer_pdf(QStringLiteral("Orden 7"));
    const struct {
        const char* caso;
        // A reference to ticket or pdf above, both of which outlive the table.
        const Bytes& datos;
        Contenido contenido;
        int copias;
    } casos[] = {
        {"two copies of a receipt", ticket, Contenido::crudo, 2},
        {"three copies of a receipt", ticket, Contenido::crudo, 3},
        {"two copies of a PDF", pdf, Contenido::pdf, 2},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // A fresh queue for each case keeps the count of completed jobs below at one.
        const std::string cola = nueva_cola("copias");
        enviar_a_impresora(cola, caso.datos, caso.contenido, caso.copias, "Orden 7");
        // Three copies of the receipt must arrive as 795 bytes, yet still count as a single job.
        EXPECT_EQ(servidor_cups::leer_impreso(cola), repetir(caso.datos, caso.copias));
        EXPECT_EQ(servidor_cups::contar_trabajos_completos(cola), 1);
    }
}

TEST_F(ColaImpresion, AQueueThatCannotPrintGetsNothingAndItsReasonIsSaid)
{
    const struct {
        const char* caso;
        // A function, so that each queue is created and altered only when its case runs.
        std::function<std::string()> preparar; // the queue's name
        const char* explicacion;               // after "la impresora «X» "
    } casos[] = {
        {"a queue that does not exist", [] { return std::string("no_hay_tal_cola"); }, "no existe"},
        {"a paused queue",
         [] {
             const std::string cola = nueva_cola("pausada");
             servidor_cups::pausar(cola);
             return cola;
         },
         "está en pausa"},
        {"a queue that refuses jobs",
         [] {
             const std::string cola = nueva_cola("rechaza");
             servidor_cups::rechazar_trabajos(cola);
             return cola;
         },
         "no acepta trabajos"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const std::string cola = caso.preparar();
        // CUPS by itself accepts jobs for a stopped queue and holds them, so for the paused case
        // the failure has to come from enviar_a_impresora.
        const auto fallo =
            fallo_de([&] { enviar_a_impresora(cola, bytes_de_prueba(), Contenido::crudo, 1, "Orden 1"); });
        ASSERT_TRUE(fallo.has_value());
        EXPECT_EQ(fallo->causa(), Causa::impresora);
        // The exception names the printer, as in "la impresora «no_hay_tal_cola» no existe", while
        // problema_impresora gives only the ending.
        EXPECT_EQ(fallo->explicacion(), "la impresora «" + cola + "» " + caso.explicacion);
        EXPECT_EQ(problema_impresora(cola), caso.explicacion);
        // A queue that was never created has no output or jobs to look at.
        if (cola != "no_hay_tal_cola") {
            EXPECT_TRUE(servidor_cups::leer_impreso(cola).empty());
            EXPECT_EQ(servidor_cups::contar_trabajos_completos(cola), 0);
        }
    }
}

TEST_F(ColaImpresion, AReadyQueueHasNoProblem)
{
    const std::string cola = nueva_cola("lista_para_imprimir");
    EXPECT_EQ(problema_impresora(cola), std::nullopt);
    // The question is asked again after a job, because having printed must not leave the queue
    // looking faulty.
    enviar_a_impresora(cola, bytes_de_prueba(), Contenido::crudo, 1, "Orden 3");
    servidor_cups::leer_impreso(cola);
    EXPECT_EQ(problema_impresora(cola), std::nullopt);
}

TEST(ColaImpresionSinServidor, APrintSystemThatCannotBeReachedIsSaid)
{
    DirectorioTemporal directorio;
    // CUPS takes a value that starts with a slash as a Unix socket path. Nothing listens at this
    // one, so every connection fails.
    const VariableEntorno servidor("CUPS_SERVER", (directorio.ruta() / "no-hay-cupsd.sock").string());
    const std::string explicacion = "no se pudo contactar con el sistema de impresión";
    const struct {
        const char* caso;
        std::function<void()> accion;
    } casos[] = {
        {"listing the printers", [] { listar_impresoras(); }},
        {"sending a job",
         [] { enviar_a_impresora("Caja", bytes_de_prueba(), Contenido::crudo, 1, "Orden 1"); }},
        {"asking what keeps a printer from printing", [] { problema_impresora("Caja"); }},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const auto fallo = fallo_de(caso.accion);
        ASSERT_TRUE(fallo.has_value());
        EXPECT_EQ(fallo->causa(), Causa::impresora);
        EXPECT_EQ(fallo->explicacion(), explicacion);
    }
}

TEST(DispositivoImpresion, TheBytesAreWrittenToTheDeviceFile)
{
    DirectorioTemporal directorio;
    const fs::path dispositivo = directorio.ruta() / "lp0";
    // The file has to exist beforehand: escribir_en_dispositivo reports a missing device and does
    // not create it.
    std::ofstream{dispositivo};
    escribir_en_dispositivo(dispositivo, bytes_de_prueba());
    EXPECT_EQ(leer_archivo(dispositivo), bytes_de_prueba());
}

// Why writing to a device fails, when it does.
std::optional<std::string> explicar_fallo_dispositivo(const fs::path& dispositivo)
{
    const auto fallo = fallo_de([&] { escribir_en_dispositivo(dispositivo, bytes_de_prueba()); });
    // A write that succeeds gives nullopt, which equals no expected text, so a device wrongly
    // accepted fails the caller's comparison.
    if (!fallo)
        return std::nullopt;
    EXPECT_EQ(fallo->causa(), Causa::impresora);
    return fallo->explicacion();
}

// The same, as a user without privileges, as the counter's user is (root writes whatever the permissions
// say): in a child process that becomes "nobody".
std::optional<std::string> explicar_sin_privilegios(const fs::path& dispositivo)
{
    const passwd* nadie = getpwnam("nobody");
    // Setup problems come back as texts too, so they appear in the failed comparison in place of
    // the expected reason.
    if (!nadie)
        return "no existe el usuario nobody";
    int tubo[2];
    if (pipe(tubo) != 0)
        return "no se pudo crear una tubería";
    const pid_t hijo = fork();
    if (hijo == 0) {
        close(tubo[0]);
        std::string explicacion = "sin fallo";
        // The order is essential: once setuid has given up root, the process may no longer change
        // its groups.
        if (setgroups(0, nullptr) != 0 || setgid(nadie->pw_gid) != 0 || setuid(nadie->pw_uid) != 0)
            explicacion = "no se pudo pasar a nobody";
        else if (const auto fallo = explicar_fallo_dispositivo(dispositivo))
            explicacion = *fallo;
        [[maybe_unused]] const ssize_t escritos = write(tubo[1], explicacion.data(), explicacion.size());
        // _exit keeps the child from returning into the test loop, and from running exit handlers
        // or flushing output buffers copied from the parent.
        _exit(0);
    }
    // While the parent holds this end open, the read loop below would never see the end of the
    // data.
    close(tubo[1]);
    std::string explicacion;
    char trozo[256];
    for (ssize_t leidos; (leidos = read(tubo[0], trozo, sizeof(trozo))) > 0;)
        explicacion.append(trozo, static_cast<std::size_t>(leidos));
    close(tubo[0]);
    // Waiting comes after the pipe is drained, and collects the child so that it does not stay a
    // zombie.
    waitpid(hijo, nullptr, 0);
    return explicacion;
}

// A printer takes what its buffer holds and then the rest as it prints: every byte arrives, in order.
TEST(DispositivoImpresion, ADeviceThatTakesTheBytesALittleAtATimeGetsThemAll)
{
    DirectorioTemporal directorio;
    const fs::path dispositivo = directorio.ruta() / "lp0";
    ASSERT_EQ(mkfifo(dispositivo.c_str(), 0600), 0);
    Bytes datos;
    // One mebibyte is far more than a pipe holds by default on Linux, so the writer meets a full
    // one. The i / 251 term stops the pattern from repeating every 256 bytes: byte 0 is 0 but byte
    // 256 is 1, so a lost or swapped block is noticed.
    for (int i = 0; i < 1 << 20; ++i)
        datos.push_back(static_cast<unsigned char>((i * 7 + i / 251) & 0xff));
    // The reading end is opened before the writer starts, since a FIFO without a reader counts as
    // a disconnected device. O_NONBLOCK lets this open return without waiting for a writer.
    const int lectura = open(dispositivo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    ASSERT_GE(lectura, 0);
    Bytes recibidos;
    std::atomic<bool> terminado = false;
    std::thread impresora([&] {
        unsigned char trozo[4096];
        while (recibidos.size() < datos.size()) {
            // The flag is read before the data. If it was already set and the read then finds
            // nothing, nothing more can come. Checked after the read, it could end the loop while
            // bytes written in between were still in the pipe.
            const bool ultimo_intento = terminado;
            pollfd espera{lectura, POLLIN, 0};
            poll(&espera, 1, 100);
            // Zero means that no writer has the FIFO open, and -1 that it is empty for now;
            // neither ends the loop before the writer is done. The short sleep avoids spinning
            // when poll returns at once because the writer has hung up.
            const ssize_t leidos = read(lectura, trozo, sizeof(trozo));
            if (leidos > 0)
                recibidos.insert(recibidos.end(), trozo, trozo + leidos);
            else if (ultimo_intento)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    });
    const auto fallo = fallo_de([&] { escribir_en_dispositivo(dispositivo, datos); });
    // Set even when the write failed, so the reader stops instead of waiting for bytes that will
    // not come.
    terminado = true;
    impresora.join();
    close(lectura);
    // The message is evaluated only when the check fails, that is, when fallo holds a value.
    EXPECT_FALSE(fallo.has_value()) << fallo->what();
    EXPECT_EQ(recibidos.size(), datos.size());
    EXPECT_TRUE(recibidos == datos);
}

TEST(DispositivoImpresion, ADeviceThatCannotBeWrittenIsSaid)
{
    DirectorioTemporal directorio;
    const fs::path carpeta = directorio.ruta() / "usb";
    fs::create_directory(carpeta);
    const fs::path solo_lectura = directorio.ruta() / "solo_lectura";
    std::ofstream{solo_lectura};
    // This replaces the whole mode, leaving a file that even its owner may not write.
    fs::permissions(solo_lectura, fs::perms::owner_read);
    // Only the file's own permissions keep another user out.
    fs::permissions(directorio.ruta(), fs::perms::others_exec, fs::perm_options::add);
    const fs::path sin_lector = directorio.ruta() / "sin_lector";
    ASSERT_EQ(mkfifo(sin_lector.c_str(), 0600), 0);
    const struct {
        const char* caso;
        fs::path dispositivo;
        const char* motivo;
    } casos[] = {
        {"a printer that is not plugged in leaves no device file", carpeta / "lp0",
         "no existe (¿está conectada la impresora?)"},
        {"a path through a missing folder", directorio.ruta() / "no_hay/lp0",
         "no existe (¿está conectada la impresora?)"},
        {"a folder", carpeta, "es una carpeta, no un dispositivo"},
        {"a device with nothing at the other end", sin_lector, "el dispositivo no está conectado"},
        {"a device this user may not write", solo_lectura, "permiso denegado"},
    };
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.caso);
        // Root is not stopped by file permissions, so under root this one case runs in the
        // unprivileged child.
        const auto explicacion = caso.dispositivo == solo_lectura && geteuid() == 0
                                     ? explicar_sin_privilegios(caso.dispositivo)
                                     : explicar_fallo_dispositivo(caso.dispositivo);
        EXPECT_EQ(explicacion, "no se pudo escribir en " + caso.dispositivo.string() + ": " + caso.motivo);
    }
    // Opening the device must not create it: a regular file left there would swallow later tickets
    // while the printer is unplugged.
    EXPECT_FALSE(fs::exists(carpeta / "lp0"));
}

} // namespace
