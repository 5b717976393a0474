/*
 * Runs one private cupsd for the test process and gives tests queues whose printed bytes land in
 * files. The first call that needs the server builds the static Servidor, which writes its
 * configuration, launches cupsd, waits for an answer and points CUPS_SERVER at the socket. A
 * failed start is kept as text for explicar_ausencia, so ask that before making queues. Queue
 * changes run CUPS's own command-line programs as child processes, while job counts go through
 * libcups on a direct connection. Reading a queue's output first polls those counts until no job
 * is active.
 */
#include "servidor_cups.h"

#include "proceso_prueba.h"

#include <cups/cups.h>

#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace servidor_cups {

namespace {

namespace fs = std::filesystem;

const fs::path cupsd = "/usr/sbin/cupsd";
const fs::path lpadmin = "/usr/sbin/lpadmin";

// The printer of every queue: appends what it is handed to the file its device URI names
// (archivo:/ruta), the copies asked when it reads the spooled file itself, as the usb backend does.
// CUPS 2.4 hands a raw queue whose device is a "file:" URI to no program at all, so that nothing would
// ever reach the file.
constexpr const char* programa_impresora = R"(#!/bin/sh
if [ $# -eq 0 ]; then
    echo 'direct archivo "Unknown" "Archivo de prueba"'
    exit 0
fi
ruta="${DEVICE_URI#archivo:}"
if [ $# -ge 6 ]; then
    i=0
    while [ "$i" -lt "$4" ]; do
        cat "$6" >> "$ruta" || exit 1
        i=$((i + 1))
    done
else
    cat >> "$ruta" || exit 1
fi
)";

// The folder of CUPS's own programs, where the server finds cups-exec and the filters.
fs::path buscar_programas_cups()
{
    // The first folder that really holds cups-exec wins, since distributions differ on where they
    // install it.
    for (const char* carpeta : {"/usr/lib/cups", "/usr/libexec/cups"})
        if (fs::exists(fs::path(carpeta) / "daemon" / "cups-exec"))
            return carpeta;
    throw std::runtime_error("no se encuentra cups-exec en /usr/lib/cups ni en /usr/libexec/cups");
}

// Replaces the file's contents. The flush comes before the check because a write error may show
// only when the buffer goes out; a file that could not be opened fails the same check.
void escribir(const fs::path& ruta, const std::string& texto)
{
    std::ofstream archivo(ruta, std::ios::binary);
    archivo << texto;
    if (!archivo.flush())
        throw std::runtime_error("no se pudo escribir " + ruta.string());
}

struct CerrarHttp {
    void operator()(http_t* http) const { httpClose(http); }
};

// Owns the cupsd process and its folder. Its constructor turns a failed start into `ausencia_`
// instead of throwing: a static whose constructor throws is built again on the next call, so every
// test would repeat the failed start.
class Servidor {
public:
    Servidor()
    {
        if (!fs::exists(cupsd) || !fs::exists(lpadmin)) {
            ausencia_ = "no se encuentran " + cupsd.string() + " y " + lpadmin.string() +
                        " (instale el paquete cups)";
            return;
        }
        // Because the exception stops here, the object counts as built and its destructor still
        // runs, handing over whatever folder and process the start got as far as making.
        try {
            iniciar();
        } catch (const std::exception& error) {
            ausencia_ = error.what();
        }
    }

    ~Servidor() { proceso_prueba::terminar(proceso_, SIGTERM, carpeta_); }

    const std::optional<std::string>& ausencia() const { return ausencia_; }
    const fs::path& carpeta() const { return carpeta_; }
    fs::path socket() const { return carpeta_ / "cups.sock"; }

    // Runs one of CUPS's command-line programs on this server; throws with what it said when it fails.
    void correr(const std::vector<std::string>& argumentos) const
    {
        if (ausencia_)
            throw std::runtime_error(*ausencia_);
        // The log is opened for appending, so the previous command's output is removed first; an
        // error then quotes only the command that failed. Waiting for the program to end means the
        // queue change is done when this returns.
        const fs::path registro = carpeta_ / "ordenes.txt";
        fs::remove(registro);
        if (!proceso_prueba::esperar_exito(proceso_prueba::lanzar(argumentos, registro, SIGTERM)))
            throw std::runtime_error(argumentos.front() + " falló:\n" +
                                     proceso_prueba::leer_archivo(registro));
    }

    // A new connection owned by the caller, or null when the server does not answer within
    // `espera_ms`. Given a path as host, libcups connects to a Unix socket and the port 0 is not
    // used; `cancelar` stays 0, so only the time limit cuts the attempt short.
    std::unique_ptr<http_t, CerrarHttp> conectar(int espera_ms) const
    {
        int cancelar = 0;
        return std::unique_ptr<http_t, CerrarHttp>(httpConnect2(
            socket().c_str(), 0, nullptr, AF_LOCAL, HTTP_ENCRYPTION_NEVER, 1, espera_ms, &cancelar));
    }

private:
    // The order matters: folders, backend and both configuration files must exist before cupsd is
    // launched, and the environment is changed only once it answers, so a failed start leaves
    // CUPS_SERVER as it was.
    void iniciar()
    {
        const auto inicio = std::chrono::steady_clock::now();
        const fs::path programas = buscar_programas_cups();
        carpeta_ = proceso_prueba::crear_carpeta("bruvela-cups");
        // The server's helpers run as its unprivileged user and read from here.
        fs::permissions(carpeta_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
        // Creating bin/backend also creates bin, which the links below need. It is a real folder,
        // not a link, so the system's backends are not offered to this server.
        for (const char* sub : {"spool", "cache", "state", "log", "tmp", "ppd", "bin/backend"})
            fs::create_directories(carpeta_ / sub);
        // Its own backends beside the system's other programs.
        for (const char* sub : {"filter", "daemon", "cgi-bin", "monitor", "notifier", "driver"})
            if (fs::exists(programas / sub))
                fs::create_directory_symlink(programas / sub, carpeta_ / "bin" / sub);
        // CUPS picks the backend by the scheme of the device URI, so this file name must stay
        // equal to the "archivo:" that crear_cola writes.
        const fs::path impresora = carpeta_ / "bin/backend/archivo";
        escribir(impresora, programa_impresora);
        // Only owner permissions: the server runs such a backend as root, which may write the files here.
        fs::permissions(impresora, fs::perms::owner_all);

        const std::string c = carpeta_.string();
        // The socket path must match socket(). With no authentication type and no Require line in
        // the policy, lpadmin and the other commands can change queues without being asked for a
        // password.
        escribir(carpeta_ / "cupsd.conf", "Listen " + c +
                                              "/cups.sock\n"
                                              "Browsing No\n"
                                              "BrowseLocalProtocols none\n"
                                              "WebInterface No\n"
                                              "LogLevel info\n"
                                              "DefaultAuthType None\n"
                                              "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                              "<Policy default>\n  <Limit All>\n    Order deny,allow\n"
                                              "  </Limit>\n</Policy>\n");
        // Spool, cache, state and logs all point into the folder, so they go when it is removed.
        // The subfolders named here are the ones created above.
        escribir(carpeta_ / "cups-files.conf",
                 "ServerRoot " + c + "\nServerBin " + c + "/bin\nRequestRoot " + c + "/spool\nTempDir " + c +
                     "/tmp\nCacheDir " + c + "/cache\nStateDir " + c + "/state\nAccessLog " + c +
                     "/log/access_log\nErrorLog " + c + "/log/error_log\nPageLog " + c +
                     "/log/page_log\nPrintcap " + c + "/printcap\nSystemGroup root\nSyncOnClose No\n");

        const fs::path registro = carpeta_ / "salida.txt";
        // With -f cupsd stays in the foreground; otherwise it would detach, and `proceso_` would
        // name a process that had already ended.
        proceso_ = proceso_prueba::lanzar(
            {cupsd.string(), "-f", "-c", c + "/cupsd.conf", "-s", c + "/cups-files.conf"}, registro, SIGTERM);
        // Each probe is a connection of up to 100 ms, repeated for at most 30 seconds. The
        // explanation joins the program's output and its error log, as a bad start may be told in
        // either.
        proceso_prueba::esperar_respuesta(
            proceso_, [&] { return conectar(100) != nullptr; }, std::chrono::seconds(30), "cupsd",
            [&] {
                return proceso_prueba::leer_archivo(registro) +
                       proceso_prueba::leer_archivo(carpeta_ / "log/error_log");
            });
        // The tests' server is the only print system the process sees, with no default chosen for it.
        setenv("CUPS_SERVER", socket().c_str(), 1);
        // libcups looks at these two before the server's own default, so a value inherited from
        // the shell would override hacer_predeterminada.
        unsetenv("LPDEST");
        unsetenv("PRINTER");
        const auto demora =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        std::fprintf(stderr, "servidor CUPS de prueba listo en %lld ms\n",
                     static_cast<long long>(demora.count()));
    }

    // Empty only when the server came up.
    std::optional<std::string> ausencia_;
    fs::path carpeta_;
    // 0 until cupsd is launched, and again if it ended before answering.
    pid_t proceso_ = 0;
};

// Built on the first call, which blocks until cupsd answers or the start fails, and destroyed at
// normal process exit. That first call belongs on the main thread, because cupsd dies with the
// thread that launched it.
Servidor& servidor()
{
    static Servidor unico;
    return unico;
}

// Both the queue's device URI and leer_impreso take the path from here: a queue "caja" prints to
// caja.out in the server's folder.
fs::path archivo_de(const std::string& nombre)
{
    return servidor().carpeta() / (nombre + ".out");
}

// Counts the jobs of all users on one queue; `cuales` is one of the CUPS_WHICHJOBS values. CUPS
// also lists cancelled and aborted jobs as completed, hence the check of the state: two printed
// jobs and one cancelled count as 2.
int contar_trabajos(const std::string& nombre, int cuales)
{
    const auto http = servidor().conectar(5000);
    if (!http)
        throw std::runtime_error("no se pudo conectar con el servidor CUPS de prueba");
    cups_job_t* trabajos = nullptr;
    const int cuantos = cupsGetJobs2(http.get(), &trabajos, nombre.c_str(), 0, cuales);
    int contados = 0;
    for (int i = 0; i < cuantos; ++i)
        if (cuales != CUPS_WHICHJOBS_COMPLETED || trabajos[i].state == IPP_JSTATE_COMPLETED)
            ++contados;
    cupsFreeJobs(cuantos, trabajos);
    return contados;
}

} // namespace

std::optional<std::string> explicar_ausencia()
{
    return servidor().ausencia();
}

// Only the exact text "true" counts; an unset CI or "1" gives false.
bool exigir_servidor()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// The file is emptied before the queue exists, so leer_impreso finds one even when nothing was
// printed. In lpadmin, -E after -p enables the queue and accepts jobs; before it, the same option
// asks for encryption.
void crear_cola(const std::string& nombre)
{
    escribir(archivo_de(nombre), "");
    // Raw queues are deprecated in CUPS 2.4 (lpadmin says so) but still made and printed.
    servidor().correr({lpadmin.string(), "-p", nombre, "-E", "-v", "archivo:" + archivo_de(nombre).string(),
                       "-m", "raw", "-D", "Impresora de prueba " + nombre});
}

void hacer_predeterminada(const std::string& nombre)
{
    servidor().correr({lpadmin.string(), "-d", nombre});
}

// Waiting jobs still count as active, so leer_impreso on a paused queue that has any runs into its
// time limit and throws.
void pausar(const std::string& nombre)
{
    servidor().correr({"/usr/sbin/cupsdisable", nombre});
}

// Jobs taken before this are still printed.
void rechazar_trabajos(const std::string& nombre)
{
    servidor().correr({"/usr/sbin/cupsreject", nombre});
}

// The backend appends while its job is active, so reading earlier could give a cut-off ticket. A
// queue without jobs returns at once, with no bytes.
std::vector<unsigned char> leer_impreso(const std::string& nombre)
{
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (contar_trabajos(nombre, CUPS_WHICHJOBS_ACTIVE) > 0) {
        if (std::chrono::steady_clock::now() > limite)
            throw std::runtime_error("la cola " + nombre + " no terminó sus trabajos en medio minuto:\n" +
                                     proceso_prueba::leer_archivo(servidor().carpeta() / "log/error_log"));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    std::ifstream archivo(archivo_de(nombre), std::ios::binary);
    return {std::istreambuf_iterator<char>(archivo), std::istreambuf_iterator<char>()};
}

int contar_trabajos_completos(const std::string& nombre)
{
    return contar_trabajos(nombre, CUPS_WHICHJOBS_COMPLETED);
}

fs::path carpeta()
{
    return servidor().carpeta();
}

} // namespace servidor_cups
