#include "desk/lista/detalles_exportados.h"

#include "desk/lista/seguimiento_lista.h"

#include <QDateTime>
#include <QString>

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

QDateTime hora_local(const store::Hora& hora)
{
    return QDateTime::fromMSecsSinceEpoch(hora.time_since_epoch().count()).toLocalTime();
}

// A promised date typed as the form takes it (dd/mm/aaaa) as a date; anything else as typed.
std::string texto_prometida(const std::string& prometida)
{
    const auto dia = leer_fecha(prometida);
    if (!dia)
        return prometida;
    const std::chrono::year_month_day fecha(*dia);
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(fecha.year()),
                       static_cast<unsigned>(fecha.month()), static_cast<unsigned>(fecha.day()));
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
    almacen.recorrer_detalles([&](std::int64_t id, const store::DetallesGuardados& guardados) {
        if (parar.stop_requested())
            throw store::LecturaInterrumpida();
        if (std::binary_search(ids.begin(), ids.end(), id))
            agregar(id, guardados);
    });
    if (!std::is_sorted(entradas_.begin(), entradas_.end(),
                        [](const Entrada& a, const Entrada& b) { return a.id < b.id; }))
        std::sort(entradas_.begin(), entradas_.end(),
                  [](const Entrada& a, const Entrada& b) { return a.id < b.id; });
}

void DetallesExportados::agregar(std::int64_t id, const store::DetallesGuardados& guardados)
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
    poner(guardados.entregada
              ? hora_local(*guardados.entregada).date().toString(QStringLiteral("yyyy-MM-dd")).toStdString()
              : std::string());
    poner(
        guardados.aviso
            ? store::texto_aviso(guardados.aviso->via, guardados.aviso->estado) + " · " +
                  hora_local(guardados.aviso->hora).toString(QStringLiteral("dd/MM/yyyy HH:mm")).toStdString()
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
