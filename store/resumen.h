#pragma once

#include "almacen.h"
#include "registro.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The owner's figures for a span of days: what came in, what went out and for how much, what waits.
namespace store {

using Dia = std::chrono::year_month_day;

// Whole local days, both ends included.
struct Periodo {
    Dia desde;
    Dia hasta;
};

Periodo periodo_dia(Dia dia);
// Monday to Sunday, the week the day falls in.
Periodo periodo_semana(Dia dia);
Periodo periodo_mes(std::chrono::year_month mes);

// The instant a local day begins, and the local day an instant falls in, by the system's time zone.
Hora inicio_dia(Dia dia);
Dia dia_de(Hora hora);

// A received date as the form writes it, yyyy-MM-dd, of a day that exists; none for any other text.
std::optional<Dia> leer_fecha(std::string_view texto);

// An amount stored as text, which the figures count as the list's total does.
struct MontoEnTexto {
    std::int64_t id = 0;
    std::string texto;
    bool entregada = false; // counted among the delivered ones, else among the waiting ones
};

struct EnEspera {
    std::string estado;
    std::int64_t cantidad = 0;
    Valor monto;
};

// The delivered amounts of one day or one month of the period.
struct Barra {
    Dia inicio;
    Valor monto;
};

struct Resumen {
    Periodo periodo;
    // Orders received in the period, by the received date; those whose date is not one are left out.
    std::int64_t recibidas = 0;
    std::int64_t fechas_ilegibles = 0;
    // Orders delivered in the period, each once; among them, those delivered before the history was
    // kept, counted by their received date.
    std::int64_t entregadas = 0;
    std::int64_t entregadas_sin_historial = 0;
    Valor monto_entregadas;
    // Every order not delivered now, by status in alphabetical order.
    std::vector<EnEspera> en_espera;
    // The counted amounts kept as text, by order number.
    std::vector<MontoEnTexto> montos_texto;
    // Per day for a period of a month or less, per month for a longer one; each day or month once.
    bool por_mes = false;
    std::vector<Barra> barras;
};

// Reads the figures of a period through the store's own operations, so that every store gives the same.
// An order delivered in the period counts once, on the day of its last delivery in it, whatever its
// status is now; one delivered and since deleted is no longer counted. An order whose status is
// ENTREGADO and which the history never saw set to it counts on its received date.
Resumen resumir(Almacen& almacen, const Periodo& periodo);

} // namespace store
