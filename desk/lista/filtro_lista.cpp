#include "desk/lista/filtro_lista.h"
#include "desk/lista/plegado.h"

#include "store/numeros.h"
#include "store/suma.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <iterator>
#include <numeric>

// Finding orders as the user types. Each column's distinct texts are folded once per load; a word is
// looked for once in each column's folded texts, and rows are then kept or dropped by the numbers of
// their texts, so a keystroke over a million orders tests each distinct text once. Once few rows are
// left, the remaining words are looked for in those rows' own texts, folded for the purpose: a pasted
// page of words costs what its first few do. Nothing is looked for once no row is left.

namespace {

// A word of the query, and which of each column's distinct texts hold it.
struct Palabra {
    std::string texto;                     // folded
    std::optional<std::int64_t> id_exacto; // "#352" finds the order 352 only
    bool en_ids = false;                   // digits alone may be in an Id
    bool en_numeros = false;               // made only of what a number's text holds
    std::array<std::vector<std::uint8_t>, Listado::columnas_texto> en_textos; // per column, per distinct text
    std::array<bool, Listado::columnas_texto> en_columna{};
    std::vector<std::uint8_t> en_montos_texto;
    bool en_algun_monto_texto = false;
};

// The rows left, each with its texts folded one after another, each ended by a NUL.
struct Pocas {
    struct Fila {
        std::uint32_t guardada;
        std::size_t inicio;
        std::size_t fin;
    };
    std::vector<Fila> filas;
    std::string plegados;
};

bool es_espacio(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

std::vector<std::string> separar(std::string_view plegada)
{
    std::vector<std::string> palabras;
    std::size_t i = 0;
    while (i < plegada.size()) {
        while (i < plegada.size() && es_espacio(plegada[i]))
            ++i;
        std::size_t fin = i;
        while (fin < plegada.size() && !es_espacio(plegada[fin]))
            ++fin;
        if (fin > i)
            palabras.emplace_back(plegada.substr(i, fin - i));
        i = fin;
    }
    return palabras;
}

bool solo_cifras(std::string_view texto)
{
    return !texto.empty() &&
           std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Marks which of the NUL-ended folded texts hold `palabra`; whether any does.
bool marcar(const std::string& plegados, std::size_t cantidad, std::string_view palabra,
            std::vector<std::uint8_t>& marcas)
{
    marcas.assign(cantidad, 0);
    const std::string_view todo(plegados);
    bool alguno = false;
    std::size_t inicio = 0; // where text `numero` starts
    std::size_t numero = 0;
    for (std::size_t hallado = todo.find(palabra); hallado != std::string_view::npos;
         hallado = todo.find(palabra, inicio)) {
        std::size_t fin = todo.find('\0', inicio);
        while (fin < hallado) {
            inicio = fin + 1;
            ++numero;
            fin = todo.find('\0', inicio);
        }
        marcas[numero] = 1;
        alguno = true;
        inicio = fin + 1;
        ++numero;
    }
    return alguno;
}

// An amount as the list shows it. The shortest text that reads back as the number is what the list
// shows, unless SQLite might read it otherwise: past 15 digits the list's own text is asked for.
std::string_view texto_de_monto(double monto, char (&memoria)[32], std::string& largo)
{
    if (std::isfinite(monto)) {
        const auto hecho = std::to_chars(std::begin(memoria), std::end(memoria), monto);
        const std::string_view corto(memoria, static_cast<std::size_t>(hecho.ptr - memoria));
        const std::string_view mantisa = corto.substr(0, corto.find('e'));
        const auto cifras =
            std::count_if(mantisa.begin(), mantisa.end(), [](char c) { return c >= '0' && c <= '9'; });
        if (cifras <= 15)
            return corto;
    }
    largo = store::texto_numero(monto);
    return largo;
}

// Whether the Id or the amount of a stored row holds the word, as the list shows them.
bool contiene_en_numeros(const Listado& filas, std::uint32_t guardada, const Palabra& palabra)
{
    const std::int64_t id = filas.id(guardada);
    if (palabra.id_exacto == id)
        return true;
    if (palabra.en_ids) {
        char cifras[24];
        const auto hecho = std::to_chars(std::begin(cifras), std::end(cifras), id);
        if (std::string_view(cifras, static_cast<std::size_t>(hecho.ptr - cifras)).find(palabra.texto) !=
            std::string_view::npos)
            return true;
    }
    const double monto = filas.montos[guardada];
    if (std::isnan(monto) || !palabra.en_numeros)
        return false;
    char memoria[32];
    std::string largo;
    return texto_de_monto(monto, memoria, largo).find(palabra.texto) != std::string_view::npos;
}

// Whether a stored row holds the word, its distinct texts' marks made already.
bool contiene(const Listado& filas, std::uint32_t guardada, const Palabra& palabra)
{
    for (std::size_t c = 0; c < Listado::columnas_texto; ++c)
        if (palabra.en_columna[c] &&
            palabra.en_textos[c][static_cast<std::size_t>(filas.celdas[c][guardada])])
            return true;
    if (palabra.en_algun_monto_texto)
        if (const auto numero = filas.numero_monto_texto(guardada);
            numero && palabra.en_montos_texto[*numero])
            return true;
    return contiene_en_numeros(filas, guardada, palabra);
}

// Few rows left are searched in their own folded texts rather than in every distinct text.
bool son_pocas(std::size_t candidatas, std::size_t filas)
{
    // Folding a thousand rows takes well under a millisecond; looking through every distinct text of
    // a million orders, tens of them.
    return candidatas <= 1024 || candidatas <= filas / 32;
}

Pocas plegar_filas(const Listado& filas, const std::vector<std::uint32_t>& candidatas)
{
    Pocas pocas;
    pocas.filas.reserve(candidatas.size());
    for (const std::uint32_t guardada : candidatas) {
        const std::size_t inicio = pocas.plegados.size();
        for (std::size_t c = 0; c < Listado::columnas_texto; ++c) {
            plegar(filas.textos[c].texto(static_cast<std::uint32_t>(filas.celdas[c][guardada])),
                   pocas.plegados);
            pocas.plegados.push_back('\0');
        }
        if (const auto numero = filas.numero_monto_texto(guardada)) {
            plegar(filas.montos_texto.texto(*numero), pocas.plegados);
            pocas.plegados.push_back('\0');
        }
        pocas.filas.push_back({guardada, inicio, pocas.plegados.size()});
    }
    return pocas;
}

} // namespace

std::optional<FiltroLista::Hallazgo> FiltroLista::buscar(const Listado& filas,
                                                         std::string_view consulta) const
{
    std::vector<std::string> textos = separar(plegar(consulta));
    Hallazgo hallazgo;
    std::string& normalizada = hallazgo.consulta;
    for (const std::string& texto : textos)
        normalizada += (normalizada.empty() ? "" : " ") + texto;
    if (normalizada.empty())
        return activo_ ? std::optional<Hallazgo>(std::move(hallazgo)) : std::nullopt;
    if (activo_ && normalizada == consulta_)
        return std::nullopt;

    // A query that only goes on from the last one can find nothing that one did not; except that
    // "#3" finds the order 3, which "#" did not and "#35" does not.
    bool sigue = activo_ && normalizada.starts_with(consulta_);
    if (sigue && normalizada.size() > consulta_.size() && normalizada[consulta_.size()] != ' ') {
        const std::size_t ultima = consulta_.rfind(' ');
        sigue = consulta_[ultima == std::string::npos ? 0 : ultima + 1] != '#';
    }
    std::vector<std::uint32_t>& candidatas = hallazgo.guardadas;
    if (sigue) {
        candidatas = vista_;
    } else {
        candidatas.resize(filas.filas());
        std::iota(candidatas.begin(), candidatas.end(), 0u);
    }
    hallazgo.en_orden = sigue;

    // A pasted text repeats its words; each is looked for once, the longest first, as it leaves the
    // fewest rows for the others.
    std::sort(textos.begin(), textos.end(), [](const std::string& a, const std::string& b) {
        return a.size() != b.size() ? a.size() > b.size() : a < b;
    });
    textos.erase(std::unique(textos.begin(), textos.end()), textos.end());

    Palabra palabra;
    Pocas pocas;
    for (std::size_t i = 0; i < textos.size() && !candidatas.empty(); ++i) {
        const std::string& texto = textos[i];
        palabra.texto = texto;
        palabra.id_exacto.reset();
        if (texto.size() > 1 && texto[0] == '#' && solo_cifras(texto.substr(1)) && texto.size() <= 19)
            palabra.id_exacto = std::stoll(texto.substr(1));
        palabra.en_ids = solo_cifras(texto) || (texto[0] == '-' && solo_cifras(texto.substr(1)));
        palabra.en_numeros = texto.find_first_not_of("0123456789.-+e") == std::string::npos;
        // Every row is still a candidate before the first word: its distinct texts are fewer.
        if (pocas.filas.empty() && (i > 0 || sigue) && son_pocas(candidatas.size(), filas.filas()))
            pocas = plegar_filas(filas, candidatas);
        if (!pocas.filas.empty()) {
            std::erase_if(pocas.filas, [&](const Pocas::Fila& fila) {
                return std::string_view(pocas.plegados)
                               .substr(fila.inicio, fila.fin - fila.inicio)
                               .find(texto) == std::string_view::npos &&
                       !contiene_en_numeros(filas, fila.guardada, palabra);
            });
            candidatas.clear();
            for (const Pocas::Fila& fila : pocas.filas)
                candidatas.push_back(fila.guardada);
            continue;
        }
        for (std::size_t c = 0; c < Listado::columnas_texto; ++c)
            palabra.en_columna[c] =
                marcar(filas.plegados[c], filas.textos[c].cantidad(), texto, palabra.en_textos[c]);
        palabra.en_algun_monto_texto =
            marcar(filas.plegados_montos, filas.montos_texto.cantidad(), texto, palabra.en_montos_texto);
        std::erase_if(candidatas,
                      [&](std::uint32_t guardada) { return !contiene(filas, guardada, palabra); });
    }
    return hallazgo;
}

void FiltroLista::mostrar(Hallazgo&& hallazgo, std::size_t cuantas, std::span<const std::uint32_t> orden)
{
    if (hallazgo.consulta.empty()) {
        vaciar();
        return;
    }
    activo_ = true;
    consulta_ = std::move(hallazgo.consulta);
    filas_filtro_.assign(cuantas, 0);
    for (const std::uint32_t guardada : hallazgo.guardadas)
        filas_filtro_[guardada] = 1;
    // Kept in the order they were in: the store's, or the sort's when they came from a sorted view.
    if (hallazgo.en_orden || orden.empty())
        vista_ = std::move(hallazgo.guardadas);
    else
        reordenar(orden);
}

void FiltroLista::reordenar(std::span<const std::uint32_t> orden)
{
    vista_.clear();
    if (orden.empty()) {
        for (std::uint32_t guardada = 0; guardada < filas_filtro_.size(); ++guardada)
            if (filas_filtro_[guardada])
                vista_.push_back(guardada);
        return;
    }
    for (const std::uint32_t guardada : orden)
        if (filas_filtro_[guardada])
            vista_.push_back(guardada);
}

void FiltroLista::vaciar()
{
    activo_ = false;
    consulta_.clear();
    filas_filtro_.clear();
    vista_.clear();
}

store::Valor FiltroLista::sumar(const Listado& filas,
                                std::span<const store::Valor> valores_montos_texto) const
{
    store::Suma suma(filas.forma_suma);
    for (std::uint32_t guardada = 0; guardada < filas.filas(); ++guardada) {
        if (activo_ && !filas_filtro_[guardada])
            continue;
        const double monto = filas.montos[guardada];
        if (!std::isnan(monto)) {
            suma.agregar_real(monto);
            continue;
        }
        const auto numero = filas.numero_monto_texto(guardada);
        if (!numero)
            continue; // null: SUM skips it
        const store::Valor& valor = valores_montos_texto[*numero];
        if (const auto* real = std::get_if<double>(&valor))
            suma.agregar_real(*real);
        else if (const auto* entero = std::get_if<std::int64_t>(&valor))
            suma.agregar_entero(*entero);
    }
    return suma.resultado();
}
