/*
 * Sums up a period's orders: those received, those delivered with their amounts, and those still
 * waiting. `resumir` first gathers the deliveries from the history, then goes through the orders
 * once, settling each one's delivery day and adding its amount to the total, its bar or its
 * state's group. Days are calendar dates, turned into hours and back in the local time zone.
 */
#include "resumen.h"

#include "suma.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>

namespace store {

namespace {

using namespace std::chrono;

constexpr int dias_por_barra_diaria = 31;

// Adds one listed amount as the list's total adds it.
void agregar_monto(Suma& suma, const MontoLeido& monto)
{
    if (monto.tipo == MontoLeido::Tipo::numero) {
        suma.agregar_real(monto.numero);
    } else if (monto.tipo == MontoLeido::Tipo::texto) {
        // A text adds as an integer or a real, whichever `valores_en_suma` makes of it; an amount
        // that is neither number nor text adds nothing.
        const Valor valor = valores_en_suma({monto.texto}).front();
        if (const auto* entero = std::get_if<std::int64_t>(&valor))
            suma.agregar_entero(*entero);
        else
            suma.agregar_real(std::get<double>(valor));
    }
}

bool dentro(Dia dia, const Periodo& periodo)
{
    return sys_days(dia) >= sys_days(periodo.desde) && sys_days(dia) <= sys_days(periodo.hasta);
}

Dia inicio_barra(Dia dia, bool por_mes)
{
    return por_mes ? Dia(dia.year(), dia.month(), day(1)) : dia;
}

} // namespace

Periodo periodo_dia(Dia dia)
{
    return {dia, dia};
}

Periodo periodo_semana(Dia dia)
{
    // The difference of weekdays runs from 0 to 6, so Sunday closes its week: 4 January 2026 goes
    // back six days to Monday 29 December 2025.
    const sys_days lunes = sys_days(dia) - (weekday(dia) - Monday);
    return {Dia(lunes), Dia(lunes + days(6))};
}

Periodo periodo_mes(year_month mes)
{
    return {mes / day(1), Dia(mes / last)};
}

Hora inicio_dia(Dia dia)
{
    std::tm partes{};
    partes.tm_year = static_cast<int>(dia.year()) - 1900;
    partes.tm_mon = static_cast<int>(static_cast<unsigned>(dia.month())) - 1;
    partes.tm_mday = static_cast<int>(static_cast<unsigned>(dia.day()));
    partes.tm_isdst = -1; // whatever the zone says for that day
    return time_point_cast<milliseconds>(system_clock::from_time_t(std::mktime(&partes)));
}

Dia dia_de(Hora hora)
{
    const std::time_t segundos = system_clock::to_time_t(time_point_cast<system_clock::duration>(hora));
    std::tm partes{};
    localtime_r(&segundos, &partes);
    return Dia(year(partes.tm_year + 1900), month(static_cast<unsigned>(partes.tm_mon + 1)),
               day(static_cast<unsigned>(partes.tm_mday)));
}

std::optional<Dia> leer_fecha(std::string_view texto)
{
    // The length comes first, so that no index below goes past the text.
    if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-')
        return std::nullopt;
    const auto cifras = [&](std::size_t desde, std::size_t cuantas) -> std::optional<int> {
        int numero = 0;
        for (std::size_t i = desde; i < desde + cuantas; ++i) {
            if (texto[i] < '0' || texto[i] > '9')
                return std::nullopt;
            numero = numero * 10 + (texto[i] - '0');
        }
        return numero;
    };
    const auto anio = cifras(0, 4), mes = cifras(5, 2), dia = cifras(8, 2);
    if (!anio || !mes || !dia)
        return std::nullopt;
    const Dia fecha(year(*anio), month(static_cast<unsigned>(*mes)), day(static_cast<unsigned>(*dia)));
    // 2025-02-30 has the right form but is no day of the calendar.
    if (!fecha.ok())
        return std::nullopt;
    return fecha;
}

Resumen resumir(Almacen& almacen, const Periodo& periodo)
{
    Resumen resumen;
    resumen.periodo = periodo;
    // 1 to 31 January differ by 30 days and give daily bars; 1 January to 1 February differ by 31
    // and give monthly ones.
    resumen.por_mes = sys_days(periodo.hasta) - sys_days(periodo.desde) >= days(dias_por_barra_diaria);

    // Each order's last delivery in the period, and every order the history ever saw delivered.
    const Hora desde = inicio_dia(periodo.desde);
    // Midnight after the last day, itself left out; a calendar day is added, not 24 hours, as days
    // when the clocks change are shorter or longer.
    const Hora hasta = inicio_dia(Dia(sys_days(periodo.hasta) + days(1)));
    std::unordered_set<std::int64_t> con_entrega;
    std::unordered_map<std::int64_t, Hora> entrega_en_periodo;
    // Deliveries of any time are read, to know the orders delivered outside the period too. A
    // later one replaces an earlier one, which counts on the changes coming oldest first.
    for (const Cambio& cambio : almacen.entregas_entre(Hora::min(), Hora::max())) {
        con_entrega.insert(cambio.id);
        if (cambio.hora >= desde && cambio.hora < hasta)
            entrega_en_periodo[cambio.id] = cambio.hora;
    }

    const FormaSuma forma = almacen.forma_suma();
    Suma suma_entregadas(forma);
    std::map<std::string, std::pair<std::int64_t, Suma>> esperas;
    std::map<sys_days, Suma> sumas_barras;
    // Every bar is made beforehand, so days or months without deliveries show too. Monthly steps
    // start from day 1, since a month after 31 January would be no valid date.
    for (sys_days dia = sys_days(inicio_barra(periodo.desde, resumen.por_mes));
         dia <= sys_days(periodo.hasta);
         dia = resumen.por_mes ? sys_days(Dia(dia) + months(1)) : dia + days(1))
        sumas_barras.emplace(dia, Suma(forma));

    almacen.listar({}, [&](const FilaLeida& fila) {
        const std::optional<Dia> recibida = leer_fecha(fila.textos[Fecha]);
        if (!recibida)
            ++resumen.fechas_ilegibles;
        else if (dentro(*recibida, periodo))
            ++resumen.recibidas;

        const bool entregada_ahora = fila.textos[Estado] == estado_entregado;
        std::optional<Dia> dia_entrega;
        // The history decides first, even if the order has since left the delivered state. An
        // order now delivered that it never saw delivered counts on its received day; one
        // delivered outside the period is not counted through that day.
        if (const auto entrega = entrega_en_periodo.find(fila.id); entrega != entrega_en_periodo.end()) {
            dia_entrega = dia_de(entrega->second);
        } else if (entregada_ahora && !con_entrega.contains(fila.id) && recibida &&
                   dentro(*recibida, periodo)) {
            dia_entrega = recibida;
            ++resumen.entregadas_sin_historial;
        }

        if (dia_entrega) {
            ++resumen.entregadas;
            agregar_monto(suma_entregadas, fila.monto);
            const auto barra = sumas_barras.find(sys_days(inicio_barra(*dia_entrega, resumen.por_mes)));
            if (barra != sumas_barras.end())
                agregar_monto(barra->second, fila.monto);
        }
        // Not an else: an order delivered in the period and taken back since counts both as
        // delivered and as waiting.
        if (!entregada_ahora) {
            auto& [cantidad, suma] =
                esperas.try_emplace(std::string(fila.textos[Estado]), 0, Suma(forma)).first->second;
            ++cantidad;
            agregar_monto(suma, fila.monto);
        }
        // Only text amounts that entered a sum above are told.
        if (fila.monto.tipo == MontoLeido::Tipo::texto && (dia_entrega || !entregada_ahora))
            resumen.montos_texto.push_back({fila.id, std::string(fila.monto.texto), dia_entrega.has_value()});
    });

    resumen.monto_entregadas = suma_entregadas.resultado();
    for (auto& [estado, espera] : esperas)
        resumen.en_espera.push_back({estado, espera.first, espera.second.resultado()});
    for (const auto& [inicio, suma] : sumas_barras)
        resumen.barras.push_back({Dia(inicio), suma.resultado()});
    std::sort(resumen.montos_texto.begin(), resumen.montos_texto.end(),
              [](const MontoEnTexto& a, const MontoEnTexto& b) { return a.id < b.id; });
    return resumen;
}

} // namespace store
