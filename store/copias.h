#pragma once

#include "comun/fallo.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

// Backups of a database file, kept in the folder "copias" beside it: one a day named after the file
// and the day ("midata-2026-12-15.db", with "taller-2026-12-15.ini" beside it), one made by hand once
// the day's is there named with its time too ("midata-2026-12-15-153012.db"), and the copies kept
// aside before a restore ("midata-antes-de-restaurar-2026-12-15-153012.db"). What is here knows
// names, dates and folders only; the copying itself is the backend's.
namespace store::copias {

using Fecha = std::chrono::year_month_day;

inline constexpr int copias_diarias = 30;
inline constexpr int copias_mensuales = 12;

// Which days' copies stay: the 30 newest, and the newest of each of the 12 newest months that have
// one. Counted over the copies there are, not the calendar, so a shop closed for a season keeps its
// last copies. Given today, a copy dated after it (the clock was once wrong) takes no place among those:
// it stays only while fewer than 30 days up to today have copies, so that a clock wrong now, behind
// the copies' dates, deletes nothing. Returns the kept dates, newest first, each once.
std::vector<Fecha> elegir_conservadas(std::vector<Fecha> fechas, std::optional<Fecha> hoy = {});

// A failed backup or restore: `explicacion` says why in the user's words, what() is the technical line.
class FalloCopia : public Fallo {
public:
    FalloCopia(Causa causa, std::string explicacion, const std::string& tecnico)
        : Fallo(causa, tecnico), explicacion_(std::move(explicacion))
    {}
    const std::string& explicacion() const { return explicacion_; }

private:
    std::string explicacion_;
};

struct Copia {
    enum class Tipo { diaria, antes_de_restaurar };
    std::filesystem::path archivo;
    Tipo tipo = Tipo::diaria;
    Fecha fecha;
    std::string hora; // "15:30:12" for a copy made at a time (by hand, or before a restore), else empty
    std::uintmax_t bytes = 0;
};

using Hora = std::chrono::hh_mm_ss<std::chrono::seconds>;

// The folder of a database file's copies (absolute).
std::filesystem::path carpeta_copias(const std::filesystem::path& archivo_datos);
// The day's copy of a file in the folder of `archivo_datos`'s copies: "midata-2026-12-15.db" for
// "midata.db", "taller-2026-12-15.ini" for the workshop's "taller.ini".
std::filesystem::path ruta_copia(const std::filesystem::path& archivo_datos,
                                 const std::filesystem::path& archivo, Fecha fecha);
// The same for a copy made by hand at a time of the day: "midata-2026-12-15-153012.db".
std::filesystem::path ruta_copia(const std::filesystem::path& archivo_datos,
                                 const std::filesystem::path& archivo, Fecha fecha, Hora hora);
// "midata-antes-de-restaurar-2026-12-15-153012.db", the local date and time given.
std::filesystem::path ruta_antes_de_restaurar(const std::filesystem::path& archivo_datos, Fecha fecha,
                                              Hora hora);
// "2026-12-15" as a date; none for anything else.
std::optional<Fecha> leer_fecha(const std::string& texto);
std::string escribir_fecha(Fecha fecha);

// The copies of a database file there are, newest first; none when the folder is missing.
std::vector<Copia> leer_copias(const std::filesystem::path& archivo_datos);

// Deletes the daily copies (and the companions copied with them, as `acompanantes` name their
// originals) that `elegir_conservadas` does not keep. The copies kept before a restore stay.
void rotar_copias(const std::filesystem::path& archivo_datos,
                  const std::vector<std::filesystem::path>& acompanantes, std::optional<Fecha> hoy = {});

// Deletes what a copy or a restore cut short by a kill left in the folder of copies: a copy's
// ".parcial" file and its SQLite journal, by the names this program gives them, last written longer
// ago than `antiguedad` (a younger one may be a copy another window is making). Nothing else.
void quitar_restos(const std::filesystem::path& archivo_datos,
                   const std::vector<std::filesystem::path>& acompanantes,
                   std::filesystem::file_time_type::duration antiguedad);

// A file system's error in the user's words.
std::string explicar_error(const std::error_code& error);

// Makes the folder of copies, or fails saying why (a file of that name, no permission).
std::filesystem::path preparar_carpeta(const std::filesystem::path& archivo_datos);

// The copying itself is the file backend's; these reach it through the factory (library `almacenes`),
// so that the window needs no backend of its own.

// How far a copy has gone, from 0 to 1.
using AlAvanzar = std::function<void(double)>;

// The day's copy of the database and of its companions (the workshop's file, when there is one), then
// the rotation, whole or not at all. Returns the copy made. Given `hora`, a copy made by hand: when the
// day's copy is there already, it is kept and this one is named with the time too.
std::filesystem::path hacer_copia(const std::filesystem::path& archivo_datos,
                                  const std::vector<std::filesystem::path>& acompanantes, Fecha hoy,
                                  const AlAvanzar& al_avanzar = {}, std::stop_token parar = {},
                                  std::optional<Hora> hora = {});
// The same unless the day's copy is already there: none then.
std::optional<std::filesystem::path>
hacer_copia_diaria(const std::filesystem::path& archivo_datos,
                   const std::vector<std::filesystem::path>& acompanantes, Fecha hoy,
                   std::stop_token parar = {});
// The orders a copy holds; none when it cannot be read as the program's database.
std::optional<std::int64_t> contar_ordenes(const std::filesystem::path& copia);
// Puts a copy's orders in place of the database's, the database kept aside first as `antes`; nothing
// changes on failure.
void restaurar_copia(const std::filesystem::path& archivo_datos, const std::filesystem::path& copia,
                     const std::filesystem::path& antes);

} // namespace store::copias
