#pragma once

#include "fallo_servidor.h"

#include "comun/fallo.h"
#include "store/registro.h"

#include <libpq-fe.h>

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace store::postgres {

// A value bound to a statement: NULL, a text, a real or an Id. All travel in binary, so a real
// arrives to the last bit without a round trip through its decimal text.
using Dato = std::variant<std::monostate, std::string, double, std::int64_t>;

// Type ids of the server's built-in types, the ones the program reads and binds.
inline constexpr Oid tipo_int8 = 20;
inline constexpr Oid tipo_text = 25;
inline constexpr Oid tipo_float8 = 701;
inline constexpr Oid tipo_varchar = 1043;

// SQLSTATE of a float8 result past the largest double.
inline constexpr std::string_view fuera_de_rango = "22003";

// A read-only view of one row of a binary result; valid only inside the visit.
class Fila {
public:
    explicit Fila(const PGresult* resultado) : resultado_(resultado) {}

    bool es_nulo(int columna) const;
    std::string_view texto(int columna) const;
    double real(int columna) const;
    std::int64_t entero(int columna) const;

private:
    const PGresult* resultado_;
};

// Starts a connection as the store makes them (the program's encoding and wait, the password kept for
// the session or the one given), whatever its outcome: the caller reads its status and frees it. A
// setting that holds a password itself is refused (Fallo).
PGconn* conectar(const std::string& ajuste, const std::optional<std::string>& contrasena = {});

// A connection to the server, closed when the object goes. Every failure comes out as a `Fallo` naming
// its cause. One thread at a time may use it.
class Conexion {
public:
    explicit Conexion(const std::string& ajuste);
    ~Conexion();
    Conexion(const Conexion&) = delete;
    Conexion& operator=(const Conexion&) = delete;

    // Streams the rows of a query one at a time, so that no result holds them all. With `tipos`, the
    // result's columns must have those types, else the table is not the program's (tabla_distinta).
    void recorrer(const char* sql, const std::vector<Dato>& datos,
                  const std::function<void(const Fila&)>& visitar, std::span<const Oid> tipos = {});
    // Runs a statement to its end; returns the rows it changed.
    std::int64_t ejecutar(const char* sql, const std::vector<Dato>& datos = {});
    // Runs several statements in one text, none with parameters (the schema).
    void ejecutar_guion(const char* sql);
    // The one value of a one-row, one-column query; none when it is NULL or there is no row.
    std::optional<std::string> consultar_texto(const char* sql, const std::vector<Dato>& datos = {});

    // A COPY ... FROM STDIN: begun, fed with rows in its text format, then ended, which fails when the
    // server refused any of them.
    void empezar_copia(const char* sql);
    void enviar_copia(std::string_view datos);
    void terminar_copia();

    // Until `dejar_de_interrumpir`, a stop request cancels whatever statement runs (LecturaInterrumpida).
    void interrumpir_con(std::stop_token parar);
    // Returns whether a stop was asked for meanwhile, now or at an earlier call since `interrumpir_con`: a
    // cancel may then still be on its way to the server, and the connection is no longer safe to run
    // another statement on.
    bool dejar_de_interrumpir();

    // Connected, between transactions, and not ended by the server since the last statement: another
    // action may run on it.
    bool en_reposo();
    // Rolls back a transaction a failure left open, so that its locks go now rather than when the server
    // notices the connection closed.
    void deshacer_transaccion() noexcept;

    // Subscribes to the server's notices on a channel; they arrive on `socket()`, between statements.
    void escuchar(const char* canal);
    int socket() const;
    // Reads whatever the server sent; returns whether a notice was among it. Throws (sin_servidor) once
    // the connection is lost.
    bool recibir_avisos();

private:
    struct Cancelar {
        PGcancel* cancelar;
        void operator()() const noexcept;
    };

    void enviar(const char* sql, const std::vector<Dato>& datos);
    [[noreturn]] void fallar(const PGresult* resultado);
    // The next result of the statement sent, waited for at most a while of the server's silence.
    PGresult* siguiente();
    static void oir_aviso(void* conexion, const PGresult* aviso);

    PGconn* conexion_ = nullptr;
    // The server said, between statements, that it ends the session.
    bool despedida_ = false;
    bool sin_respuesta_ = false; // a statement gave up waiting for the server
    PGcancel* cancelar_ = nullptr;
    std::stop_token parar_;
    bool interrumpida_ = false;
    std::optional<std::stop_callback<Cancelar>> vigia_;
};

} // namespace store::postgres
