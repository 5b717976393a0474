#pragma once

#include "columnas.h"
#include "detalles.h"
#include "escritura.h"
#include "historial.h"
#include "pagos.h"
#include "presupuestos.h"
#include "registro.h"
#include "suma.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// The store of work orders, as the program uses it: its own operations, whatever keeps the orders.
// Every failure comes out as a `Fallo` naming its cause in the program's terms.
namespace store {

// The orders a listing shows: every one, or those whose column contains a text anywhere, the way SQL's
// LIKE matches it: ASCII letters in any case, "%" for any run of letters and "_" for any one.
struct Filtro {
    static constexpr int todas = -1;
    int columna = todas; // a position in `columnas`
    std::string texto;
};

// The longest text a search takes, in bytes; the store refuses a longer one.
inline constexpr std::size_t largo_maximo_busqueda = 49998;

// A stored amount as a listing hands it over: a number, a text as typed, or nothing.
struct MontoLeido {
    enum class Tipo { nulo, numero, texto };
    Tipo tipo = Tipo::nulo;
    double numero = 0.0;
    std::string_view texto;
};

// One listed order, handed to the listing's visitor: views into the store's own row, valid only
// during the visit, so that a million rows are copied once, into whatever keeps them.
struct FilaLeida {
    std::int64_t id = 0;
    std::array<std::string_view, columnas_registro> textos; // by position; unused for the Id and amount
    MontoLeido monto;
    std::int64_t version = 0; // as `Leida` has it: 0 on a store that keeps none
};

// Thrown when a listing stops because its stop token asked it to.
struct LecturaInterrumpida : std::exception {
    const char* what() const noexcept override { return "lectura interrumpida"; }
};

// Hears of writes to the store while it lives: from this program or another, at this desk or another.
class Vigia {
public:
    virtual ~Vigia() = default;
    // A socket that turns readable when something was written; -1 when the store must be asked from
    // time to time instead.
    virtual int socket() const = 0;
    // Whether anything was written since the last call, or since it was made. Throws once the store
    // can no longer be heard (a lost connection); a new one must be made then.
    virtual bool hubo_cambios() = 0;
};

// The workshop's details as a server keeps them, so that every counter prints the same heading.
struct TallerServidor {
    std::string nombre;
    std::array<std::string, 3> lineas;
    std::vector<std::string> condiciones;

    bool operator==(const TallerServidor&) const = default;
};

class Almacen {
public:
    virtual ~Almacen() = default;

    // The setting it was opened from.
    virtual const std::string& ajuste() const = 0;
    // The same store for another thread, which must not depend on this one or on the working
    // directory staying what it is: a file's path is made absolute.
    virtual std::unique_ptr<Almacen> abrir_para_hilo() const = 0;
    // Begins reaching the store in the background, so that the first action (and, when asked, the
    // first `vigilar`) finds it reached; a failure is theirs. A file needs nothing.
    enum class Anticipo { acciones, acciones_y_vigia };
    virtual void anticipar(Anticipo) {}
    // Whether the store is there at all; a missing one is made by `crear_si_falta` only.
    virtual bool existe() const = 0;
    // Makes the store with its table unless something of its name is already there, whatever it is.
    // `dar_bienvenida` runs first, only when it is about to be made. Returns whether it made it.
    virtual bool crear_si_falta(const std::function<void()>& dar_bienvenida) = 0;
    // Fails (tabla_distinta) unless the table starts with the program's columns in their order.
    virtual void comprobar_tabla() = 0;

    // Hands every order the filter selects to `visitar`, in the store's own order, and returns the
    // total of their amounts, both from one snapshot: an order written meanwhile is in both or in
    // neither. A stop request ends it with `LecturaInterrumpida`, between rows or inside the total.
    virtual Valor listar(const Filtro& filtro, const std::function<void(const FilaLeida&)>& visitar,
                         std::stop_token parar = {}) = 0;
    // The total alone: null when no order matches.
    virtual Valor sumar(const Filtro& filtro) = 0;
    // How the total adds reals, so that a total the window adds itself agrees with it to the last bit.
    virtual FormaSuma forma_suma() const = 0;
    // How many orders a full listing may hold, to make room in one go; a guess, never a promise.
    virtual std::size_t filas_estimadas() const = 0;

    // One order as stored; none when it no longer exists.
    virtual std::optional<Registro> leer(std::int64_t id) = 0;
    // Every write takes a stop token: a stop request while it waits (for a lock, a busy file, a slow
    // server) ends it with `LecturaInterrumpida`, having changed nothing. Once it commits, it is done.

    // Stores the form's values (the record's texts and its amount as typed); returns the new Id.
    virtual std::int64_t insertar(const Registro& registro, std::stop_token parar = {}) = 0;
    // Each returns false when the order no longer exists, and then changes nothing.
    virtual bool actualizar(const Registro& registro, std::stop_token parar = {}) = 0;
    virtual bool eliminar(std::int64_t id, std::stop_token parar = {}) = 0;
    // Saves over the order only while it is still stored as `leida` holds it, checked and written in one
    // transaction; otherwise changes nothing and says why, with the order as stored now.
    virtual Escritura actualizar_si_intacta(const Registro& registro, const Leida& leida,
                                            std::stop_token parar = {}) = 0;

