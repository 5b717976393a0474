/*
 * Names, recognises and thins out the backups of a database. The file names are the only record:
 * the `ruta_` functions write date and time into them, `reconocer_copia` reads them back, and both
 * the listing and the clearing of leftovers go by what it accepts. `rotar_copias` passes the dates
 * found to `elegir_conservadas`, which decides without touching the disk, and deletes the rest. A
 * change in how names are written therefore needs the same change in how they are read.
 */
#include "copias.h"

#include <fmt/format.h>

#include <algorithm>
#include <charconv>
#include <set>
#include <system_error>
#include <tuple>
#include <utility>

namespace store::copias {

namespace fs = std::filesystem;
using namespace std::chrono;

// The std::errc conditions match each platform's equivalent code; whatever is not listed falls
// back to the system's own message.
std::string explicar_error(const std::error_code& error)
{
    if (error == std::errc::permission_denied || error == std::errc::read_only_file_system ||
        error == std::errc::operation_not_permitted)
        return "la carpeta de la base de datos es de solo lectura";
    if (error == std::errc::is_a_directory || error == std::errc::directory_not_empty)
        return "ya hay una carpeta con ese nombre";
    if (error == std::errc::no_space_on_device)
        return "el disco está lleno";
    return "error del sistema: " + error.message();
}

namespace {

constexpr std::string_view marca_antes = "-antes-de-restaurar-";

// True for an empty text too, so callers settle the length first.
bool es_digitos(std::string_view texto)
{
    return std::all_of(texto.begin(), texto.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// Callers have checked for digits, four at most, so neither a failed parse nor an overflow arises
// here.
int leer_entero(std::string_view texto)
{
    int valor = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), valor);
    return valor;
}

// "2026-12-15" + "-153012" as the date and the time; none for anything else.
std::optional<std::pair<Fecha, std::string>> leer_fecha_hora(std::string_view texto)
{
    // Ten characters of date, the dash and six digits of time make 17, which keeps the slices
    // below in range.
    if (texto.size() != 17 || texto[10] != '-' || !es_digitos(texto.substr(11)))
        return std::nullopt;
    const auto fecha = leer_fecha(std::string(texto.substr(0, 10)));
    if (!fecha)
        return std::nullopt;
    return std::pair{*fecha,
                     fmt::format("{}:{}:{}", texto.substr(11, 2), texto.substr(13, 2), texto.substr(15, 2))};
}

} // namespace

std::vector<Fecha> elegir_conservadas(std::vector<Fecha> fechas, std::optional<Fecha> hoy)
{
    std::sort(fechas.begin(), fechas.end(), std::greater<>());
    fechas.erase(std::unique(fechas.begin(), fechas.end()), fechas.end());
    std::vector<Fecha> futuras;
    if (hoy) {
        // With the newest first, the dates after today stand at the front, and the first one not
        // later than today splits the list. Without `hoy` nothing is set apart.
        const auto primera_pasada =
            std::find_if(fechas.begin(), fechas.end(), [&](const Fecha& fecha) { return fecha <= *hoy; });
        futuras.assign(fechas.begin(), primera_pasada);
        fechas.erase(fechas.begin(), primera_pasada);
    }
    // Sorted newest first, so that the future dates, inserted last, still come out in front.
    std::set<Fecha, std::greater<>> conservadas;
    std::set<year_month> meses;
    // With a copy on each of the 40 days up to 2026-12-15, the first 30 reach back to 2026-11-16.
    // The other ten, down to 2026-11-06, are dropped, because November's newest, the 30th, was
    // already met. An older copy of 2026-10-31 would stay as the newest of October.
    for (std::size_t i = 0; i < fechas.size(); ++i) {
        const year_month mes(fechas[i].year(), fechas[i].month());
        // Newest first: the first date met in a month is that month's newest.
        const bool nuevo_mes =
            !meses.contains(mes) && meses.size() < static_cast<std::size_t>(copias_mensuales);
        if (nuevo_mes)
            meses.insert(mes);
        // A month takes one of the 12 places even when its newest date is also among the 30 daily
        // ones: in that example December and November use two.
        if (i < static_cast<std::size_t>(copias_diarias) || nuevo_mes)
            conservadas.insert(fechas[i]);
    }
    // Only dates up to today are left in `fechas` by now: with 29 of them the future ones are all
    // kept, with 30 none is.
    if (fechas.size() < static_cast<std::size_t>(copias_diarias))
        conservadas.insert(futuras.begin(), futuras.end());
    return {conservadas.begin(), conservadas.end()};
}

std::optional<Fecha> leer_fecha(const std::string& texto)
{
    // The length goes first, since the indexes and slices after it rely on it.
    if (texto.size() != 10 || texto[4] != '-' || texto[7] != '-' || !es_digitos(texto.substr(0, 4)) ||
        !es_digitos(texto.substr(5, 2)) || !es_digitos(texto.substr(8, 2)))
        return std::nullopt;
    const std::string_view v(texto);
    const Fecha fecha{year(leer_entero(v.substr(0, 4))),
                      month(static_cast<unsigned>(leer_entero(v.substr(5, 2)))),
                      day(static_cast<unsigned>(leer_entero(v.substr(8, 2))))};
    // Digits in the right places are not yet a date: "2026-02-30" gets this far and is refused
    // here.
    if (!fecha.ok())
        return std::nullopt;
    return fecha;
}

std::string escribir_fecha(Fecha fecha)
{
    // The zero padding gives the fixed width that `leer_fecha` demands and that makes names sort
    // by date.
    return fmt::format("{:04}-{:02}-{:02}", static_cast<int>(fecha.year()),
                       static_cast<unsigned>(fecha.month()), static_cast<unsigned>(fecha.day()));
}

fs::path carpeta_copias(const fs::path& archivo_datos)
{
    // Resolved against the current directory at the time of the call, so a path already returned
    // stays good if that directory changes later.
    return fs::absolute(archivo_datos).parent_path() / "copias";
}

fs::path ruta_copia(const fs::path& archivo_datos, const fs::path& archivo, Fecha fecha)
{
    return carpeta_copias(archivo_datos) /
           (archivo.stem().string() + "-" + escribir_fecha(fecha) + archivo.extension().string());
}

fs::path ruta_copia(const fs::path& archivo_datos, const fs::path& archivo, Fecha fecha, Hora hora)
{
    return carpeta_copias(archivo_datos) / fmt::format("{}-{}-{:02}{:02}{:02}{}", archivo.stem().string(),
                                                       escribir_fecha(fecha), hora.hours().count(),
                                                       hora.minutes().count(), hora.seconds().count(),
                                                       archivo.extension().string());
}

fs::path ruta_antes_de_restaurar(const fs::path& archivo_datos, Fecha fecha, Hora hora)
{
    return carpeta_copias(archivo_datos) /
           fmt::format("{}{}{}-{:02}{:02}{:02}{}", archivo_datos.stem().string(), marca_antes,
                       escribir_fecha(fecha), hora.hours().count(), hora.minutes().count(),
                       hora.seconds().count(), archivo_datos.extension().string());
}

namespace {

// What a name in the folder of copies says when it is one of `archivo`'s copies; none otherwise.
std::optional<Copia> reconocer_copia(std::string_view nombre, const fs::path& archivo)
{
    const std::string prefijo = archivo.stem().string() + "-";
    const std::string extension = archivo.extension().string();
    // The size test keeps prefix and extension from sharing characters and leaves at least one
    // between them, so the subtraction below cannot wrap around.
    if (!nombre.starts_with(prefijo) || !nombre.ends_with(extension) ||
        nombre.size() <= prefijo.size() + extension.size())
        return std::nullopt;
    // For "midata-2026-12-15.db" this is "2026-12-15". A file of another database,
    // "midata-viejo-2026-12-15.db", gives "viejo-2026-12-15", which none of the readings below
    // accepts.
    const std::string_view medio =
        nombre.substr(prefijo.size(), nombre.size() - prefijo.size() - extension.size());
    Copia copia;
    if (const auto fecha = leer_fecha(std::string(medio))) {
        copia.fecha = *fecha;
        return copia;
    }
    // One made by hand once the day's was there: a copy of that day as well, rotated with it.
    if (const auto fecha_hora = leer_fecha_hora(medio)) {
        copia.fecha = fecha_hora->first;
        copia.hora = fecha_hora->second;
        return copia;
    }
    // The mark's first dash was already taken as the end of the prefix, so both the comparison and
    // the cut leave it out.
    if (!medio.starts_with(marca_antes.substr(1)))
        return std::nullopt;
    const auto fecha_hora = leer_fecha_hora(medio.substr(marca_antes.size() - 1));
    if (!fecha_hora)
        return std::nullopt;
    copia.tipo = Copia::Tipo::antes_de_restaurar;
    copia.fecha = fecha_hora->first;
    copia.hora = fecha_hora->second;
    return copia;
}

} // namespace

std::vector<Copia> leer_copias(const fs::path& archivo_datos)
{
    std::vector<Copia> copias;
    std::error_code error;
    // A missing folder sets `error` at once and the loop does not run. An entry that fails sets it
    // too, but a successful increment clears it before the condition is tested.
    for (fs::directory_iterator it(carpeta_copias(archivo_datos), error), fin; !error && it != fin;
         it.increment(error)) {
        if (!it->is_regular_file(error))
            continue;
        auto copia = reconocer_copia(it->path().filename().string(), archivo_datos);
        if (!copia)
            continue;
        copia->archivo = it->path();
        copia->bytes = it->file_size(error);
        copias.push_back(std::move(*copia));
    }
    // The times have a fixed width, so comparing them as text follows the clock. An empty time is
    // the smallest, which puts the day's first copy after those made by hand that day.
    std::sort(copias.begin(), copias.end(), [](const Copia& a, const Copia& b) {
        return std::tie(a.fecha, a.hora) > std::tie(b.fecha, b.hora);
    });
    return copias;
}

void rotar_copias(const fs::path& archivo_datos, const std::vector<fs::path>& acompanantes,
                  std::optional<Fecha> hoy)
{
    const std::vector<Copia> copias = leer_copias(archivo_datos);
    std::vector<Fecha> fechas;
    // Copies kept before a restore are left out here, so they take no place among the days
    // counted.
    for (const Copia& copia : copias)
        if (copia.tipo == Copia::Tipo::diaria)
            fechas.push_back(copia.fecha);
    const std::vector<Fecha> conservadas = elegir_conservadas(fechas, hoy);
    for (const Copia& copia : copias) {
        if (copia.tipo != Copia::Tipo::diaria ||
            std::find(conservadas.begin(), conservadas.end(), copia.fecha) != conservadas.end())
            continue;
        std::error_code error;
        // A failed removal is passed over; the copy keeps its name, and the next rotation finds it
        // again.
        fs::remove(copia.archivo, error);
        // The companions carry the copy's own date and time after their names.
        const std::string stem = copia.archivo.stem().string();
        // The stem "midata-2026-12-15-153012" leaves "-2026-12-15-153012", and so the companion
        // "taller-2026-12-15-153012.ini". The minimum keeps `substr` from throwing on a stem
        // shorter than the database's.
        const std::string sufijo = stem.substr(std::min(stem.size(), archivo_datos.stem().string().size()));
        for (const fs::path& acompanante : acompanantes)
            fs::remove(carpeta_copias(archivo_datos) /
                           (acompanante.stem().string() + sufijo + acompanante.extension().string()),
                       error);
    }
}

void quitar_restos(const fs::path& archivo_datos, const std::vector<fs::path>& acompanantes,
                   fs::file_time_type::duration antiguedad)
{
    // A copy is made under its own name and ".parcial", with SQLite's journal beside it while it is
    // written (store/sqlite/copias.cpp); the database's copies only are kept before a restore.
    const auto es_resto = [&](std::string_view nombre) {
        for (const std::string_view sufijo : {".parcial", ".parcial-journal"}) {
            if (!nombre.ends_with(sufijo))
                continue;
            // "midata-2026-12-15.db.parcial" becomes "midata-2026-12-15.db", so a leftover is
            // known by the same rules as a finished copy.
            const std::string_view copia = nombre.substr(0, nombre.size() - sufijo.size());
            if (reconocer_copia(copia, archivo_datos))
                return true;
            for (const fs::path& acompanante : acompanantes)
                if (const auto suya = reconocer_copia(copia, acompanante);
                    suya && suya->tipo == Copia::Tipo::diaria)
                    return true;
        }
        return false;
    };
    const auto limite = fs::file_time_type::clock::now() - antiguedad;
    std::error_code error;
    for (fs::directory_iterator it(carpeta_copias(archivo_datos), error), fin; !error && it != fin;
         it.increment(error)) {
        // Kept apart from `error`, which the loop tests, so that trouble with one entry does not
        // end the walk.
        std::error_code ignorado;
        // symlink_status does not follow links, so a link with such a name is left alone.
        // `ignorado` is tested last because a failed last_write_time returns the earliest time
        // there is, which would pass for very old.
        if (it->symlink_status(ignorado).type() == fs::file_type::regular &&
            es_resto(it->path().filename().string()) && it->last_write_time(ignorado) < limite && !ignorado)
            fs::remove(it->path(), ignorado);
    }
}

fs::path preparar_carpeta(const fs::path& archivo_datos)
{
    const fs::path carpeta = carpeta_copias(archivo_datos);
    std::error_code error;
    const auto estado = fs::status(carpeta, error);
    // Looked at first so that a file in the folder's place gets its own explanation instead of a
    // general system error.
    if (fs::exists(estado) && !fs::is_directory(estado))
        throw FalloCopia(Causa::solo_lectura,
                         "hay un archivo llamado «copias» donde debería estar la carpeta de copias",
                         carpeta.string() + " no es una carpeta");
    // A folder that is already there is no error, so this can be called before any copy.
    fs::create_directories(carpeta, error);
    if (error)
        throw FalloCopia(error == std::errc::permission_denied || error == std::errc::read_only_file_system
                             ? Causa::solo_lectura
                             : Causa::desconocida,
                         "no se pudo crear la carpeta «copias»: " + explicar_error(error),
                         carpeta.string() + ": " + error.message());
    return carpeta;
}

} // namespace store::copias
