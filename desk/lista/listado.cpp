/*
 * Builds a listing's columns from the rows a store hands over, and empties or copies them. A read
 * runs in a fixed order: empty, reserve, append row by row, then fold the texts in number order
 * once the last row is in. Until that folding the rows can be shown but have no folded texts, so a
 * copy taken midway folds its own. A read that fails or is stopped leaves the listing empty and
 * passes the exception on.
 */
#include "desk/lista/listado.h"
#include "desk/lista/plegado.h"

void Listado::limpiar()
{
    ids.clear();
    versiones.clear();
    montos.clear();
    montos_texto.limpiar();
    for (auto& columna : celdas)
        columna.clear();
    for (auto& columna : textos)
        columna.limpiar();
    for (auto& columna : plegados)
        columna.clear();
    plegados_montos.clear();
}

// Only appends, so plegados and plegados_montos must be empty on entry; otherwise the folded text
// at a given place would no longer be the one with that number.
void Listado::plegar_textos(const std::stop_token& parar)
{
    // A stop request is heard every few thousand texts: folding a million takes a tenth of a second.
    constexpr std::uint32_t cada = 4096;
    for (std::size_t c = 0; c < textos.size(); ++c) {
        std::string& plegados_columna = plegados[c];
        const TextosUnicos& textos_columna = textos[c];
        // Folding mostly shortens a text (an accented letter takes two bytes, its plain one one).
        plegados_columna.reserve(textos_columna.bytes() + textos_columna.cantidad() + 16);
        for (std::uint32_t numero = 0; numero < textos_columna.cantidad(); ++numero) {
            if (numero % cada == 0 && parar.stop_requested())
                throw store::LecturaInterrumpida();
            plegar(textos_columna.texto(numero), plegados_columna);
            plegados_columna.push_back('\0');
        }
    }
    for (std::uint32_t numero = 0; numero < montos_texto.cantidad(); ++numero) {
        plegar(montos_texto.texto(numero), plegados_montos);
        plegados_montos.push_back('\0');
    }
}

void Listado::reservar(std::size_t cuantas)
{
    ids.reserve(cuantas);
    montos.reserve(cuantas);
    for (auto& columna : celdas)
        columna.reserve(cuantas);
}

void Listado::agregar(const store::FilaLeida& fila)
{
    // Kept from the first row that has one, so that a file's listing spends nothing on them.
    if (fila.version != 0 || !versiones.empty()) {
        // This row's amount is not in yet, so filas() is still this row's own index. If the first
        // version comes with row 3, three zeros go in before it and it lands at index 3.
        while (versiones.size() < filas())
            versiones.push_back(0);
        versiones.push_back(static_cast<std::uint64_t>(fila.version));
    }
    ids.push_back(static_cast<std::uint64_t>(fila.id));
    for (int columna = 0; columna < store::columnas_registro; ++columna) {
        if (store::lugar_texto[static_cast<std::size_t>(columna)] < 0)
            continue;
        const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(columna)]);
        celdas[c].push_back(textos[c].agregar(fila.textos[static_cast<std::size_t>(columna)]));
    }
    switch (fila.monto.tipo) {
    case store::MontoLeido::Tipo::numero:
        montos.push_back(fila.monto.numero);
        break;
    case store::MontoLeido::Tipo::nulo:
        montos.push_back(std::bit_cast<double>(nan_base | monto_nulo));
        break;
    case store::MontoLeido::Tipo::texto:
        // Text number 5 is stored as the bits 0x7ff8000000000005, and numero_monto_texto strips
        // the base to get 5 back. The mark for null is one past the largest 32-bit number, so the
        // two cannot be confused.
        montos.push_back(std::bit_cast<double>(nan_base | montos_texto.agregar(fila.monto.texto)));
        break;
    }
}

Listado Listado::copia() const
{
    Listado copia = *this;
    for (auto& columna : copia.plegados)
        columna.clear();
    copia.plegados_montos.clear();
    copia.plegar_textos();
    return copia;
}

store::Valor Listado::leer(store::Almacen& almacen, const store::Filtro& filtro,
                           const std::function<void(const Listado&)>& tras_cada_fila, std::stop_token parar)
{
    try {
        limpiar();
        forma_suma = almacen.forma_suma();
        // Room for every row at once: pages never written to cost no memory.
        reservar(almacen.filas_estimadas());
        store::Valor total = almacen.listar(
            filtro,
            [&](const store::FilaLeida& fila) {
                agregar(fila);
                if (tras_cada_fila)
                    tras_cada_fila(*this);
            },
            parar);
        plegar_textos(parar);
        return total;
    } catch (...) {
        // Also reached when tras_cada_fila throws or a stop is heard while folding, so half a
        // listing is not left behind.
        limpiar();
        throw;
    }
}
