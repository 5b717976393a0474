#include "modelo_registros.h"
#include "plegado.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <exception>
#include <functional>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <tuple>

// Sorting the list. Texts compare folded (case and accents aside, so "Ángel" sorts among the a's),
// then as stored; numbers by value. Empty cells go last in either direction, amounts kept as text
// after the numbers; rows that compare equal keep the store's order.

namespace {

// Eight bytes of a folded text, as two big-endian halves: comparing them compares those bytes.
struct Trozo {
    std::uint32_t alto;
    std::uint32_t bajo;
    std::uint32_t numero;

    bool operator<(const Trozo& otro) const
    {
        return std::tie(alto, bajo, numero) < std::tie(otro.alto, otro.bajo, otro.numero);
    }
    bool misma_clave(const Trozo& otro) const { return alto == otro.alto && bajo == otro.bajo; }
};

// The folded texts of a column, reached by number.
class Plegados {
public:
    Plegados(const std::string& datos, std::uint32_t cantidad) : datos_(datos)
    {
        if (datos.size() >= std::numeric_limits<std::uint32_t>::max())
            throw std::length_error("una columna de la lista es demasiado grande para ordenarla");
        inicios_.reserve(std::size_t{cantidad} + 1);
        inicios_.push_back(0);
        for (std::size_t i = 0; i < datos.size(); ++i)
            if (datos[i] == '\0')
                inicios_.push_back(static_cast<std::uint32_t>(i + 1));
    }

    std::string_view texto(std::uint32_t numero) const
    {
        return std::string_view(datos_).substr(inicios_[numero], inicios_[numero + 1] - inicios_[numero] - 1);
    }

    Trozo trozo(std::uint32_t numero, std::size_t desde) const
    {
        unsigned char bytes[8] = {};
        const std::string_view t = texto(numero);
        if (desde < t.size())
            std::memcpy(bytes, t.data() + desde, std::min<std::size_t>(8, t.size() - desde));
        const auto mitad = [&](int i) {
            return std::uint32_t{bytes[i]} << 24 | std::uint32_t{bytes[i + 1]} << 16 |
                   std::uint32_t{bytes[i + 2]} << 8 | std::uint32_t{bytes[i + 3]};
        };
        return {mitad(0), mitad(4), numero};
    }

private:
    const std::string& datos_;
    std::vector<std::uint32_t> inicios_;
};

// The rank of each of a column's distinct texts in folded order, then stored order; equal texts
// share a rank. Sorted eight bytes at a time, a run of equal bytes again by the next eight, so that
// a million names sharing their first letters need no string comparisons, and texts found equal
// once folded are known as such without comparing them again.
std::vector<std::uint32_t> rangos(const std::string& datos_plegados, std::uint32_t cantidad,
                                  const std::function<std::string_view(std::uint32_t)>& original)
{
    std::vector<Trozo> trozos(cantidad);
    std::vector<std::uint8_t> igual_al_anterior(cantidad, 0); // the same folded text as the one before
    {
        const Plegados plegados(datos_plegados, cantidad);
        for (std::uint32_t n = 0; n < cantidad; ++n)
            trozos[n] = plegados.trozo(n, 0);
        struct Tramo {
            std::size_t inicio, fin, desde;
        };
        std::vector<Tramo> pendientes{{0, trozos.size(), 0}};
        while (!pendientes.empty()) {
            const Tramo tramo = pendientes.back();
            pendientes.pop_back();
            const auto desde = [&](std::size_t i) { return trozos.begin() + static_cast<std::ptrdiff_t>(i); };
            if (tramo.desde > 0)
                for (auto t = desde(tramo.inicio); t != desde(tramo.fin); ++t)
                    *t = plegados.trozo(t->numero, tramo.desde);
            std::sort(desde(tramo.inicio), desde(tramo.fin));
            for (std::size_t i = tramo.inicio; i < tramo.fin;) {
                std::size_t j = i + 1;
                while (j < tramo.fin && trozos[j].misma_clave(trozos[i]))
                    ++j;
                // Texts that went on past these eight bytes are told apart by the next eight.
                if (j - i > 1 && (trozos[i].bajo & 0xff) != 0)
                    pendientes.push_back({i, j, tramo.desde + 8});
                else
                    std::fill(igual_al_anterior.begin() + static_cast<std::ptrdiff_t>(i) + 1,
                              igual_al_anterior.begin() + static_cast<std::ptrdiff_t>(j), std::uint8_t{1});
                i = j;
            }
        }
    }
    // Equal folded texts: the stored ones decide, then the numbers (the order they were first met).
    const auto por_original = [&](const Trozo& a, const Trozo& b) {
        return original(a.numero) < original(b.numero);
    };
    for (std::size_t i = 0; i < trozos.size();) {
        std::size_t j = i + 1;
        while (j < trozos.size() && igual_al_anterior[j])
            ++j;
        if (j - i > 1)
            std::stable_sort(trozos.begin() + static_cast<std::ptrdiff_t>(i),
                             trozos.begin() + static_cast<std::ptrdiff_t>(j), por_original);
        i = j;
    }
    std::vector<std::uint32_t> rango(cantidad);
    std::uint32_t actual = 0;
    for (std::size_t i = 0; i < trozos.size(); ++i) {
        if (i > 0 && (!igual_al_anterior[i] || original(trozos[i].numero) != original(trozos[i - 1].numero)))
            ++actual;
        rango[trozos[i].numero] = actual;
    }
    return rango;
}

// A double's bits turned so that comparing them as unsigned numbers compares the values.
std::uint64_t bits_ordenados(double valor)
{
    const auto bits = std::bit_cast<std::uint64_t>(valor == 0.0 ? 0.0 : valor);
    return bits >> 63 ? ~bits : bits | (std::uint64_t{1} << 63);
}

// The rows ordered by a small whole number each (counting sort: stable, linear).
template <typename Clave>
std::vector<std::uint32_t> ordenar_por_clave(std::size_t filas, std::uint32_t claves, Clave clave_de)
{
    std::vector<std::uint32_t> posicion(std::size_t{claves} + 1, 0);
    for (std::size_t f = 0; f < filas; ++f)
        ++posicion[clave_de(f) + 1];
    std::partial_sum(posicion.begin(), posicion.end(), posicion.begin());
    std::vector<std::uint32_t> orden(filas);
    for (std::size_t f = 0; f < filas; ++f)
        orden[posicion[clave_de(f)]++] = static_cast<std::uint32_t>(f);
    return orden;
}

} // namespace

