/*
 * Keeps in memory what the list needs to know of each order beyond its row: a telephone, the
 * notice given, the promised date and the digits of its numbers. agregar is called for each order
 * read, then terminar sorts, and only then may the queries be asked, since they search by halves.
 * Texts and digits lie end to end in two shared strings, and the entries hold offsets into them.
 * The waiting filters go through pendiente_de, the search by number through por_digitos.
 */
#include "desk/lista/seguimiento_lista.h"

#include <algorithm>
#include <charconv>
#include <functional>

namespace {

// Holds for stored and typed numbers alike: a stored number of five digits is not indexed, and
// five typed digits find nothing.
constexpr std::size_t minimo_digitos = 6;

std::int64_t milisegundos(const store::Hora& hora)
{
    return hora.time_since_epoch().count();
}

} // namespace

std::optional<std::chrono::sys_days> leer_fecha(std::string_view texto)
{
    // Only dd/mm/yyyy with both zeros is read: "05/03/2024" is 5 March 2024, while "5/3/2024" has
    // eight characters and gives no date.
    if (texto.size() != 10 || texto[2] != '/' || texto[5] != '/')
        return std::nullopt;
    const auto numero = [&](std::size_t desde, std::size_t largo) {
        int valor = -1;
        const auto fin = texto.data() + desde + largo;
        // The whole field must be digits to its end: "1a" stops after the 1 and gives -1, which
        // the range check below refuses.
        if (std::from_chars(texto.data() + desde, fin, valor).ptr != fin)
            return -1;
        return valor;
    };
    const int dia = numero(0, 2);
    const int mes = numero(3, 2);
    const int anio = numero(6, 4);
    const std::chrono::year_month_day fecha{std::chrono::year(anio),
                                            std::chrono::month(static_cast<unsigned>(mes)),
                                            std::chrono::day(static_cast<unsigned>(dia))};
    // The range tests come first because a -1 turned unsigned means nothing as a day or month.
    // ok() then refuses days the calendar lacks, such as 31/02/2024.
    if (dia < 1 || mes < 1 || anio < 1 || !fecha.ok())
        return std::nullopt;
    return std::chrono::sys_days(fecha);
}

// Returns an offset and not a pointer, since textos_ may move as it grows. The NUL ends the text
// for `texto`, which reads up to the first one.
std::uint32_t SeguimientoLista::guardar_texto(std::string_view texto)
{
    const auto inicio = static_cast<std::uint32_t>(textos_.size());
    textos_.append(texto);
    textos_ += '\0';
    return inicio;
}

std::string_view SeguimientoLista::texto(std::uint32_t inicio) const
{
    // The view points into textos_, so it holds only until the next agregar.
    return std::string_view(textos_.c_str() + inicio);
}

void SeguimientoLista::agregar(const store::Seguimiento& seguimiento)
{
    // sin_hora and sin_fecha stay when there is no notice or the promised date cannot be read; the
    // queries take them as "none".
    Entrada entrada{seguimiento.id, sin_hora, 0, 0, sin_fecha};
    entrada.telefono =
        guardar_texto(seguimiento.telefono.empty() ? seguimiento.telefono2 : seguimiento.telefono);
    entrada.estado_aviso = guardar_texto(seguimiento.aviso ? seguimiento.aviso->estado : std::string());
    if (seguimiento.aviso)
        entrada.aviso = milisegundos(seguimiento.aviso->hora);
    if (const auto prometida = leer_fecha(seguimiento.prometida))
        entrada.prometida = static_cast<std::int32_t>(prometida->time_since_epoch().count());
    entradas_.push_back(entrada);
    for (const std::string* numero : {&seguimiento.telefono, &seguimiento.telefono2, &seguimiento.imei}) {
        const std::string digitos = store::solo_digitos(*numero);
        if (digitos.size() < minimo_digitos)
            continue;
        // `inicio` is taken before the digits are appended, so numeros_ stays in ascending order
        // of place, which por_digitos relies on. "0612345678" stored first gets place 0 and length
        // 10, and a second entry without the zero gets place 1 and length 9.
        numeros_.push_back({static_cast<std::uint32_t>(digitos_.size()),
                            static_cast<std::uint32_t>(digitos.size()), seguimiento.id});
        digitos_ += digitos;
        // The line break keeps a search from matching across the end of one number and the start
        // of the next.
        digitos_ += '\n';
        // A trunk "0" typed at intake is no part of the number as written from abroad.
        if (const auto sin_ceros = digitos.find_first_not_of('0');
            sin_ceros > 0 && sin_ceros != std::string::npos && digitos.size() - sin_ceros >= minimo_digitos)
            numeros_.push_back({numeros_.back().inicio + static_cast<std::uint32_t>(sin_ceros),
                                static_cast<std::uint32_t>(digitos.size() - sin_ceros), seguimiento.id});
    }
}

