#pragma once

#include "document/exportar_tabla.h"
#include "store/almacen.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <stop_token>
#include <string>
#include <string_view>
#include <vector>

// The orders' further details as the exports write them, in columns after the list's own: how to reach
// the client, the device's serial, what was left with it, its condition, the dates and the warranty, the
// last notice. Never the unlock code, nor a word of it. Read from the store at export time for the orders
// exported only, and kept as compact texts, as a workshop of a million orders may have details for each.
class DetallesExportados {
public:
    static constexpr std::size_t cantidad_columnas = 11;

    // The columns' headings, in the order `valores` fills them; the same with or without any details, so
    // that a spreadsheet that reads them finds them where it did.
    static std::vector<exportar::Columna> columnas();

    // Reads the details of the orders `ids` names (sorted, each once). A stop request ends it with
    // `store::LecturaInterrumpida`.
    void leer(store::Almacen& almacen, const std::vector<std::int64_t>& ids, std::stop_token parar = {});

    // The order's cells, one per column; empty cells for an order without details. Its texts are views
    // into this object.
    void valores(std::int64_t id, std::span<exportar::Valor> celdas) const;

    std::size_t cantidad() const { return entradas_.size(); }

private:
    static constexpr std::int32_t sin_dias = INT32_MIN;
    struct Entrada {
        std::int64_t id = 0;
        std::uint64_t inicio = 0;                           // where its first text starts in textos_
        std::array<std::uint32_t, cantidad_columnas> fin{}; // each column's text's end, from `inicio`
        std::int32_t dias = sin_dias;
    };

    class RelojLocal;
    void agregar(std::int64_t id, const store::DetallesGuardados& guardados, RelojLocal& reloj);

    std::vector<Entrada> entradas_; // by Id
    std::string textos_;
};
