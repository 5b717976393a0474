/*
 * Runs one private PostgreSQL server for the test process and hands out fresh databases on it. The
 * first call that needs the server builds the static Servidor, which finds the programs, runs
 * initdb, launches postgres and waits until it accepts connections. A failed start is kept as
 * text, which explicar_ausencia returns and crear_base throws. The settings from crear_base then
 * go to ejecutar_sql and consultar, which open a new connection for each call.
 */
#include "servidor_postgres.h"

#include "proceso_prueba.h"

#include <libpq-fe.h>

#include <pwd.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <vector>

namespace servidor_postgres {

namespace {

namespace fs = std::filesystem;

// Given to initdb as the superuser and put in every setting; it need not exist as a system
// account, because initdb is told to trust local connections.
constexpr const char* usuario = "bruvela";

// The newest server installed the Debian way, else whatever initdb the PATH finds.
std::optional<fs::path> buscar_programas()
{
    // A folder named by the variable wins over any search; the constructor checks that it holds
    // both programs.
    if (const char* propia = std::getenv("BRUVELA_PG_BIN"))
        return fs::path(propia);
    std::optional<fs::path> elegida;
    int version_elegida = 0;
    // With an error code, a missing folder gives an empty loop instead of an exception, and the
    // search goes on to PATH.
    std::error_code error;
    for (const auto& entrada : fs::directory_iterator("/usr/lib/postgresql", error)) {
        const fs::path bin = entrada.path() / "bin";
        // Compared as numbers, so 10 beats 9, which text order would reverse. A name that is not a
        // number gives 0 and is not chosen.
        const int version = std::atoi(entrada.path().filename().c_str());
        if (fs::exists(bin / "initdb") && fs::exists(bin / "postgres") && version > version_elegida) {
            elegida = bin;
            version_elegida = version;
        }
    }
    if (elegida)
        return elegida;
    // Both programs must sit in the same folder, so that initdb and postgres are of one version;
    // the first such folder in PATH order wins.
    if (const char* ruta = std::getenv("PATH")) {
        std::stringstream partes(ruta);
        std::string carpeta;
        while (std::getline(partes, carpeta, ':'))
            if (fs::exists(fs::path(carpeta) / "initdb") && fs::exists(fs::path(carpeta) / "postgres"))
                return fs::path(carpeta);
    }
    return std::nullopt;
}

using proceso_prueba::Identidad;

// The user the server runs as: this one, or "nobody" under root.
Identidad identidad_servidor()
{
    Identidad identidad;
    if (geteuid() != 0)
        return identidad;
    // getpwnam returns storage that a later call may overwrite, so the two ids are copied out at
    // once.
    const passwd* nadie = getpwnam("nobody");
    if (!nadie)
        throw std::runtime_error("se corre como root y no existe el usuario nobody para el servidor");
    identidad = {true, nadie->pw_uid, nadie->pw_gid};
    return identidad;
}

// Owns the postgres process, its folder and the counter of database names. A failed start ends in
// `ausencia_` instead of an exception, so the static is built once and the start is not repeated
// for every test.
class Servidor {
public:
    Servidor()
    {
        const auto programas = buscar_programas();
        if (!programas || !fs::exists(*programas / "initdb") || !fs::exists(*programas / "postgres")) {
            ausencia_ =
                "no se encuentran initdb y postgres (instale el paquete postgresql o indique su carpeta "
                "en BRUVELA_PG_BIN)";
            return;
        }
        try {
            iniciar(*programas);
        } catch (const std::exception& error) {
            ausencia_ = error.what();
        }
    }

    ~Servidor()
    {
        // Fast shutdown: sessions are ended, nothing needs keeping.
        proceso_prueba::terminar(proceso_, SIGINT, carpeta_);
    }