void SeguimientoLista::terminar()
{
    // The last read of an order wins: a listing hands each one over once.
    std::stable_sort(entradas_.begin(), entradas_.end(),
                     [](const Entrada& a, const Entrada& b) { return a.id < b.id; });
    // numeros_ itself must stay in order of place, so the order by digits is kept apart, as
    // indices into it.
    ordenados_.resize(numeros_.size());
    for (std::uint32_t i = 0; i < ordenados_.size(); ++i)
        ordenados_[i] = i;
    const auto digitos_de = [this](std::uint32_t i) {
        return std::string_view(digitos_).substr(numeros_[i].inicio, numeros_[i].largo);
    };
    // Compared as text, not as quantities: "1234567" comes before "612345".
    std::sort(ordenados_.begin(), ordenados_.end(),
              [&](std::uint32_t a, std::uint32_t b) { return digitos_de(a) < digitos_de(b); });
}

const SeguimientoLista::Entrada* SeguimientoLista::buscar(std::int64_t id) const
{
    const auto hallada =
        std::lower_bound(entradas_.begin(), entradas_.end(), id,
                         [](const Entrada& entrada, std::int64_t buscado) { return entrada.id < buscado; });
    return hallada != entradas_.end() && hallada->id == id ? &*hallada : nullptr;
}

std::string_view SeguimientoLista::telefono(std::int64_t id) const
{
    const Entrada* entrada = buscar(id);
    return entrada ? texto(entrada->telefono) : std::string_view();
}

std::optional<std::int64_t> SeguimientoLista::hora_aviso(std::int64_t id) const
{
    const Entrada* entrada = buscar(id);
    // An unknown order and one without a notice give the same answer.
    if (!entrada || entrada->aviso == sin_hora)
        return std::nullopt;
    return entrada->aviso;
}

std::optional<int> SeguimientoLista::dias_desde_aviso(std::int64_t id, std::chrono::sys_days hoy,
                                                      std::chrono::seconds desfase) const
{
    const std::optional<std::int64_t> aviso = hora_aviso(id);
    if (!aviso)
        return std::nullopt;
    // The offset is added before rounding down to the day. A notice at 23:30 UTC on the 4th, with
    // two hours of offset, falls on the 5th, so on the 6th it is one day old.
    const auto dia =
        std::chrono::floor<std::chrono::days>(store::Hora(std::chrono::milliseconds(*aviso)) + desfase);
    return static_cast<int>((hoy - dia).count());
}