std::vector<std::uint32_t> ModeloRegistros::ordenar_ids(bool descendente) const
{
    const std::size_t filas = datos_.montos.size();
    const auto id_de = [this](std::uint32_t f) { return id_guardado(f); };
    std::vector<std::uint32_t> orden(filas);
    std::iota(orden.begin(), orden.end(), 0u);
    // The store lists by Id already, unless the table was made otherwise.
    bool creciente = true;
    for (std::uint32_t f = 1; creciente && f < filas; ++f)
        creciente = id_de(f - 1) < id_de(f);
    if (!creciente)
        std::sort(orden.begin(), orden.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return id_de(a) < id_de(b); });
    if (descendente)
        std::reverse(orden.begin(), orden.end());
    return orden;
}

std::vector<std::uint32_t> ModeloRegistros::ordenar_textos(int columna, bool descendente) const
{
    const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(columna)]);
    const TextosUnicos& textos = datos_.textos[c];
    const std::uint32_t cantidad = textos.cantidad();
    std::vector<std::uint32_t> rango =
        rangos(datos_.plegados[c], cantidad, [&](std::uint32_t n) { return textos.texto(n); });
    const std::uint32_t ultimo = cantidad; // ranks run below it; empty texts take it, in either direction
    for (std::uint32_t n = 0; n < cantidad; ++n) {
        if (textos.texto(n).empty())
            rango[n] = ultimo;
        else if (descendente)
            rango[n] = cantidad - 1 - rango[n];
    }
    const EnterosCompactos& celdas = datos_.celdas[c];
    return ordenar_por_clave(datos_.montos.size(), ultimo + 1,
                             [&](std::size_t f) { return rango[static_cast<std::uint32_t>(celdas[f])]; });
}