    const std::optional<std::string>& ausencia() const { return ausencia_; }
    const fs::path& carpeta() const { return carpeta_; }
    // The host is a folder, which libpq takes as the place of a Unix socket. The user comes last,
    // and rol_con_clave::con_usuario relies on that: it replaces everything after " user=".
    std::string ajuste(const std::string& base) const
    {
        return "host=" + carpeta_.string() + " dbname=" + base + " user=" + usuario;
    }
    int siguiente_base() { return ++bases_; }

private:
    // Under root, folder and log are handed to the server's user first; then initdb must end
    // before postgres opens the data folder it made.
    void iniciar(const fs::path& programas)
    {
        const auto inicio = std::chrono::steady_clock::now();
        const Identidad identidad = identidad_servidor();
        carpeta_ = proceso_prueba::crear_carpeta("bruvela-pg");
        // initdb runs as that user and has to create "datos" in here, which a folder owned by root
        // would not let it do.
        if (identidad.cambiar && chown(carpeta_.c_str(), identidad.uid, identidad.gid) != 0)
            throw std::runtime_error("no se pudo dar la carpeta " + carpeta_.string() + " al usuario nobody");
        const fs::path datos = carpeta_ / "datos";
        const fs::path registro = carpeta_ / "registro.txt";
        // The log is created and given away beforehand, so that the server's user may append to
        // it.
        if (identidad.cambiar) {
            std::ofstream{registro};
            if (chown(registro.c_str(), identidad.uid, identidad.gid) != 0)
                throw std::runtime_error("no se pudo dar " + registro.string() + " al usuario nobody");
        }

        // No fsync anywhere: the data dies with the test.
        const pid_t initdb =
            proceso_prueba::lanzar({(programas / "initdb").string(), "-D", datos.string(), "-U", usuario,
                                    "-A", "trust", "-E", "UTF8", "--locale=C", "--no-sync"},
                                   registro, SIGQUIT, identidad);
        if (!proceso_prueba::esperar_exito(initdb))
            throw std::runtime_error("initdb falló:\n" + proceso_prueba::leer_archivo(registro));

        // An empty listen_addresses means no TCP port at all, so parallel test processes cannot
        // clash over one; -k puts the socket in this server's own folder.
        proceso_ = proceso_prueba::lanzar({(programas / "postgres").string(), "-D", datos.string(), "-k",
                                           carpeta_.string(), "-c", "listen_addresses=", "-c", "fsync=off",
                                           "-c", "synchronous_commit=off", "-c", "full_page_writes=off"},
                                          registro, SIGQUIT, identidad);
        const std::string conexion = ajuste("postgres");
        // PQping needs no valid login and reports OK only once connections are accepted; a server
        // still starting up answers with another status and is asked again.
        proceso_prueba::esperar_respuesta(
            proceso_, [&] { return PQping(conexion.c_str()) == PQPING_OK; }, std::chrono::seconds(60),
            "el servidor PostgreSQL", [&] { return proceso_prueba::leer_archivo(registro); });
        const auto demora =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - inicio);
        std::fprintf(stderr, "servidor PostgreSQL de prueba listo en %lld ms\n",
                     static_cast<long long>(demora.count()));
    }

    std::optional<std::string> ausencia_;
    fs::path carpeta_;
    pid_t proceso_ = 0;
    int bases_ = 0;
};

// The first call blocks until the server answers or its start fails. It belongs on the main
// thread, because the server is killed when the thread that launched it ends.
Servidor& servidor()
{
    static Servidor unico;
    return unico;
}

struct Cerrar {
    void operator()(PGconn* conexion) const { PQfinish(conexion); }
};
struct Liberar {
    void operator()(PGresult* resultado) const { PQclear(resultado); }
};

// One connection per call, closed on return, so SET and temporary tables do not last to the next
// call. The result stays valid afterwards, since libpq keeps it apart from the connection. Several
// statements in one text share a transaction unless they open their own, and only the last one's
// result comes back.
std::unique_ptr<PGresult, Liberar> correr(const std::string& ajuste, const std::string& sql)
{
    const std::unique_ptr<PGconn, Cerrar> conexion(PQconnectdb(ajuste.c_str()));
    // libpq returns a connection object even when connecting fails, and the reason is read from
    // it.
    if (PQstatus(conexion.get()) != CONNECTION_OK)
        throw std::runtime_error("no se pudo conectar: " + std::string(PQerrorMessage(conexion.get())));
    std::unique_ptr<PGresult, Liberar> resultado(PQexec(conexion.get(), sql.c_str()));
    const ExecStatusType estado = PQresultStatus(resultado.get());
    // Statements without rows end in the first status and queries in the second, even with zero
    // rows; any other status throws.
    if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK)
        throw std::runtime_error(sql + ": " + PQresultErrorMessage(resultado.get()));
    return resultado;
}

} // namespace

std::optional<std::string> explicar_ausencia()
{
    return servidor().ausencia();
}

bool exigir_servidor()
{
    const char* ci = std::getenv("CI");
    return ci && std::string(ci) == "true";
}

// The names run prueba_1, prueba_2 and so on. CREATE DATABASE is sent alone because PostgreSQL
// refuses it inside a transaction block, and through "postgres", a database initdb makes. None is
// dropped here; they go with the server's folder.
std::string crear_base()
{
    Servidor& unico = servidor();
    if (unico.ausencia())
        throw std::runtime_error(*unico.ausencia());
    const std::string nombre = "prueba_" + std::to_string(unico.siguiente_base());
    correr(unico.ajuste("postgres"), "CREATE DATABASE " + nombre);
    return unico.ajuste(nombre);
}

std::string carpeta_socket()
{
    return servidor().carpeta().string();
}

void ejecutar_sql(const std::string& ajuste, const std::string& sql)
{
    correr(ajuste, sql);
}

// NULL needs its own test, as PQgetvalue gives an empty text for it too. The value is copied
// because it belongs to the result, freed on return.
std::optional<std::string> consultar(const std::string& ajuste, const std::string& sql)
{
    const auto resultado = correr(ajuste, sql);
    if (PQntuples(resultado.get()) == 0 || PQgetisnull(resultado.get(), 0, 0))
        return std::nullopt;
    return std::string(PQgetvalue(resultado.get(), 0, 0));
}

} // namespace servidor_postgres
