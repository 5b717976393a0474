#include "conexion.h"

#include "contrasenas.h"

#include "comun/fallo.h"
#include "store/almacen.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cctype>
#include <cerrno>
#include <cstring>
#include <memory>
#include <string_view>
#include <utility>

#include <poll.h>

namespace store::postgres {

namespace {

struct LiberarResultado {
    void operator()(PGresult* resultado) const { PQclear(resultado); }
};
using Resultado = std::unique_ptr<PGresult, LiberarResultado>;

struct LiberarOpciones {
    void operator()(PQconninfoOption* opciones) const { PQconninfoFree(opciones); }
};

// A connection that cannot be made keeps waiting forever by default; the user should hear of a server
// that is gone within seconds. The setting may still say otherwise.
constexpr const char* espera_conexion_s = "10";
// A kept connection whose server vanished without a word (a cable pulled, the machine off) is found
// out within about a minute by keepalives, and a statement sent to it fails after 30 s unanswered by
// the network, instead of waiting for the system's defaults of hours.
constexpr const char* keepalive_inactivo_s = "30";
constexpr const char* keepalive_intervalo_s = "10";
constexpr const char* keepalive_intentos = "3";
constexpr const char* espera_envio_ms = "30000";
// A server that stops answering in the middle of a statement (its machine hung, its processes stopped)
// keeps the connection open and says nothing; the statement fails after this long without a byte.
constexpr int espera_respuesta_ms = 30000;
// An order another counter is saving is waited for a few seconds, then the save fails with its cause
// instead of holding the window; a counter that vanished inside a transaction (a machine off, a cable
// pulled) loses its locks within seconds, not when the server notices hours later.
constexpr const char* limites_sesion = "-c lock_timeout=5s -c idle_in_transaction_session_timeout=15s";

// Binary values are big-endian on the wire.
std::array<char, 8> bytes_de(std::uint64_t valor)
{
    std::array<char, 8> bytes{};
    for (int i = 7; i >= 0; --i, valor >>= 8)
        bytes[static_cast<std::size_t>(i)] = static_cast<char>(valor & 0xff);
    return bytes;
}

std::uint64_t valor_de(const char* bytes)
{
    std::uint64_t valor = 0;
    for (int i = 0; i < 8; ++i)
        valor = (valor << 8) | static_cast<unsigned char>(bytes[i]);
    return valor;
}

Causa causa_de(std::string_view estado)
{
    if (estado == "53100")
        return Causa::disco_lleno;
    if (estado == "25006")
        return Causa::solo_lectura;
    if (estado == "42501")
        return Causa::sin_permiso;
    // The server going down under a statement, or refusing new work while it starts or stops.
    if (estado.starts_with("08") || estado.starts_with("57P"))
        return Causa::sin_servidor;
    // No table of that name, or one without a column the statements name.
    if (estado == "42P01" || estado == "42703")
        return Causa::tabla_distinta;
    if (estado == "3D000")
        return Causa::falta_base;
    if (estado == "55P03")
        return Causa::orden_ocupada;
    if (estado == "40001" || estado == "40P01")
        return Causa::base_ocupada;
    return Causa::desconocida;
}

// Why a connection could not be made. libpq gives no SQLSTATE for it; a server that answered and
// refused the session says so with its severity, in any language, and one that needs a password
// and got none is told apart by libpq itself.
Causa causa_de_conexion(const PGconn* conexion)
{
    if (PQconnectionNeedsPassword(conexion))
        return Causa::conexion_rechazada;
    const std::string_view mensaje = PQerrorMessage(conexion);
    // Starting up or shutting down: it will take the connection shortly.
    if (mensaje.find("starting up") != std::string_view::npos ||
        mensaje.find("shutting down") != std::string_view::npos)
        return Causa::sin_servidor;
    if (mensaje.find("FATAL:") != std::string_view::npos)
        return Causa::conexion_rechazada;
    return Causa::sin_servidor;
}

// libpq's words for a setting it cannot read quote the setting, or the part where it stopped, which may
// be a password: each quoted part, in the quotes of any language libpq speaks, is left out.
std::string callar_citas(std::string_view mensaje)
{
    static constexpr std::pair<std::string_view, std::string_view> comillas[] = {
        {"\"", "\""}, {"«", "»"}, {"“", "”"}, {"„", "“"}, {"‘", "’"}};
    std::string callado;
    std::size_t i = 0;
    while (i < mensaje.size()) {
        const auto cita = std::find_if(std::begin(comillas), std::end(comillas), [&](const auto& par) {
            return mensaje.substr(i).starts_with(par.first);
        });
        if (cita == std::end(comillas)) {
            callado += mensaje[i++];
            continue;
        }
        // An unclosed quote hides all that follows.
        const std::size_t cierre = mensaje.find(cita->second, i + cita->first.size());
        i = cierre == std::string_view::npos ? mensaje.size() : cierre + cita->second.size();
        callado += "…";
    }
    while (!callado.empty() && (callado.back() == '\n' || callado.back() == ' '))
        callado.pop_back();
    return callado;
}

// A '%' in a URI not followed by two hexadecimal digits: a password with a '%' written as it is.
bool tiene_escape_invalido(std::string_view ajuste)
{
    if (!ajuste.starts_with("postgresql://") && !ajuste.starts_with("postgres://"))
        return false;
    for (std::size_t i = ajuste.find('%'); i != std::string_view::npos; i = ajuste.find('%', i + 1))
        if (i + 2 >= ajuste.size() || !std::isxdigit(static_cast<unsigned char>(ajuste[i + 1])) ||
            !std::isxdigit(static_cast<unsigned char>(ajuste[i + 2])))
            return true;
    return false;
}

// The setting is kept in the clear, in the program's settings; a password belongs in libpq's own places.
// No text made here repeats the setting: one libpq cannot read may hold a password it could not find.
void rechazar_contrasena(const std::string& ajuste)
{
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, LiberarOpciones> opciones(
        PQconninfoParse(ajuste.c_str(), &error));
    if (!opciones) {
        const std::string mensaje = error ? callar_citas(error) : "sin memoria";
        PQfreemem(error);
        const std::string sin_entender = "el ajuste de conexión a PostgreSQL no se entiende";
        if (tiene_escape_invalido(ajuste))
            throw Fallo(Causa::desconocida,
                        sin_entender +
                            ": tiene un «%» que no va seguido de dos cifras hexadecimales; "
                            "un «%» se escribe %25 (libpq: " +
                            mensaje + ")");
        throw Fallo(Causa::desconocida, sin_entender + " (libpq: " + mensaje + ")");
    }
    for (const PQconninfoOption* opcion = opciones.get(); opcion->keyword; ++opcion)
        if (std::strcmp(opcion->keyword, "password") == 0 && opcion->val && *opcion->val)
            throw Fallo(Causa::desconocida, "el ajuste de conexión a PostgreSQL incluye una contraseña; "
                                            "guárdela en ~/.pgpass o en el archivo de servicios");
}

} // namespace

bool Fila::es_nulo(int columna) const
{
    return PQgetisnull(resultado_, 0, columna);
}

std::string_view Fila::texto(int columna) const
{
    return {PQgetvalue(resultado_, 0, columna),
            static_cast<std::size_t>(PQgetlength(resultado_, 0, columna))};
}

double Fila::real(int columna) const
{
    return std::bit_cast<double>(valor_de(PQgetvalue(resultado_, 0, columna)));
}

std::int64_t Fila::entero(int columna) const
{
    return static_cast<std::int64_t>(valor_de(PQgetvalue(resultado_, 0, columna)));
}

void Conexion::Cancelar::operator()() const noexcept
{
    char error[256];
    PQcancel(cancelar, error, sizeof error);
}

PGconn* conectar(const std::string& ajuste, const std::optional<std::string>& contrasena)
{
    rechazar_contrasena(ajuste);
    const std::optional<std::string> clave = contrasena ? contrasena : contrasena_de(ajuste);
    // Later keywords win: the setting may change the wait, never the encoding the program speaks. The
    // password goes last, as a parameter, so that it never appears in a text that may be shown.
    const char* claves[] = {"connect_timeout",
                            "keepalives_idle",
                            "keepalives_interval",
                            "keepalives_count",
                            "tcp_user_timeout",
                            "fallback_application_name",
                            "options",
                            "dbname",
                            "client_encoding",
                            clave ? "password" : nullptr,
                            nullptr};
    const char* valores[] = {espera_conexion_s,
                             keepalive_inactivo_s,
                             keepalive_intervalo_s,
                             keepalive_intentos,
                             espera_envio_ms,
                             "bruvela",
                             limites_sesion,
                             ajuste.c_str(),
                             "UTF8",
                             clave ? clave->c_str() : nullptr,
                             nullptr};
    PGconn* conexion = PQconnectdbParams(claves, valores, 1);
    if (!conexion)
        throw Fallo(Causa::desconocida, "no hay memoria para conectar con PostgreSQL");
    return conexion;
}

Conexion::Conexion(const std::string& ajuste) : conexion_(conectar(ajuste))
{
    if (PQstatus(conexion_) != CONNECTION_OK) {
        const Causa causa = causa_de_conexion(conexion_);
        const std::string mensaje = PQerrorMessage(conexion_);
        PQfinish(conexion_);
        throw Fallo(causa, "no se pudo conectar con PostgreSQL: " + mensaje);
    }
    PQsetNoticeReceiver(conexion_, &Conexion::oir_aviso, this);
}

void Conexion::oir_aviso(void* conexion, const PGresult* aviso)
{
    // An error that arrives between statements reaches here; a fatal one is the server's last word.
    const char* gravedad = PQresultErrorField(aviso, PG_DIAG_SEVERITY_NONLOCALIZED);
    if (gravedad && (std::strcmp(gravedad, "FATAL") == 0 || std::strcmp(gravedad, "PANIC") == 0))
        static_cast<Conexion*>(conexion)->despedida_ = true;
}

Conexion::~Conexion()
{
    vigia_.reset();
    // A listing left midway: the server stops sending at once instead of noticing the closed socket. One
    // that stopped answering would not answer a cancel either.
    if (PQtransactionStatus(conexion_) == PQTRANS_ACTIVE && !sin_respuesta_) {
        if (!cancelar_)
            cancelar_ = PQgetCancel(conexion_);
        if (cancelar_)
            Cancelar{cancelar_}();
    }
    if (cancelar_)
        PQfreeCancel(cancelar_);
    PQfinish(conexion_);
}

void Conexion::interrumpir_con(std::stop_token parar)
{
    vigia_.reset();
    interrumpida_ = false;
    parar_ = std::move(parar);
    if (!parar_.stop_possible())
        return;
    if (!cancelar_)
        cancelar_ = PQgetCancel(conexion_);
    if (cancelar_)
        vigia_.emplace(parar_, Cancelar{cancelar_});
}

bool Conexion::dejar_de_interrumpir()
{
    // Waits for a cancel being sent right now to finish.
    vigia_.reset();
    interrumpida_ = interrumpida_ || parar_.stop_requested();
    parar_ = {};
    return interrumpida_;
}

PGresult* Conexion::siguiente()
{
    while (PQisBusy(conexion_)) {
        pollfd espera{PQsocket(conexion_), POLLIN, 0};
        const int listo = poll(&espera, 1, espera_respuesta_ms);
        if (listo < 0 && errno == EINTR)
            continue;
        if (listo == 0) {
            // Whatever it answers later belongs to this statement: the connection is good for nothing more.
            sin_respuesta_ = true;
            throw Fallo(Causa::sin_servidor, "PostgreSQL: el servidor no respondió en " +
                                                 std::to_string(espera_respuesta_ms / 1000) + " s");
        }
        if (!PQconsumeInput(conexion_))
            break; // the failure is PQgetResult's to report
    }
    return PQgetResult(conexion_);
}

void Conexion::deshacer_transaccion() noexcept
{
    if (sin_respuesta_)
        return;
    const PGTransactionStatusType estado = PQtransactionStatus(conexion_);
    if (PQstatus(conexion_) != CONNECTION_OK || (estado != PQTRANS_INTRANS && estado != PQTRANS_INERROR))
        return;
    PQclear(PQexec(conexion_, "ROLLBACK"));
}

bool Conexion::en_reposo()
{
    if (sin_respuesta_ || PQstatus(conexion_) != CONNECTION_OK ||
        PQtransactionStatus(conexion_) != PQTRANS_IDLE)
        return false;
    // A server that ended the session while it sat idle (a restart, an idle timeout) has sent its last
    // words and then closes the socket. One read takes the words, the next finds the socket closed, which
    // turns the connection bad before a statement would fail on it. The socket may not be closed yet,
    // so the words themselves count: parsed while idle, they reach the notice receiver.
    for (int lectura = 0; lectura < 2; ++lectura)
        if (!PQconsumeInput(conexion_))
            return false;
    PQisBusy(conexion_);
    return !despedida_ && PQstatus(conexion_) == CONNECTION_OK;
}

void Conexion::enviar(const char* sql, const std::vector<Dato>& datos)
{
    std::vector<Oid> tipos;
    std::vector<std::array<char, 8>> numeros;
    std::vector<const char*> valores;
    std::vector<int> largos;
    numeros.reserve(datos.size());
    for (const Dato& dato : datos) {
        if (const auto* texto = std::get_if<std::string>(&dato)) {
            tipos.push_back(tipo_text);
            valores.push_back(texto->data());
            largos.push_back(static_cast<int>(texto->size()));
        } else if (const auto* real = std::get_if<double>(&dato)) {
            tipos.push_back(tipo_float8);
            valores.push_back(numeros.emplace_back(bytes_de(std::bit_cast<std::uint64_t>(*real))).data());
            largos.push_back(8);
        } else if (const auto* entero = std::get_if<std::int64_t>(&dato)) {
            tipos.push_back(tipo_int8);
            valores.push_back(numeros.emplace_back(bytes_de(static_cast<std::uint64_t>(*entero))).data());
            largos.push_back(8);
        } else {
            tipos.push_back(0);
            valores.push_back(nullptr);
            largos.push_back(0);
        }
    }
    const std::vector<int> formatos(datos.size(), 1);
    if (!PQsendQueryParams(conexion_, sql, static_cast<int>(datos.size()), tipos.data(), valores.data(),
                           largos.data(), formatos.data(), 1))
        throw Fallo(PQstatus(conexion_) == CONNECTION_BAD ? Causa::sin_servidor : Causa::desconocida,
                    std::string("no se pudo enviar la consulta a PostgreSQL: ") + PQerrorMessage(conexion_));
    // A stop asked for before this statement left the server had nothing to cancel: cancel it now.
    if (cancelar_ && parar_.stop_requested())
        Cancelar{cancelar_}();
}

void Conexion::fallar(const PGresult* resultado)
{
    const char* estado = resultado ? PQresultErrorField(resultado, PG_DIAG_SQLSTATE) : nullptr;
    const std::string mensaje = resultado ? PQresultErrorMessage(resultado) : PQerrorMessage(conexion_);
    // Leave the connection ready for the next statement: a failed one may still have results queued.
    while (Resultado resto{siguiente()}) {
    }
    if (estado && std::string_view(estado) == "57014" && parar_.stop_requested())
        throw LecturaInterrumpida();
    if (!estado)
        throw Fallo(PQstatus(conexion_) == CONNECTION_BAD ? Causa::sin_servidor : Causa::desconocida,
                    "PostgreSQL: " + mensaje);
    throw FalloServidor(causa_de(estado), "PostgreSQL: " + mensaje, estado);
}

void Conexion::recorrer(const char* sql, const std::vector<Dato>& datos,
                        const std::function<void(const Fila&)>& visitar, std::span<const Oid> tipos)
{
    enviar(sql, datos);
    PQsetSingleRowMode(conexion_);
    bool comprobado = tipos.empty();
    while (Resultado resultado{siguiente()}) {
        const ExecStatusType estado = PQresultStatus(resultado.get());
        if (estado != PGRES_SINGLE_TUPLE && estado != PGRES_TUPLES_OK)
            fallar(resultado.get());
        if (!comprobado) {
            bool iguales = PQnfields(resultado.get()) == static_cast<int>(tipos.size());
            std::string halladas;
            for (int i = 0; i < PQnfields(resultado.get()); ++i) {
                const Oid tipo = PQftype(resultado.get(), i);
                halladas += std::string(i ? ", " : "") + PQfname(resultado.get(), i) + " (" +
                            std::to_string(tipo) + ")";
                const Oid esperado = iguales ? tipos[static_cast<std::size_t>(i)] : 0;
                // A varchar column reads as a text one: the same bytes on the wire.
                if (tipo != esperado && !(esperado == tipo_text && tipo == tipo_varchar))
                    iguales = false;
            }
            if (!iguales) {
                while (Resultado resto{siguiente()}) {
                }
                throw Fallo(Causa::tabla_distinta,
                            "la tabla registros no tiene las columnas que el programa lee; tiene: " +
                                halladas);
            }
            comprobado = true;
        }
        if (estado == PGRES_SINGLE_TUPLE)
            visitar(Fila(resultado.get()));
    }
    // A statement that ended before the cancel reached the server still ends the read asked to stop.
    if (parar_.stop_requested())
        throw LecturaInterrumpida();
}

std::int64_t Conexion::ejecutar(const char* sql, const std::vector<Dato>& datos)
{
    std::int64_t cambios = 0;
    enviar(sql, datos);
    while (Resultado resultado{siguiente()}) {
        const ExecStatusType estado = PQresultStatus(resultado.get());
        if (estado != PGRES_COMMAND_OK && estado != PGRES_TUPLES_OK)
            fallar(resultado.get());
        const char* filas = PQcmdTuples(resultado.get());
        if (filas && *filas)
            cambios = std::stoll(filas);
    }
    return cambios;
}

void Conexion::ejecutar_guion(const char* sql)
{
    if (!PQsendQuery(conexion_, sql))
        throw Fallo(Causa::desconocida,
                    std::string("no se pudo enviar la consulta a PostgreSQL: ") + PQerrorMessage(conexion_));
    while (Resultado resultado{siguiente()})
        if (PQresultStatus(resultado.get()) != PGRES_COMMAND_OK &&
            PQresultStatus(resultado.get()) != PGRES_TUPLES_OK)
            fallar(resultado.get());
}

void Conexion::empezar_copia(const char* sql)
{
    if (!PQsendQuery(conexion_, sql))
        throw Fallo(Causa::desconocida,
                    std::string("no se pudo enviar la consulta a PostgreSQL: ") + PQerrorMessage(conexion_));
    const Resultado resultado{siguiente()};
    if (PQresultStatus(resultado.get()) != PGRES_COPY_IN)
        fallar(resultado.get());
}

void Conexion::enviar_copia(std::string_view datos)
{
    if (PQputCopyData(conexion_, datos.data(), static_cast<int>(datos.size())) != 1)
        throw Fallo(Causa::desconocida,
                    std::string("no se pudo enviar la copia a PostgreSQL: ") + PQerrorMessage(conexion_));
}

void Conexion::terminar_copia()
{
    if (PQputCopyEnd(conexion_, nullptr) != 1)
        throw Fallo(Causa::desconocida,
                    std::string("no se pudo terminar la copia en PostgreSQL: ") + PQerrorMessage(conexion_));
    while (Resultado resultado{siguiente()})
        if (PQresultStatus(resultado.get()) != PGRES_COMMAND_OK)
            fallar(resultado.get());
}

std::optional<std::string> Conexion::consultar_texto(const char* sql, const std::vector<Dato>& datos)
{
    std::optional<std::string> valor;
    recorrer(sql, datos, [&](const Fila& fila) {
        if (!fila.es_nulo(0))
            valor = std::string(fila.texto(0));
    });
    return valor;
}

void Conexion::escuchar(const char* canal)
{
    const std::unique_ptr<char, decltype(&PQfreemem)> nombre(
        PQescapeIdentifier(conexion_, canal, std::strlen(canal)), &PQfreemem);
    if (!nombre)
        throw Fallo(Causa::desconocida, std::string("PostgreSQL: ") + PQerrorMessage(conexion_));
    ejecutar_guion(("LISTEN " + std::string(nombre.get())).c_str());
}

int Conexion::socket() const
{
    return PQsocket(conexion_);
}

bool Conexion::recibir_avisos()
{
    if (!PQconsumeInput(conexion_) || PQstatus(conexion_) == CONNECTION_BAD)
        throw Fallo(Causa::sin_servidor, std::string("PostgreSQL: ") + PQerrorMessage(conexion_));
    bool hubo = false;
    while (PGnotify* aviso = PQnotifies(conexion_)) {
        hubo = true;
        PQfreemem(aviso);
    }
    return hubo;
}

} // namespace store::postgres
