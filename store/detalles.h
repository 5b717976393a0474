#pragma once

#include "historial.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the counter learns of the client and the device beyond the order's own columns, kept in a table
// of its own beside `registros` (which stays as it is): how to reach the client, what identifies the
// device and how to unlock it, what was left with it, when it was promised, its warranty.
namespace store {

// How the device unlocks; a pattern is the dots of a 3×3 grid in the order drawn, numbered 0 to 8 from
// the top left, kept as "0-1-4-7-8".
enum class TipoCodigo : int { ninguno = 0, pin = 1, clave = 2, patron = 3 };

// The accessories ticked at intake, one bit each.
enum Accesorio : std::uint32_t {
    cargador = 1u << 0,
    funda = 1u << 1,
    chip = 1u << 2,
    tarjeta_memoria = 1u << 3,
    bateria = 1u << 4,
};

struct NombreAccesorio {
    Accesorio accesorio;
    const char* nombre;
};
inline constexpr std::array<NombreAccesorio, 5> nombres_accesorios = {{
    {cargador, "Cargador"},
    {funda, "Funda"},
    {chip, "Chip"},
    {tarjeta_memoria, "Tarjeta de memoria"},
    {bateria, "Batería"},
}};

// What the form edits. Texts as typed; empty when not given.
struct Detalles {
    std::string telefono;
    std::string telefono2;
    std::string correo;
    std::string imei; // or the serial number
    TipoCodigo tipo_codigo = TipoCodigo::ninguno;
    std::string codigo; // never printed, never exported, erased once the order is ENTREGADO
    std::uint32_t accesorios = 0;
    std::string otros_accesorios;
    std::string condicion; // the device's visible condition
    std::string prometida; // the promised date, "dd/mm/aaaa"
    std::optional<int> dias_garantia;
    std::int64_t garantia_de = 0; // the earlier order this one re-enters under warranty; 0 for none

    bool operator==(const Detalles&) const = default;
    bool vacios() const { return *this == Detalles{}; }
};

// The last notice sent to the client, as the store recorded it.
struct Aviso {
    Hora hora;
    std::string via;    // "WhatsApp", "Correo"
    std::string estado; // the order's status it told of
    std::string puesto;
};

// The details as the store keeps them, with what only the store writes.
struct DetallesGuardados {
    Detalles detalles;
    std::optional<Hora> entregada; // when it first became ENTREGADO: the warranty runs from then
    std::optional<Aviso> aviso;
};

// One change of the details in the history. `antes` and `despues` are the values as texts; the unlock code
// is never written there: its change reads "cambiado" or "borrado" in `despues`, with `antes` empty.
struct NotaDetalle {
    std::int64_t numero = 0;
    std::int64_t id = 0;
    Hora hora;
    std::string puesto;
    std::string campo; // one of the `campos_detalle` keys
    std::string antes;
    std::string despues;
};

// The keys a change of the details names its field by, with the label the window shows.
struct CampoDetalle {
    const char* clave;
    const char* etiqueta;
};
inline constexpr std::array<CampoDetalle, 13> campos_detalle = {{
    {"telefono", "Teléfono"},
    {"telefono2", "Otro teléfono"},
    {"correo", "Correo"},
    {"imei", "IMEI o serie"},
    {"codigo", "Código de desbloqueo"},
    {"accesorios", "Accesorios"},
    {"condicion", "Estado visible"},
    {"prometida", "Fecha prometida"},
    {"garantia", "Días de garantía"},
    {"garantia_de", "Garantía de"},
    {"entregada", "Entregada"},
    {"aviso", "Aviso"},
    {"presupuesto", "Presupuesto"},
}};

// What the list needs of one order with details: how to find it by phone, and what waits for someone.
struct Seguimiento {
    std::int64_t id = 0;
    std::string telefono; // as typed
    std::string telefono2;
    std::string imei;
    std::string prometida;
    std::optional<Hora> entregada;
    std::optional<Aviso> aviso;
};

// A client known from earlier orders, offered while a name or a phone is typed.
struct ClienteConocido {
    std::string nombre;
    std::string telefono;
    std::string correo;

    bool operator==(const ClienteConocido&) const = default;
};

// What a save of an order's details writes, the order being stored with status `estado`: the details kept
// (no unlock code once the order is ENTREGADO) and the history's notes of what changed from `antes`.
struct GuardadoDetalles {
    Detalles nuevos;
    std::vector<NotaDetalle> notas;
    bool entregada = false; // the order is delivered: its first delivery is noted if it was not
};
GuardadoDetalles preparar_guardado(std::string_view estado, const Detalles& detalles,
                                   const std::optional<DetallesGuardados>& antes);
// The history's note of a notice of order `id` by `via`, telling of status `estado`.
NotaDetalle nota_aviso(std::int64_t id, std::string_view via, std::string_view estado);
// The history's note of a code erased because its order was delivered; none when it held no code.
std::optional<NotaDetalle> nota_codigo_entregado(std::int64_t id, const Detalles& detalles);

// The changes between two sets of details, as the history writes them; the code's value never appears.
std::vector<NotaDetalle> notas_cambios(const Detalles& antes, const Detalles& despues);
// The accessories as one text: the ticked names and the free text, separated by ", ".
std::string texto_accesorios(std::uint32_t accesorios, std::string_view otros);
// The digits of a text, in order ("+54 9 11 2233-4455" gives "5491122334455").
std::string solo_digitos(std::string_view texto);
// Whether a phone or serial number typed finds a stored one, however both were typed: the typed digits
// appear in the stored number ("112233" finds "11 2233-4455"), or the stored number's end the typed ones,
// a country code typed before it ("+54 9 11 2233 4455" finds "11 2233-4455"). Six digits at least on the
// shorter side: "4455" finds nothing.
bool mismos_digitos(std::string_view tecleado, std::string_view guardado);
// How a notice reads in the history: "WhatsApp · REPARADO".
std::string texto_aviso(std::string_view via, std::string_view estado);

// What a known client is looked for by: a name's key, or a phone's first digits when the text is digits
// and marks only, three at least. Both empty when it is too short to ask.
struct PedidoClientes {
    std::string clave;
    std::string digitos;
};
PedidoClientes pedido_clientes(std::string_view texto);
// The bounds of a range holding every text that starts with `prefijo`, as bytes compare.
std::string fin_de_prefijo(std::string_view prefijo);
// Adds a client unless the same name and phone is there already.
void agregar_cliente(std::vector<ClienteConocido>& clientes, ClienteConocido cliente);

// A name's key for finding it as typed: lower case, Spanish accents and "ñ" as their plain letters,
// spaces collapsed.
std::string clave_nombre(std::string_view nombre);

} // namespace store
