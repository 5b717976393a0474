#include "desk/lista/detalles_exportados.h"

#include "desk/lista/seguimiento_lista.h"

#include <QDateTime>
#include <QTimeZone>

#include <fmt/format.h>

#include <algorithm>
#include <chrono>
#include <limits>
#include <string_view>

namespace {

struct Titulo {
    const char* titulo;
    bool fecha; // written yyyy-mm-dd: a date in the workbook, as the list's own date is
    bool texto; // typed texts whose digits must not open as a number
};

constexpr std::array<Titulo, DetallesExportados::cantidad_columnas> titulos = {{
    {"Teléfono", false, true},
    {"Otro teléfono", false, true},
    {"Correo", false, true},
    {"IMEI o serie", false, true},
    {"Accesorios", false, true},
    {"Estado visible", false, true},
    {"Fecha prometida", true, false},
    {"Garantía (días)", false, false},
    {"Garantía de", false, false},
    {"Entregada", true, false},
    {"Último aviso", false, false},
}};

// The one column of numbers.
constexpr std::size_t columna_dias = 7;
static_assert(std::string_view(titulos[columna_dias].titulo) == "Garantía (días)");

std::string texto_fecha(const std::chrono::year_month_day& fecha)
{
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(fecha.year()),
                       static_cast<unsigned>(fecha.month()), static_cast<unsigned>(fecha.day()));
}

} // namespace

// The system's zone is asked once an hour of UTC time, as zones change their offset on the hour: the C
// library's local time would look at the zone's file again for each of a million orders, and Qt's own
// conversion costs microseconds each.
class DetallesExportados::RelojLocal {
public:
    std::chrono::sys_seconds local(const store::Hora& hora)
    {
        using namespace std::chrono;
        const auto en_hora = floor<hours>(hora);
        if (en_hora != hora_) {
            hora_ = en_hora;
            const QDateTime utc = QDateTime::fromMSecsSinceEpoch(
                duration_cast<milliseconds>(en_hora.time_since_epoch()).count(), zona_);
            desfase_ = seconds(zona_.offsetFromUtc(utc));
        }
        return floor<seconds>(hora) + desfase_;
    }
    // "2026-12-18", the local day.
    std::string fecha(const store::Hora& hora)
    {
        return texto_fecha(std::chrono::year_month_day(std::chrono::floor<std::chrono::days>(local(hora))));
    }
    // "18/12/2026 14:32", as the list and the history write a time.
    std::string fecha_hora(const store::Hora& hora)
    {
        using namespace std::chrono;
        const sys_seconds en_local = local(hora);
        const sys_days dia = floor<days>(en_local);
        const year_month_day fecha(dia);
        const hh_mm_ss<seconds> reloj(en_local - dia);
        return fmt::format("{:02}/{:02}/{:04} {:02}:{:02}", static_cast<unsigned>(fecha.day()),
                           static_cast<unsigned>(fecha.month()), static_cast<int>(fecha.year()),
                           reloj.hours().count(), reloj.minutes().count());
    }

private:
    QTimeZone zona_ = QTimeZone::systemTimeZone();
    std::chrono::sys_time<std::chrono::hours> hora_ = std::chrono::sys_time<std::chrono::hours>::min();
    std::chrono::seconds desfase_{};
};

namespace {

// A promised date typed as the form takes it (dd/mm/aaaa) as a date; anything else as typed.
std::string texto_prometida(const std::string& prometida)
{
    const auto dia = leer_fecha(prometida);
    return dia ? texto_fecha(std::chrono::year_month_day(*dia)) : prometida;
}

} // namespace

std::vector<exportar::Columna> DetallesExportados::columnas()
{
    std::vector<exportar::Columna> columnas;
    for (const Titulo& titulo : titulos)
        columnas.push_back({titulo.titulo, titulo.fecha, titulo.texto});
    return columnas;
}

void DetallesExportados::leer(store::Almacen& almacen, const std::vector<std::int64_t>& ids,
                              std::stop_token parar)
{
    entradas_.clear();
    textos_.clear();
    if (ids.empty())
        return;
    RelojLocal reloj;
    almacen.recorrer_detalles([&](std::int64_t id, const store::DetallesGuardados& guardados) {
        if (parar.stop_requested())
            throw store::LecturaInterrumpida();
        if (std::binary_search(ids.begin(), ids.end(), id))
            agregar(id, guardados, reloj);
    });
    if (!std::is_sorted(entradas_.begin(), entradas_.end(),
                        [](const Entrada& a, const Entrada& b) { return a.id < b.id; }))
        std::sort(entradas_.begin(), entradas_.end(),
                  [](const Entrada& a, const Entrada& b) { return a.id < b.id; });
}

void DetallesExportados::agregar(std::int64_t id, const store::DetallesGuardados& guardados,
                                 RelojLocal& reloj)
{
    // The unlock code and its kind are never read here: nothing of them can reach a file.
    const store::Detalles& detalles = guardados.detalles;
    Entrada entrada;
    entrada.id = id;
    entrada.inicio = textos_.size();
    // Each column's text in turn, straight after the one before; the warranty's days are a number, kept
    // apart, and leave their text empty.
    std::size_t columna = 0;
    const auto poner = [&](std::string_view texto) {
        // Far past what anyone types: only so that the ends counted stay within 32 bits.
        textos_.append(texto.substr(0, std::numeric_limits<std::uint32_t>::max() / 16));
        entrada.fin[columna++] = static_cast<std::uint32_t>(textos_.size() - entrada.inicio);
    };
    poner(detalles.telefono);
    poner(detalles.telefono2);
    poner(detalles.correo);
    poner(detalles.imei);
    poner(store::texto_accesorios(detalles.accesorios, detalles.otros_accesorios));
    poner(detalles.condicion);
    poner(texto_prometida(detalles.prometida));
    poner({});
    poner(detalles.garantia_de != 0 ? fmt::format("#{}", detalles.garantia_de) : std::string());
    poner(guardados.entregada ? reloj.fecha(*guardados.entregada) : std::string());
    poner(guardados.aviso ? store::texto_aviso(guardados.aviso->via, guardados.aviso->estado) + " · " +
                                reloj.fecha_hora(guardados.aviso->hora)
                          : std::string());
    if (detalles.dias_garantia)
        entrada.dias = *detalles.dias_garantia;
    entradas_.push_back(entrada);
}

void DetallesExportados::valores(std::int64_t id, std::span<exportar::Valor> celdas) const
{
    std::fill(celdas.begin(), celdas.end(), exportar::Valor{});
    const auto hallada =
        std::lower_bound(entradas_.begin(), entradas_.end(), id,
                         [](const Entrada& entrada, std::int64_t buscado) { return entrada.id < buscado; });
    if (hallada == entradas_.end() || hallada->id != id)
        return;
    const std::string_view todos(textos_);
    std::uint32_t desde = 0;
    for (std::size_t i = 0; i < cantidad_columnas; ++i) {
        const std::uint32_t hasta = hallada->fin[i];
        if (hasta > desde)
            celdas[i] = exportar::Valor::de_texto(todos.substr(hallada->inicio + desde, hasta - desde));
        desde = hasta;
    }
    if (hallada->dias != sin_dias)
        celdas[columna_dias] = exportar::Valor::de_entero(hallada->dias);
}
