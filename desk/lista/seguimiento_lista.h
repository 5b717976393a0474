#pragma once

#include "store/detalles.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// What the list knows of the orders' details, read aside after each listing: each order's phone for its
// column, its phones and serial to find it by digits, its last notice and promised date for what waits.
// Compact, as a workshop of a million orders may have details for every one; no Qt, so that it is read
// away from the window's thread.
class SeguimientoLista {
public:
    // What waits for someone, by the order's status as listed.
    enum class Pendiente { por_avisar, sin_retirar, vencida };

    void agregar(const store::Seguimiento& seguimiento);
    // Ready to be asked, once every order was added.
    void terminar();
    std::size_t cantidad() const { return entradas_.size(); }

    // The order's phone as typed (the first one, else the second); empty when none.
    std::string_view telefono(std::int64_t id) const;
    // Whole days since the order's last notice, counted on `hoy` in the counter's time zone, `desfase` ahead
    // of UTC; none when it had none.
    std::optional<int> dias_desde_aviso(std::int64_t id, std::chrono::sys_days hoy,
                                        std::chrono::seconds desfase = {}) const;
    // The orders whose phones or serial the typed digits find, as `store::mismos_digitos` says, by Id.
    std::vector<std::int64_t> por_digitos(std::string_view tecleado) const;
    // Whether an order in status `estado` waits for someone in the way asked, on `hoy`. An order without
    // details waits only to be told it is ready.
    bool pendiente(Pendiente cual, std::int64_t id, std::string_view estado, std::chrono::sys_days hoy) const;
    // The same for rows asked in growing Ids, as a listing in the store's order has them: `pista` keeps where
    // the last one was found, so that a million rows cost one walk.
    bool pendiente(Pendiente cual, std::int64_t id, std::string_view estado, std::chrono::sys_days hoy,
                   std::size_t& pista) const;
    // When the order's client was last told; none when never.
    std::optional<std::int64_t> hora_aviso(std::int64_t id) const;

private:
    static constexpr std::int32_t sin_fecha = INT32_MIN;
    static constexpr std::int64_t sin_hora = INT64_MIN;
    struct Entrada {
        std::int64_t id;
        std::int64_t aviso = sin_hora;      // ms since 1970
        std::uint32_t telefono;             // where its phone starts in textos_, ended by a NUL
        std::uint32_t estado_aviso;         // where the status it told of starts in textos_
        std::int32_t prometida = sin_fecha; // days since 1970
    };
    const Entrada* buscar(std::int64_t id) const;
    const Entrada* buscar(std::int64_t id, std::size_t& pista) const;
    bool pendiente_de(Pendiente cual, const Entrada* entrada, std::string_view estado,
                      std::chrono::sys_days hoy) const;
    std::string_view texto(std::uint32_t inicio) const;
    std::uint32_t guardar_texto(std::string_view texto);

    std::vector<Entrada> entradas_; // by Id once terminated
    std::string textos_;
    // Every stored number's digits, each between two '\n', with the entry it belongs to, in the order added;
    // and the numbers sorted, to find one that ends what was typed.
    std::string digitos_ = "\n";
    struct Numero {
        std::uint32_t inicio;
        std::uint32_t largo;
        std::int64_t id;
    };
    std::vector<Numero> numeros_;
    std::vector<std::uint32_t> ordenados_; // numeros_ positions, by their digits
};

// "dd/mm/aaaa" as a day; none for anything else.
std::optional<std::chrono::sys_days> leer_fecha(std::string_view texto);
