#include "desk/lista/orden_lista.h"
#include "desk/lista/plegado.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstring>
#include <limits>
#include <numeric>
#include <stdexcept>
#include <tuple>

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
std::vector<std::uint32_t> rangos(const std::string& datos_plegados, const TextosUnicos& originales)
{
    const std::uint32_t cantidad = originales.cantidad();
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
        return originales.texto(a.numero) < originales.texto(b.numero);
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
        if (i > 0 && (!igual_al_anterior[i] ||
                      originales.texto(trozos[i].numero) != originales.texto(trozos[i - 1].numero)))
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

std::vector<std::uint32_t> ordenar_ids(const Listado& filas, bool descendente)
{
    const std::size_t cuantas = filas.filas();
    std::vector<std::uint32_t> orden(cuantas);
    std::iota(orden.begin(), orden.end(), 0u);
    // The store lists by Id already, unless the table was made otherwise.
    bool creciente = true;
    for (std::uint32_t f = 1; creciente && f < cuantas; ++f)
        creciente = filas.id(f - 1) < filas.id(f);
    if (!creciente)
        std::sort(orden.begin(), orden.end(),
                  [&](std::uint32_t a, std::uint32_t b) { return filas.id(a) < filas.id(b); });
    if (descendente)
        std::reverse(orden.begin(), orden.end());
    return orden;
}

std::vector<std::uint32_t> ordenar_textos(const Listado& filas, int columna, bool descendente)
{
    const auto c = static_cast<std::size_t>(store::lugar_texto[static_cast<std::size_t>(columna)]);
    const TextosUnicos& textos = filas.textos[c];
    const std::uint32_t cantidad = textos.cantidad();
    std::vector<std::uint32_t> rango = rangos(filas.plegados[c], textos);
    const std::uint32_t ultimo = cantidad; // ranks run below it; empty texts take it, in either direction
    for (std::uint32_t n = 0; n < cantidad; ++n) {
        if (textos.texto(n).empty())
            rango[n] = ultimo;
        else if (descendente)
            rango[n] = cantidad - 1 - rango[n];
    }
    const EnterosCompactos& celdas = filas.celdas[c];
    return ordenar_por_clave(filas.filas(), ultimo + 1,
                             [&](std::size_t f) { return rango[static_cast<std::uint32_t>(celdas[f])]; });
}

std::vector<std::uint32_t> ordenar_montos(const Listado& filas, bool descendente)
{
    const TextosUnicos& montos_texto = filas.montos_texto;
    std::string plegados_texto;
    for (std::uint32_t n = 0; n < montos_texto.cantidad(); ++n) {
        plegar(montos_texto.texto(n), plegados_texto);
        plegados_texto.push_back('\0');
    }
    const std::vector<std::uint32_t> rango = rangos(plegados_texto, montos_texto);
    // Numbers by value, then texts by rank, then nothing; each group sorted on its own.
    std::size_t cuantos_numeros = 0;
    for (const double monto : filas.montos)
        cuantos_numeros += !std::isnan(monto);
    std::vector<Trozo> numeros;
    numeros.reserve(cuantos_numeros);
    std::vector<Trozo> textos;
    std::vector<std::uint32_t> orden;
    orden.reserve(filas.filas());
    const std::uint64_t invertir = descendente ? ~std::uint64_t{0} : 0;
    for (std::uint32_t f = 0; f < filas.filas(); ++f) {
        const double monto = filas.montos[f];
        if (!std::isnan(monto)) {
            const std::uint64_t clave = bits_ordenados(monto) ^ invertir;
            numeros.push_back(
                {static_cast<std::uint32_t>(clave >> 32), static_cast<std::uint32_t>(clave), f});
        } else if (const auto numero = filas.numero_monto_texto(f);
                   numero && !montos_texto.texto(*numero).empty()) {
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

} // namespace

void OrdenLista::ordenar(const Listado& filas, int columna, bool descendente)
{
    // The old order goes first: at a million rows, two of them and a sort's work at once would be the
    // list's peak of memory.
    soltar();
    if (columna == store::Id)
        guardadas_ = ordenar_ids(filas, descendente);
    else if (columna == store::Monto)
        guardadas_ = ordenar_montos(filas, descendente);
    else if (columna >= 0 && columna < store::columnas_registro &&
             store::lugar_texto[static_cast<std::size_t>(columna)] >= 0 && filas.filas() > 0)
        guardadas_ = ordenar_textos(filas, columna, descendente);
}