std::vector<std::uint32_t> ModeloRegistros::ordenar_montos(bool descendente) const
{
    std::string plegados_texto;
    for (std::uint32_t n = 0; n < datos_.montos_texto.cantidad(); ++n) {
        plegar(datos_.montos_texto.texto(n), plegados_texto);
        plegados_texto.push_back('\0');
    }
    const std::vector<std::uint32_t> rango =
        rangos(plegados_texto, datos_.montos_texto.cantidad(),
               [&](std::uint32_t n) { return datos_.montos_texto.texto(n); });
    // Numbers by value, then texts by rank, then nothing; each group sorted on its own.
    std::size_t cuantos_numeros = 0;
    for (const double monto : datos_.montos)
        cuantos_numeros += !std::isnan(monto);
    std::vector<Trozo> numeros;
    numeros.reserve(cuantos_numeros);
    std::vector<Trozo> textos;
    std::vector<std::uint32_t> orden;
    orden.reserve(datos_.montos.size());
    const std::uint64_t invertir = descendente ? ~std::uint64_t{0} : 0;
    for (std::uint32_t f = 0; f < datos_.montos.size(); ++f) {
        const double monto = datos_.montos[f];
        if (!std::isnan(monto)) {
            const std::uint64_t clave = bits_ordenados(monto) ^ invertir;
            numeros.push_back(
                {static_cast<std::uint32_t>(clave >> 32), static_cast<std::uint32_t>(clave), f});
        } else if (const auto numero = numero_monto_texto(f);
                   numero && !datos_.montos_texto.texto(*numero).empty()) {
            textos.push_back({0, descendente ? ~rango[*numero] : rango[*numero], f});
        } else {
            orden.push_back(f);
        }
    }
    std::sort(numeros.begin(), numeros.end());
    std::sort(textos.begin(), textos.end());
    const std::size_t vacios = orden.size();
    orden.resize(numeros.size() + textos.size() + vacios);
    std::copy_backward(orden.begin(), orden.begin() + static_cast<std::ptrdiff_t>(vacios), orden.end());
    auto destino = orden.begin();
    for (const auto* grupo : {&numeros, &textos})
        for (const Trozo& t : *grupo)
            *destino++ = t.numero;
    return orden;
}

void ModeloRegistros::sort(int columna, Qt::SortOrder orden)
{
    const bool descendente = orden == Qt::DescendingOrder;
    if ((columna < 0 || columna >= store::columnas_registro || datos_.montos.empty()) && orden_.empty())
        return;
    cambiar_vista([&] {
        // The old order goes first: at a million rows, two of them and a sort's work at once would
        // be the list's peak of memory.
        std::vector<std::uint32_t>().swap(orden_);
        if (columna == store::Id)
            orden_ = ordenar_ids(descendente);
        else if (columna == store::Monto)
            orden_ = ordenar_montos(descendente);
        else if (columna >= 0 && columna < store::columnas_registro &&
                 store::lugar_texto[static_cast<std::size_t>(columna)] >= 0 && !datos_.montos.empty())
            orden_ = ordenar_textos(columna, descendente);
        if (filtrando_)
            rehacer_vista();
    });
}

void ModeloRegistros::cambiar_vista(const std::function<void()>& cambiar)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    const QModelIndexList antes = persistentIndexList();
    std::vector<std::uint32_t> guardadas;
    guardadas.reserve(static_cast<std::size_t>(antes.size()));
    for (const QModelIndex& indice : antes)
        guardadas.push_back(guardada(indice.row()));
    std::exception_ptr fallo;
    try {
        cambiar();
    } catch (...) {
        // Left in the store's order, which needs nothing more.
        std::vector<std::uint32_t>().swap(orden_);
        fallo = std::current_exception();
    }

    QModelIndexList despues;
    despues.reserve(antes.size());
    const std::vector<int> filas = filas_de(guardadas);
    for (qsizetype i = 0; i < antes.size(); ++i)
        despues.append(index(filas[static_cast<std::size_t>(i)], antes[i].column()));
    changePersistentIndexList(antes, despues);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
    if (fallo)
        std::rethrow_exception(fallo);
}

std::vector<int> ModeloRegistros::filas_de(const std::vector<std::uint32_t>& guardadas) const
{
    // A whole inverse only when many rows are wanted; -1 for a row not shown.
    std::vector<int> filas(guardadas.size(), -1);
    if (guardadas.size() > 8) {
        std::vector<int> inversa(datos_.montos.size(), -1);
        for (int fila = 0; fila < rowCount(); ++fila)
            inversa[guardada(fila)] = fila;
        for (std::size_t i = 0; i < guardadas.size(); ++i)
            filas[i] = inversa[guardadas[i]];
        return filas;
    }
    for (std::size_t i = 0; i < guardadas.size(); ++i)
        for (int fila = 0; fila < rowCount(); ++fila)
            if (guardada(fila) == guardadas[i]) {
                filas[i] = fila;
                break;
            }
    return filas;
}
