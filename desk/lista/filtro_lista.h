#pragma once

#include "desk/lista/listado.h"

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// The rows of a listing that answer what is typed in the search field: a row answers when every word
// of the query appears somewhere in it, case and accents aside: in one of its texts, in its Id or in its
// amount as the list shows them; a word that is a whole number, or "#" and one, also finds that Id
// exactly.
class FiltroLista {
public:
    // What a query shows. Found in one step and shown in another, so that the list can keep its
    // chosen rows across the change.
    struct Hallazgo {
        std::string consulta;                 // folded, its words one space apart; empty shows every row
        std::vector<std::uint32_t> guardadas; // the stored rows that answer it
        bool en_orden = false;                // in the order they showed in, rather than the store's
    };

    // What `consulta` (UTF-8) shows among `filas`; none when it shows what is shown already. A query
    // that goes on from the one shown searches only what that one found.
    std::optional<Hallazgo> buscar(const Listado& filas, std::string_view consulta) const;
    // Shows what buscar found among `cuantas` stored rows, `orden` being the stored rows in the order
    // they show in, empty in the store's order.
    void mostrar(Hallazgo&& hallazgo, std::size_t cuantas, std::span<const std::uint32_t> orden);
    // The shown rows again, in a new order given as mostrar's is.
    void reordenar(std::span<const std::uint32_t> orden);
    // Every row shows again, keeping the memory for the next search of a similar listing.
    void vaciar();

    bool activo() const { return activo_; }
    std::size_t filas() const { return vista_.size(); }
    // The stored row shown at `fila` while filtering.
    std::uint32_t guardada(std::size_t fila) const { return vista_[fila]; }
    // What SQLite's SUM gives over the amounts of the rows shown, met in the store's order as SUM
    // meets them; `valores_montos_texto` says what SUM adds for each amount kept as text.
    store::Valor sumar(const Listado& filas, std::span<const store::Valor> valores_montos_texto) const;

private:
    bool activo_ = false;
    std::string consulta_;                   // the folded query the shown rows answer
    std::vector<std::uint8_t> filas_filtro_; // per stored row, whether it answers the query
    std::vector<std::uint32_t> vista_;       // the stored row of each row shown
};