    // The order's changes, newest first; none for an order the history never saw.
    virtual std::vector<Cambio> historial(std::int64_t id) = 0;
    // The deletes of orders not brought back since, newest first: each with the order's last values.
    virtual std::vector<Cambio> eliminadas() = 0;
    // Puts a deleted order back with its Id and its last values. False, changing nothing, when an order
    // with that Id exists or its last change was no delete.
    virtual bool restaurar(std::int64_t id, std::stop_token parar = {}) = 0;
    // Hands every change to `visitar`, oldest first; none from a store that has no history yet.
    virtual void recorrer_cambios(const std::function<void(const Cambio&)>& visitar) = 0;
    // The largest Id the store ever gave or its history names, deleted orders' too: a new order must get
    // a larger one.
    virtual std::int64_t mayor_id_dado() = 0;
    // The inserts and updates that set an order's status to ENTREGADO from another, from `desde` on
    // and before `hasta`, oldest first.
    virtual std::vector<Cambio> entregas_entre(Hora desde, Hora hasta) = 0;

    // The order's further details; none when none were ever kept for it.
    virtual std::optional<DetallesGuardados> leer_detalles(std::int64_t id) = 0;
    // Keeps the details of an existing order, each changed field in the history, in one transaction; false,
    // changing nothing, when the order no longer exists. An order stored as ENTREGADO keeps no unlock code:
    // the one given is dropped. Every write that stores an order as ENTREGADO erases its code and notes
    // when it was first delivered, the history saying so without the code.
    virtual bool guardar_detalles(std::int64_t id, const Detalles& detalles, std::stop_token parar = {}) = 0;
    // Records that the client was told of the order's status as it is stored now, by `via` ("WhatsApp",
    // "Correo"), in its details and the history; false, changing nothing, when the order no longer exists.
    virtual bool anotar_aviso(std::int64_t id, const std::string& via, std::stop_token parar = {}) = 0;
    // The details' changes of an order, newest first.
    virtual std::vector<NotaDetalle> historial_detalles(std::int64_t id) = 0;
    // Hands over every order's details as the list needs them, deleted orders' included.
    virtual void recorrer_seguimiento(const std::function<void(const Seguimiento&)>& visitar,
                                      std::stop_token parar = {}) = 0;
    // The clients of stored orders whose name starts with `texto` (case and Spanish accents aside) or whose
    // phone's digits start with its digits (three at least), the latest order's first, each name and phone
    // once, `limite` at most.
    virtual std::vector<ClienteConocido> clientes_conocidos(std::string_view texto, std::size_t limite) = 0;
    // Every order's details and every change of them, for copying a store whole (the code included).
    virtual void
    recorrer_detalles(const std::function<void(std::int64_t, const DetallesGuardados&)>& visitar) = 0;
    virtual void recorrer_notas_detalle(const std::function<void(const NotaDetalle&)>& visitar) = 0;

    // Keeps a payment on an existing order, stamped with the time and this desk, checked against the order's
    // payments and written in one transaction, so that two desks paying at once are both kept and counted.
    // Refused, changing nothing, when the order is gone or a rule is broken (`motivo_rechazo`); never thrown.
    virtual Aceptacion registrar_pago(std::int64_t id, const PagoNuevo& pago, std::stop_token parar = {}) = 0;
    // The order's payments, oldest first; a deleted order's are kept for when it is brought back.
    virtual std::vector<Pago> pagos(std::int64_t id) = 0;
    // Every payment from `desde` on and before `hasta`, in time order, for the day's cash.
    virtual void recorrer_pagos_entre(Hora desde, Hora hasta, const std::function<void(const Pago&)>& visitar,
                                      std::stop_token parar = {}) = 0;
    // Every payment in the order they were kept, for copying a store whole.
    virtual void recorrer_pagos(const std::function<void(const Pago&)>& visitar) = 0;
    // The order's quote; none when none was ever saved for it.
    virtual std::optional<PresupuestoGuardado> leer_presupuesto(std::int64_t id) = 0;
    // Keeps the order's quote and notes its change in the details' history, in one transaction. Refused,
    // changing nothing, when the order is gone or the quote breaks a rule.
    virtual Aceptacion guardar_presupuesto(std::int64_t id, const Presupuesto& presupuesto,
                                           std::stop_token parar = {}) = 0;
    // Every order's quote, for copying a store whole.
    virtual void
    recorrer_presupuestos(const std::function<void(std::int64_t, const PresupuestoGuardado&)>& visitar) = 0;

    // A cheap mark of the store's contents: it differs after any write, from this program or another.
    virtual std::string marca_cambios() const = 0;
    // The workshop's details the store keeps for every desk; none when it keeps none (a file's live in
    // taller.ini beside it).
    virtual std::optional<TallerServidor> leer_taller() = 0;
    // Keeps them for every desk; false, doing nothing, for a store that keeps none of its own.
    virtual bool guardar_taller(const TallerServidor& taller) = 0;
    // Starts hearing of writes. Fails as opening the store fails.
    virtual std::unique_ptr<Vigia> vigilar() const = 0;
};

// The store the program uses unless told otherwise: this file in the working directory.
inline constexpr const char* base_predeterminada = "midata.db";

// Opens the store a setting names: a PostgreSQL database for a libpq connection string (starting with
// "postgresql://" or "postgres://", or holding a "=" as in "host=... dbname=..." or "service=..."),
// otherwise the path of an SQLite file, relative to the working directory of each operation.
std::unique_ptr<Almacen> abrir_almacen(const std::string& ajuste = base_predeterminada);
// The same for reading only: a file is opened read-only and never written, not even the history's empty
// table (a file without one reads as having no history); a server opens as above.
std::unique_ptr<Almacen> abrir_para_leer(const std::string& ajuste);
// Whether a setting names a server rather than a file.
bool es_servidor(const std::string& ajuste);

} // namespace store
