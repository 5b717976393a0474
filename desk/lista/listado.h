#pragma once

#include "comun/enteros_compactos.h"
#include "comun/textos_unicos.h"

#include "store/almacen.h"
#include "store/columnas.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

// The rows of one listing, kept compactly so that a million of them stay cheap: each column's distinct
// texts once, as UTF-8, with a narrow number per cell; Ids and amounts in plain arrays. It holds no Qt
// object, so that a listing can be read away from the window's thread.
struct Listado {
    static constexpr int columnas_texto = store::columnas_texto;

    EnterosCompactos ids;
    std::array<EnterosCompactos, columnas_texto> celdas; // per column, each row's text number
    std::array<TextosUnicos, columnas_texto> textos;
    // An amount stored as a number, or a NaN that says null or which text of montos_texto it is:
    // SQLite never returns NaN for a stored number, it stores NULL instead.
    std::vector<double> montos;
    TextosUnicos montos_texto;
    // Each row's version, as the store hands it to a save; empty from a store that keeps none.
    EnterosCompactos versiones;
    // Per text column, each distinct text folded (plegado.h) and ended by a NUL, in number order:
    // what sorting and searching compare, folded once per load.
    std::array<std::string, columnas_texto> plegados;
    std::string plegados_montos; // the amounts kept as text, folded like the other texts
    store::FormaSuma forma_suma = store::FormaSuma::simple; // the store's, for totals added here

    std::size_t filas() const { return montos.size(); }
    std::int64_t id(std::size_t fila) const { return static_cast<std::int64_t>(ids[fila]); }
    // The number among montos_texto of a row's amount kept as text; none for a number or null.
    std::optional<std::uint32_t> numero_monto_texto(std::size_t fila) const
    {
        const double monto = montos[fila];
        if (!std::isnan(monto))
            return std::nullopt;
        const std::uint64_t marca = std::bit_cast<std::uint64_t>(monto) & ~nan_base;
        if (marca == monto_nulo)
            return std::nullopt;
        return static_cast<std::uint32_t>(marca);
    }

    // Replaces the rows with those the filter lists and returns their total, read from one snapshot;
    // on failure the rows are left empty. When given, `tras_cada_fila` sees the rows read so far after
    // each one; throwing from it stops the read, as does a stop request, folding included.
    store::Valor leer(store::Almacen& almacen, const store::Filtro& filtro,
                      const std::function<void(const Listado&)>& tras_cada_fila = {},
                      std::stop_token parar = {});
    // The rows read so far, ready to be shown while the rest are read.
    Listado copia() const;
    // Forgets every row but keeps the memory, so that the next read of a similar listing allocates nothing.
    void limpiar();

private:
    // A quiet NaN carries 51 free bits; numbers of texts need 32, one more value says null.
    static constexpr std::uint64_t nan_base = 0x7ff8'0000'0000'0000;
    static constexpr std::uint64_t monto_nulo = 0x1'0000'0000;

    void reservar(std::size_t filas);
    void agregar(const store::FilaLeida& fila);
    void plegar_textos(const std::stop_token& parar = {});
};