std::vector<std::int64_t> SeguimientoLista::por_digitos(std::string_view tecleado) const
{
    const std::string buscado = store::solo_digitos(tecleado);
    std::vector<std::int64_t> ids;
    if (buscado.size() < minimo_digitos)
        return ids;
    // The typed digits inside a stored number: the numbers are one text, searched at once, skipping ahead
    // by what a mismatch rules out.
    const std::boyer_moore_horspool_searcher buscador(buscado.begin(), buscado.end());
    for (auto hallado = std::search(digitos_.begin(), digitos_.end(), buscador); hallado != digitos_.end();) {
        const auto lugar = static_cast<std::size_t>(hallado - digitos_.begin());
        // The last entry starting at or before the hit. With entries at 0, 1 and 11, a hit at 3
        // gives the one at 1, which belongs to the same order as the one at 0. The first entry
        // starts at 0, so stepping back one stays inside.
        const auto numero = std::upper_bound(numeros_.begin(), numeros_.end(), lugar,
                                             [](std::size_t en, const Numero& n) { return en < n.inicio; }) -
                            1;
        ids.push_back(numero->id);
        // Goes on from the line break after this number, so a number with several matches is
        // counted once.
        hallado = std::search(digitos_.begin() + numero->inicio + numero->largo, digitos_.end(), buscador);
    }
    // A stored number that ends what was typed: each ending of six digits or more looked up among them.
    const auto digitos_de = [this](std::uint32_t i) {
        return std::string_view(digitos_).substr(numeros_[i].inicio, numeros_[i].largo);
    };
    // The full length is left out, as the search above covers it. Typing "34612345678" finds a
    // stored "612345678" when `largo` reaches 9.
    for (std::size_t largo = minimo_digitos; largo < buscado.size(); ++largo) {
        const std::string_view final = std::string_view(buscado).substr(buscado.size() - largo);
        auto desde = std::lower_bound(ordenados_.begin(), ordenados_.end(), final,
                                      [&](std::uint32_t i, std::string_view b) { return digitos_de(i) < b; });
        // Equal numbers stand together in ordenados_, so orders sharing a telephone are all
        // collected.
        for (; desde != ordenados_.end() && digitos_de(*desde) == final; ++desde)
            ids.push_back(numeros_[*desde].id);
    }
    // An order can be found through several of its numbers; sorting puts its repeats side by side
    // for unique to drop.
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    return ids;
}

bool SeguimientoLista::pendiente(Pendiente cual, std::int64_t id, std::string_view estado,
                                 std::chrono::sys_days hoy) const
{
    // A delivered order waits for nothing. pendiente_de does not check this itself, so both
    // overloads must.
    if (estado == store::estado_entregado)
        return false;
    return pendiente_de(cual, buscar(id), estado, hoy);
}

// For a caller going through orders by ascending id: `pista` carries the place reached from one
// call to the next, sparing a fresh search each time.
bool SeguimientoLista::pendiente(Pendiente cual, std::int64_t id, std::string_view estado,
                                 std::chrono::sys_days hoy, std::size_t& pista) const
{
    if (estado == store::estado_entregado)
        return false;
    return pendiente_de(cual, buscar(id, pista), estado, hoy);
}

const SeguimientoLista::Entrada* SeguimientoLista::buscar(std::int64_t id, std::size_t& pista) const
{
    // The walk only goes forward. With ids 3, 5 and 9 and `pista` at 0, asking for 5 moves it to
    // 1; asking for 6 moves it to 2 and finds nothing, ready for 9.
    if (pista < entradas_.size() && entradas_[pista].id <= id) {
        while (pista < entradas_.size() && entradas_[pista].id < id)
            ++pista;
        return pista < entradas_.size() && entradas_[pista].id == id ? &entradas_[pista] : nullptr;
    }
    // Out of order: found afresh, and the walk goes on from there.
    const auto hallada =
        std::lower_bound(entradas_.begin(), entradas_.end(), id,
                         [](const Entrada& entrada, std::int64_t buscado) { return entrada.id < buscado; });
    pista = static_cast<std::size_t>(hallada - entradas_.begin());
    return hallada != entradas_.end() && hallada->id == id ? &*hallada : nullptr;
}

bool SeguimientoLista::pendiente_de(Pendiente cual, const Entrada* entrada, std::string_view estado,
                                    std::chrono::sys_days hoy) const
{
    switch (cual) {
    case Pendiente::por_avisar:
        // A notice counts only for the state it was given in: a client told "SIN REPARACION" is
        // due another once the order turns "REPARADO". An order with no entry counts as not told.
        return (estado == "REPARADO" || estado == "SIN REPARACION") &&
               (!entrada || entrada->aviso == sin_hora || texto(entrada->estado_aviso) != estado);
    case Pendiente::sin_retirar:
        return entrada && entrada->aviso != sin_hora;
    case Pendiente::vencida:
        // Strictly before today: an order promised for today is not overdue until tomorrow.
        return entrada && entrada->prometida != sin_fecha &&
               entrada->prometida < static_cast<std::int32_t>(hoy.time_since_epoch().count());
    }
    return false;
}
