// What the PostgreSQL store adds to the contract every store keeps: the setting that chooses it, the
// database it leaves behind, and the tables it refuses.
#include "causa.h"
#include "directorio_temporal.h"
#include "servidor_postgres.h"
#include "sesion_retenida.h"

#include "comun/fallo.h"
#include "store/almacen.h"
#include "store/servidor.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <stop_token>
#include <string>
#include <thread>
#include <vector>

using namespace store;

namespace {

Registro orden(const std::string& nombre)
{
    Registro registro;
    registro.nombre = nombre;
    registro.fecha = "2026-12-15";
    registro.estado = "POR REVISAR";
    registro.monto = std::string("150");
    return registro;
}

// "/tmp/x" as a URI's query value.
std::string codificar(const std::string& texto)
{
    std::string codificado;
    for (const char letra : texto)
        codificado += letra == '/' ? std::string("%2F") : std::string(1, letra);
    return codificado;
}

std::vector<std::string> archivos_en(const std::filesystem::path& carpeta)
{
    std::vector<std::string> archivos;
    for (const auto& entrada : std::filesystem::directory_iterator(carpeta))
        archivos.push_back(entrada.path().filename().string());
    return archivos;
}

class StorePostgres : public testing::Test {
protected:
    void SetUp() override { EXIGIR_SERVIDOR_POSTGRES(); }

    DirectorioTemporal directorio;
};

} // namespace

TEST_F(StorePostgres, TheSettingChoosesTheServerOrAFile)
{
    struct Caso {
        const char* descripcion;
        std::function<std::string(const std::string& base, const std::string& nombre_base)> ajuste;
        bool en_servidor;
    };
    const Caso casos[] = {
        {"a postgresql:// URI names a database on the server",
         [](const std::string&, const std::string& nombre) {
             return "postgresql:///" + nombre + "?host=" + codificar(servidor_postgres::carpeta_socket()) +
                    "&user=bruvela";
         },
         true},
        {"a postgres:// URI too",
         [](const std::string&, const std::string& nombre) {
             return "postgres:///" + nombre + "?host=" + codificar(servidor_postgres::carpeta_socket()) +
                    "&user=bruvela";
         },
         true},
        {"keywords and values name one too", [](const std::string& base, const std::string&) { return base; },
         true},
        {"a path names an SQLite file", [](const std::string&, const std::string&) { return "taller.db"; },
         false},
    };
    for (const Caso& caso : casos) {
        DirectorioTemporal propio;
        const std::string base = servidor_postgres::crear_base();
        const std::string nombre =
            base.substr(base.find("dbname=") + 7, base.find(" user=") - base.find("dbname=") - 7);
        const auto almacen = abrir_almacen(caso.ajuste(base, nombre));
        EXPECT_TRUE(almacen->crear_si_falta({})) << caso.descripcion;
        almacen->insertar(orden("Ana"));
        const bool en_servidor =
            servidor_postgres::consultar(base, "SELECT to_regclass('registros') IS NOT NULL") == "t" &&
            servidor_postgres::consultar(base, "SELECT string_agg(nombre, ',') FROM registros") == "Ana";
        EXPECT_EQ(en_servidor, caso.en_servidor) << caso.descripcion;
        EXPECT_EQ(archivos_en(propio.ruta()).empty(), caso.en_servidor) << caso.descripcion;
    }
}

TEST_F(StorePostgres, AnotherProgramsTableOfTheSameNameIsRefusedAndLeftAsItIs)
{
    struct Caso {
        const char* descripcion;
        const char* tabla;
    };
    const Caso casos[] = {
        {"a table of other columns", "CREATE TABLE registros (id serial PRIMARY KEY, titulo text)"},
        {"the same columns with the amount as a decimal",
         "CREATE TABLE registros (id bigint, nombre text, producto text, fecha text, marca text, falla text, "
         "reparacion text, estado text, monto numeric, monto_texto text, monto_suma float8, version "
         "integer)"},
    };
    for (const Caso& caso : casos) {
        const std::string base = servidor_postgres::crear_base();
        servidor_postgres::ejecutar_sql(base, caso.tabla);
        const auto almacen = abrir_almacen(base);
        EXPECT_TRUE(almacen->existe()) << caso.descripcion;
        EXPECT_FALSE(almacen->crear_si_falta([] { FAIL() << "no welcome for another program's table"; }))
            << caso.descripcion;
        EXPECT_EQ(causa_de([&] { almacen->comprobar_tabla(); }), Causa::tabla_distinta) << caso.descripcion;
        EXPECT_EQ(causa_de([&] { almacen->listar({}, [](const FilaLeida&) {}); }), Causa::tabla_distinta)
            << caso.descripcion;
        EXPECT_EQ(causa_de([&] { almacen->leer(1); }), Causa::tabla_distinta) << caso.descripcion;
        EXPECT_EQ(servidor_postgres::consultar(base, "SELECT count(*) FROM information_schema.tables WHERE "
                                                     "table_schema = 'public'"),
                  "1")
            << caso.descripcion;
    }
}

TEST_F(StorePostgres, AnEmptyDatabaseIsMadeIntoTheStoreAfterTheWelcome)
{
    const std::string base = servidor_postgres::crear_base();
    const auto almacen = abrir_almacen(base);
    EXPECT_FALSE(almacen->existe());
    EXPECT_EQ(causa_de([&] { almacen->listar({}, [](const FilaLeida&) {}); }), Causa::tabla_distinta);
    bool bienvenida_antes = false;
    EXPECT_TRUE(almacen->crear_si_falta([&] { bienvenida_antes = !almacen->existe(); }));
    EXPECT_TRUE(bienvenida_antes);
    EXPECT_TRUE(almacen->existe());
    EXPECT_EQ(servidor_postgres::consultar(base,
                                           "SELECT string_agg(table_name, ',' ORDER BY table_name) FROM "
                                           "information_schema.tables WHERE table_schema = 'public'"),
              "historial,registros,registros_cambios,taller");
}

// Each update counts, whoever makes it, for a check against lost updates.
TEST_F(StorePostgres, EveryUpdateMovesTheOrdersVersion)
{
    const std::string base = servidor_postgres::crear_base();
    const auto almacen = abrir_almacen(base);
    almacen->crear_si_falta({});
    Registro registro = orden("Ana");
    registro.id = almacen->insertar(registro);
    const std::string version = "SELECT version FROM registros WHERE id = " + std::to_string(registro.id);
    EXPECT_EQ(servidor_postgres::consultar(base, version), "1");
    almacen->actualizar(registro);
    servidor_postgres::ejecutar_sql(base, "UPDATE registros SET estado = 'REPARADO'");
    EXPECT_EQ(servidor_postgres::consultar(base, version), "3");
}

TEST_F(StorePostgres, FailuresNameTheirCause)
{
    const std::string base = servidor_postgres::crear_base();
    abrir_almacen(base)->crear_si_falta({});
    struct Caso {
        const char* descripcion;
        std::string ajuste;
        std::optional<Causa> causa;
    };
    servidor_postgres::ejecutar_sql(base, "CREATE ROLE lector LOGIN; GRANT SELECT ON registros TO lector");
    const Caso casos[] = {
        {"a session that may only read refuses the write",
         base + " options='-c default_transaction_read_only=on'", Causa::solo_lectura},
        {"a role that may only read refuses the write", base + " user=lector", Causa::sin_permiso},
        {"a server nobody listens at", "host=/nonexistent dbname=taller", Causa::sin_servidor},
        {"a port nobody listens at", "host=127.0.0.1 port=1 dbname=taller", Causa::sin_servidor},
        {"a database the server does not have", base + " dbname=no_existe", Causa::conexion_rechazada},
        {"a role the server does not know", base + " user=nadie", Causa::conexion_rechazada},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(causa_de([&] { abrir_almacen(caso.ajuste)->insertar(orden("Ana")); }), caso.causa)
            << caso.descripcion;
}

// The desk hears of writes through a connection of its own; when the server ends it, the desk must know
// to make another, or it would wait for notices forever.
TEST_F(StorePostgres, AWatcherWhoseConnectionTheServerEndsSaysSo)
{
    const std::string base = servidor_postgres::crear_base();
    auto almacen = abrir_almacen(base);
    almacen->crear_si_falta({});
    const auto vigia = almacen->vigilar();
    servidor_postgres::ejecutar_sql(
        base, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE query LIKE 'LISTEN%'");
    std::optional<Causa> causa;
    for (int intento = 0; intento < 50 && !causa; ++intento) {
        causa = causa_de([&] { vigia->hubo_cambios(); });
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(causa, Causa::sin_servidor);
}

namespace {

// The sessions the desk holds open on a database, as the server counts them.
std::string sesiones_del_programa(const std::string& base)
{
    return servidor_postgres::consultar(base, "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                              "current_database() AND application_name = 'bruvela'")
        .value_or("?");
}

// Stands between the desk and the server on a socket of its own in `carpeta`: bytes pass both ways at
// once, but a session's close by the server is passed on a second late. A server busy finishing a
// session's exit, or a slow network, leaves the same gap between its last words and the close; held, the
// gap is certain. Told to, it holds back everything the server says, as a server that hung would.
class EnlaceCierreTardio {
public:
    explicit EnlaceCierreTardio(const std::filesystem::path& carpeta) : carpeta_(carpeta)
    {
        const std::filesystem::path servidor = socket_del_servidor();
        escucha_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        const sockaddr_un direccion = direccion_de(carpeta_ / servidor.filename());
        if (escucha_ < 0 ||
            bind(escucha_, reinterpret_cast<const sockaddr*>(&direccion), sizeof direccion) != 0 ||
            listen(escucha_, 8) != 0)
            throw std::runtime_error("no se pudo escuchar en " + carpeta_.string());
        aceptador_ = std::jthread([this, servidor](std::stop_token parar) {
            while (!parar.stop_requested()) {
                const int escritorio = accept(escucha_, nullptr, nullptr);
                if (escritorio < 0)
                    return;
                const int servidor_fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                const sockaddr_un destino = direccion_de(servidor);
                if (connect(servidor_fd, reinterpret_cast<const sockaddr*>(&destino), sizeof destino) != 0) {
                    close(escritorio);
                    close(servidor_fd);
                    continue;
                }
                pasos_.emplace_back([this, escritorio, servidor_fd](std::stop_token fin) {
                    pasar(escritorio, servidor_fd, fin);
                });
            }
        });
    }
    ~EnlaceCierreTardio()
    {
        aceptador_.request_stop();
        shutdown(escucha_, SHUT_RDWR);
        aceptador_.join();
        close(escucha_);
        // Only the acceptor adds to them, and it has ended.
        pasos_.clear();
    }
    EnlaceCierreTardio(const EnlaceCierreTardio&) = delete;
    EnlaceCierreTardio& operator=(const EnlaceCierreTardio&) = delete;

    // The setting `ajuste` made to reach its server through this link.
    std::string ajuste(const std::string& ajuste) const { return ajuste + " host=" + carpeta_.string(); }
    // How many sessions the server closed, all it sent before passed on.
    int cierres_retenidos() const { return cierres_; }
    // Whether what the server says is held back from now on.
    void callar(bool callado) { callado_ = callado; }

private:
    static std::filesystem::path socket_del_servidor()
    {
        for (const auto& entrada : std::filesystem::directory_iterator(servidor_postgres::carpeta_socket()))
            if (entrada.path().filename().string().starts_with(".s.PGSQL.") &&
                entrada.path().extension() != ".lock")
                return entrada.path();
        throw std::runtime_error("no se halla el socket del servidor");
    }
    static sockaddr_un direccion_de(const std::filesystem::path& ruta)
    {
        sockaddr_un direccion{};
        direccion.sun_family = AF_UNIX;
        std::strncpy(direccion.sun_path, ruta.c_str(), sizeof direccion.sun_path - 1);
        return direccion;
    }

    void pasar(int escritorio, int servidor, const std::stop_token& fin)
    {
        std::array<char, 65536> bytes;
        bool servidor_abierto = true;
        std::chrono::steady_clock::time_point cierre;
        while (!fin.stop_requested() &&
               (servidor_abierto || std::chrono::steady_clock::now() - cierre < std::chrono::seconds(1))) {
            pollfd esperas[] = {{escritorio, POLLIN, 0},
                                {servidor_abierto && !callado_ ? servidor : -1, POLLIN, 0}};
            if (poll(esperas, 2, 50) <= 0)
                continue;
            if (esperas[0].revents) {
                const ssize_t leidos = read(escritorio, bytes.data(), bytes.size());
                if (leidos <= 0)
                    break;
                if (servidor_abierto)
                    send(servidor, bytes.data(), static_cast<std::size_t>(leidos), MSG_NOSIGNAL);
            }
            if (esperas[1].revents) {
                const ssize_t leidos = read(servidor, bytes.data(), bytes.size());
                if (leidos > 0) {
                    send(escritorio, bytes.data(), static_cast<std::size_t>(leidos), MSG_NOSIGNAL);
                } else {
                    servidor_abierto = false;
                    cierre = std::chrono::steady_clock::now();
                    ++cierres_;
                }
            }
        }
        close(escritorio);
        close(servidor);
    }

    std::filesystem::path carpeta_;
    int escucha_ = -1;
    std::atomic<int> cierres_ = 0;
    std::atomic<bool> callado_ = false;
    std::vector<std::jthread> pasos_;
    std::jthread aceptador_;
};

} // namespace

// A desk makes one connection and keeps it; one the server ended meanwhile (a restart, an idle timeout,
// an administrator) is replaced without failing the action that finds it gone, whether the socket's close
// came with the server's last words or has not come yet.
TEST_F(StorePostgres, TheStoreKeepsOneConnectionAndReplacesOneTheServerEnded)
{
    for (const bool cierre_retenido : {false, true}) {
        SCOPED_TRACE(cierre_retenido ? "the close held back" : "the close with the last words");
        const std::string base = servidor_postgres::crear_base();
        std::optional<EnlaceCierreTardio> enlace;
        if (cierre_retenido)
            enlace.emplace(directorio.ruta());
        const auto almacen = abrir_almacen(enlace ? enlace->ajuste(base) : base);
        almacen->crear_si_falta({});
        Registro registro = orden("Ana");
        registro.id = almacen->insertar(registro);
        for (int vuelta = 0; vuelta < 2; ++vuelta) {
            EXPECT_TRUE(almacen->actualizar(registro));
            EXPECT_TRUE(almacen->leer(registro.id));
            almacen->listar({}, [](const FilaLeida&) {});
            EXPECT_EQ(sesiones_del_programa(base), "1") << "vuelta " << vuelta;
            servidor_postgres::ejecutar_sql(base, "SELECT pg_terminate_backend(pid) FROM pg_stat_activity "
                                                  "WHERE application_name = 'bruvela'");
            for (int espera = 0; espera < 100 && (sesiones_del_programa(base) != "0" ||
                                                  (enlace && enlace->cierres_retenidos() <= vuelta));
                 ++espera)
                std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        EXPECT_NE(almacen->insertar(orden("Bea")), 0);
    }
}

// A write the server refuses after it locked the order must not keep the lock, nor a transaction open,
// while the desk sits idle: the other counters would wait on that order until this one's next action.
TEST_F(StorePostgres, AWriteThatFailsMidwayLeavesNoLockBehind)
{
    struct Caso {
        const char* descripcion;
        std::function<void(Almacen&, const Registro&)> escribir;
    };
    const Caso casos[] = {
        {"an update", [](Almacen& almacen, const Registro& registro) { almacen.actualizar(registro); }},
        {"a checked update",
         [](Almacen& almacen, const Registro& registro) {
             Leida leida;
             leida.registro = registro;
             leida.version = 1;
             almacen.actualizar_si_intacta(registro, leida);
         }},
        {"a delete", [](Almacen& almacen, const Registro& registro) { almacen.eliminar(registro.id); }},
    };
    for (const Caso& caso : casos) {
        const std::string base = servidor_postgres::crear_base();
        const auto almacen = abrir_almacen(base);
        almacen->crear_si_falta({});
        Registro registro = orden("Ana");
        registro.id = almacen->insertar(registro);
        // The history's row is written last, after the order was locked and changed.
        servidor_postgres::ejecutar_sql(
            base, "CREATE FUNCTION negar() RETURNS trigger LANGUAGE plpgsql AS "
                  "$$ BEGIN RAISE EXCEPTION 'negado'; END $$; "
                  "CREATE TRIGGER negar BEFORE INSERT ON historial FOR EACH ROW EXECUTE FUNCTION negar()");
        EXPECT_THROW(caso.escribir(*almacen, registro), Fallo) << caso.descripcion;
        EXPECT_EQ(servidor_postgres::consultar(base,
                                               "SELECT count(*) FROM pg_stat_activity WHERE datname = "
                                               "current_database() AND state LIKE 'idle in transaction%'"),
                  "0")
            << caso.descripcion;
        EXPECT_EQ(servidor_postgres::consultar(base, "SELECT id FROM registros WHERE id = " +
                                                         std::to_string(registro.id) + " FOR UPDATE NOWAIT"),
                  std::to_string(registro.id))
            << caso.descripcion;
        servidor_postgres::ejecutar_sql(base, "DROP TRIGGER negar ON historial");
        registro.estado = "REPARADO";
        EXPECT_TRUE(almacen->actualizar(registro)) << caso.descripcion;
        EXPECT_EQ(almacen->leer(registro.id)->estado, "REPARADO") << caso.descripcion;
    }
}

// An order another session keeps locked (a counter saving it, or one that died midway) is waited for a
// few seconds, then the save fails with its cause: the window is never held for as long as the lock.
TEST_F(StorePostgres, AnOrderLockedElsewhereFailsTheSaveAfterAFewSeconds)
{
    const std::string base = servidor_postgres::crear_base();
    const auto almacen = abrir_almacen(base);
    almacen->crear_si_falta({});
    Registro registro = orden("Ana");
    registro.id = almacen->insertar(registro);
    std::optional<SesionRetenida> otra_caja(std::in_place, base, "SELECT * FROM registros FOR UPDATE");
    registro.estado = "REPARADO";
    try {
        almacen->actualizar(registro);
        ADD_FAILURE() << "saved over a lock held elsewhere";
    } catch (const Fallo& fallo) {
        EXPECT_EQ(fallo.causa(), Causa::orden_ocupada) << fallo.what();
    }
    otra_caja.reset();
    EXPECT_TRUE(almacen->actualizar(registro)) << "the store's connection is usable afterwards";
}

// A server that hangs in the middle of a statement keeps the connection open and says nothing: the
// action fails once it has been silent for a while, and the next one works on a new connection.
TEST_F(StorePostgres, AServerThatStopsAnsweringFailsTheActionAfterAWhile)
{
    const std::string base = servidor_postgres::crear_base();
    abrir_almacen(base)->crear_si_falta({});
    EnlaceCierreTardio enlace(directorio.ruta());
    const auto almacen = abrir_almacen(enlace.ajuste(base));
    Registro registro = orden("Ana");
    registro.id = almacen->insertar(registro);

    enlace.callar(true);
    // A store that waited for ever would hear the server again after 45 s: the test fails, never hangs.
    std::jthread hablar([&](std::stop_token fin) {
        for (int paso = 0; paso < 450 && !fin.stop_requested(); ++paso)
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        enlace.callar(false);
    });
    registro.estado = "REPARADO";
    EXPECT_EQ(causa_de([&] { almacen->actualizar(registro); }), Causa::sin_servidor);
    hablar.request_stop();
    hablar.join();
    EXPECT_EQ(almacen->leer(registro.id)->estado, "POR REVISAR") << "nothing of the failed action is stored";
}

// The setting is stored in the clear; a password there would be too. One libpq cannot read is refused
// without a word of it: it may hold the password where libpq could not find it.
TEST_F(StorePostgres, ASettingWithAPasswordIsRefusedWithoutRepeatingIt)
{
    const std::string base = servidor_postgres::crear_base();
    struct Caso {
        const char* descripcion;
        std::string ajuste;
        std::string contrasena; // what no text may repeat
    };
    const Caso casos[] = {
        {"a password keyword is refused", base + " password=secreto", "secreto"},
        {"a password in a URI is refused", "postgresql://bruvela:secreto@localhost/taller", "secreto"},
        {"a URI whose password has a bare '%' is refused unread", "postgresql://caja:50%off@localhost/taller",
         "50%off"},
        {"a URI whose password hides the host is refused unread", "postgresql://caja:50%off@[::1/taller",
         "50%off"},
        {"a password left unquoted after a quote is refused unread", base + " password='50%off", "50%off"},
        {"a password where a keyword should be is refused unread", base + " 50%off", "50%off"},
        {"a URI with the password as a parameter of its own is refused unread",
         "postgresql://localhost/taller?50%off", "50%off"},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        testing::internal::CaptureStderr();
        try {
            abrir_almacen(caso.ajuste)->crear_si_falta({});
            ADD_FAILURE() << "accepted a password";
        } catch (const Fallo& fallo) {
            EXPECT_EQ(std::string(fallo.what()).find(caso.contrasena), std::string::npos) << fallo.what();
            EXPECT_EQ(fallo.causa(), Causa::desconocida);
        }
        const PruebaConexion prueba = probar_conexion(caso.ajuste);
        EXPECT_EQ(prueba.resultado, PruebaConexion::Resultado::otra);
        EXPECT_EQ(prueba.detalle.find(caso.contrasena), std::string::npos) << prueba.detalle;
        const std::string errores = testing::internal::GetCapturedStderr();
        EXPECT_EQ(errores.find(caso.contrasena), std::string::npos) << errores;
    }
    EXPECT_EQ(servidor_postgres::consultar(base, "SELECT to_regclass('registros')::text"), std::nullopt);
}

// A '%' written as it is in a URI is said as the fault it is.
TEST_F(StorePostgres, ABarePercentInAURIIsSaidAsTheFault)
{
    try {
        abrir_almacen("postgresql://caja:50%off@localhost/taller")->crear_si_falta({});
        ADD_FAILURE() << "opened a URI libpq cannot read";
    } catch (const Fallo& fallo) {
        EXPECT_EQ(std::string(fallo.what()),
                  "el ajuste de conexión a PostgreSQL no se entiende: tiene un «%» que no va seguido de dos "
                  "cifras hexadecimales; un «%» se escribe %25 (libpq: invalid percent-encoded token: …)");
    }
}

// No row reaches the visitor, so only the server, told to cancel, can stop it.
TEST_F(StorePostgres, AStopRequestCancelsAStatementTheServerIsStillRunning)
{
    const std::string base = servidor_postgres::crear_base();
    const auto almacen = abrir_almacen(base);
    almacen->crear_si_falta({});
    servidor_postgres::ejecutar_sql(base,
                                    "INSERT INTO registros (nombre, falla, monto) "
                                    "SELECT 'Ana', repeat('x', 1000000), 1 FROM generate_series(1, 200)");
    std::stop_source parar;
    std::thread pedir([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        parar.request_stop();
    });
    int filas = 0;
    EXPECT_THROW(almacen->listar(
                     {Falla, "zzz"}, [&](const FilaLeida&) { ++filas; }, parar.get_token()),
                 LecturaInterrumpida);
    pedir.join();
    EXPECT_EQ(filas, 0);
    // The cancel sent for the listing must not reach the next action.
    for (int vez = 0; vez < 3; ++vez)
        EXPECT_EQ(almacen->leer(200)->nombre, "Ana");
}

// Every counter prints the heading the server keeps; a file keeps none, its details being taller.ini.
TEST_F(StorePostgres, TheWorkshopsDetailsAreKeptOnTheServerForEveryCounter)
{
    const std::string base = servidor_postgres::crear_base();
    auto almacen = abrir_almacen(base);
    almacen->crear_si_falta({});
    EXPECT_EQ(almacen->leer_taller(), std::nullopt);
    const TallerServidor casos[] = {
        {"Taller Ñandú",
         {"Av. Siempre Viva 742", "", "Tel. 555-0101"},
         {"Garantía de 30 días.", "", "Sin IVA."}},
        {"Otro nombre", {"", "", ""}, {}},
    };
    for (const TallerServidor& taller : casos) {
        EXPECT_TRUE(almacen->guardar_taller(taller));
        EXPECT_EQ(abrir_almacen(base)->leer_taller(), taller) << taller.nombre;
    }
    auto archivo = abrir_almacen("midata.db");
    archivo->crear_si_falta({});
    EXPECT_FALSE(archivo->guardar_taller(casos[0]));
    EXPECT_EQ(archivo->leer_taller(), std::nullopt);
}
