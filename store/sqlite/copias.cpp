/*
 * Makes, checks and restores whole copies of an SQLite database file. A copy runs through SQLite's
 * online backup into a temporary file, passes an integrity check and is then renamed into place,
 * so a file under the final name is a finished one. Restoring goes the other way: the chosen copy
 * is duplicated, the duplicate is checked and adjusted, the present database is set aside, and
 * only then is the duplicate written over it in one step. Raw SQLite codes become `FalloCopia` in
 * `fallar`, while a stop request comes out as `LecturaInterrumpida`. Temporary files are removed
 * on failure before the error goes on to the caller.
 */
#include "copias.h"

#include "almacen_sqlite.h"

#include "store/almacen.h"

#include <sqlite3.h>

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <system_error>
#include <thread>

namespace store::sqlite {

namespace fs = std::filesystem;
using copias::FalloCopia;
using namespace std::chrono_literals;

namespace {

// A chunk of 1000 pages (4 MB) reads in a few milliseconds; between chunks a save gets the file.
constexpr int paginas_por_paso = 1000;
// SQLite gives up its read lock on the source between backup steps, so this pause is the moment in
// which a waiting writer can get in.
constexpr auto pausa_entre_pasos = 5ms;
// Used twice: as the busy timeout of each connection opened here, and in `copiar_pasos` as the
// longest unbroken run of refusals before the copy gives up.
constexpr int espera_ocupada_ms = 5000;
// A source written to between chunks makes the backup start over; after a few restarts the rest is
// copied in one step, which holds the file for one whole read rather than never ending.
constexpr int reinicios_antes_de_un_paso = 3;

// Lets `Base` close its connection on any way out of a scope, exceptions included. Several steps
// below count on that, since a file is renamed or removed only after its connection has gone.
struct CerrarBase {
    void operator()(sqlite3* base) const { sqlite3_close_v2(base); }
};
using Base = std::unique_ptr<sqlite3, CerrarBase>;

std::string explicar_codigo(int codigo)
{
    // The low byte is the primary result code; the bits above it hold the extended one that
    // `abrir` switches on. SQLITE_BUSY_SNAPSHOT, for example, is 517, and 517 & 0xff gives 5,
    // SQLITE_BUSY.
    switch (codigo & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return "otro programa está usando la base de datos";
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return "no se puede escribir en la carpeta «copias»";
    case SQLITE_FULL:
        return "el disco está lleno";
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return "el archivo no es una base de datos válida";
    default:
        return std::string("error de SQLite: ") + sqlite3_errstr(codigo);
    }
}

// Groups the codes exactly as `explicar_codigo` does, so that the cause and the text shown agree;
// a code added to one switch belongs in the other too.
Causa causa_de(int codigo)
{
    switch (codigo & 0xff) {
    case SQLITE_BUSY:
    case SQLITE_LOCKED:
        return Causa::base_ocupada;
    case SQLITE_READONLY:
    case SQLITE_PERM:
    case SQLITE_CANTOPEN:
        return Causa::solo_lectura;
    case SQLITE_FULL:
        return Causa::disco_lleno;
    case SQLITE_NOTADB:
    case SQLITE_CORRUPT:
        return Causa::no_es_base;
    default:
        return Causa::desconocida;
    }
}

[[noreturn]] void fallar(int codigo, sqlite3* base, const fs::path& archivo,
                         const std::string& explicacion = {})
{
    // With a connection, this is the message of its last failed call, so no other SQLite call on
    // it may come between the failure and this line. With null, only the general text for the code
    // is available.
    std::string tecnico = archivo.string() + ": " + (base ? sqlite3_errmsg(base) : sqlite3_errstr(codigo));
    throw FalloCopia(causa_de(codigo), explicacion.empty() ? explicar_codigo(codigo) : explicacion, tecnico);
}

Base abrir(const fs::path& archivo, int banderas)
{
    sqlite3* crudo = nullptr;
    const int rc = sqlite3_open_v2(archivo.string().c_str(), &crudo, banderas, nullptr);
    // Owned before the result is looked at: SQLite usually hands back a connection even when
    // opening fails, and it must be closed all the same. It also still holds the message that
    // `fallar` reads.
    Base base(crudo);
    if (rc != SQLITE_OK)
        fallar(rc, base.get(), archivo);
    sqlite3_busy_timeout(base.get(), espera_ocupada_ms);
    // From here on results may carry extended bits, which is why codes are masked before they are
    // compared with a primary one.
    sqlite3_extended_result_codes(base.get(), 1);
    return base;
}

// The first value of a one-value query; none when the query fails.
std::optional<std::string> consultar_texto(sqlite3* base, const char* sql)
{
    sqlite3_stmt* sentencia = nullptr;
    if (sqlite3_prepare_v2(base, sql, -1, &sentencia, nullptr) != SQLITE_OK) {
        // Finalizing a null statement does nothing, so this holds whether or not the failed
        // prepare left one.
        sqlite3_finalize(sentencia);
        return std::nullopt;
    }
    std::optional<std::string> valor;
    // Only the first row is read. An SQL null becomes an empty string, whereas no row, or a step
    // that fails, leaves the result without a value.
    if (sqlite3_step(sentencia) == SQLITE_ROW) {
        // The pointer belongs to the statement, so the text is copied into `valor` before the
        // statement is finalized.
        const auto* texto = sqlite3_column_text(sentencia, 0);
        valor = texto ? reinterpret_cast<const char*>(texto) : "";
    }
    sqlite3_finalize(sentencia);
    return valor;
}

// Progress handler for SQLite: a result other than zero makes the running statement end as
// interrupted. `parar` must point to a `std::stop_token` that outlives the handler's registration.
int oir_parada(void* parar)
{
    return static_cast<std::stop_token*>(parar)->stop_requested() ? 1 : 0;
}

// Whether SQLite finds the file sound, page by page; a stop request ends it as a read does.
bool es_integra(sqlite3* base, std::stop_token& parar)
{
    // `integrity_check` is one long statement, so the stop request is polled from inside it, about
    // every 10000 virtual machine instructions.
    sqlite3_progress_handler(base, 10000, oir_parada, &parar);
    const auto resultado = consultar_texto(base, "PRAGMA integrity_check");
    // Taken off again because the connection outlives this call and would otherwise keep a pointer
    // to the caller's token.
    sqlite3_progress_handler(base, 0, nullptr, nullptr);
    // Looked at before the result: an interrupted check yields no "ok", and would otherwise be
    // reported as a damaged file.
    if (parar.stop_requested())
        throw LecturaInterrumpida();
    return resultado == "ok";
}

// Steps a backup to its end; `paginas` is the chunk, -1 for all at once.
void copiar_pasos(sqlite3_backup* copia, sqlite3* destino, const fs::path& archivo, int paginas,
                  const AlAvanzar& al_avanzar, std::stop_token parar)
{
    // -1 means that no chunk has been copied yet, so the first one cannot count as a restart.
    int restantes_antes = -1;
    int reinicios = 0;
    // Another program's writes are waited for as any action waits for them: so long at a time, however
    // long the whole copy takes.
    std::optional<std::chrono::steady_clock::time_point> ocupada_desde;
    for (;;) {
        if (parar.stop_requested())
            throw LecturaInterrumpida();
        const int rc = sqlite3_backup_step(copia, paginas);
        if (rc == SQLITE_DONE) {
            if (al_avanzar)
                al_avanzar(1.0);
            return;
        }
        // The clock starts at the first refusal and runs only while refusals follow one another.
        // Being refused is not an error of the backup, so the same step can simply be tried again.
        if ((rc & 0xff) == SQLITE_BUSY || (rc & 0xff) == SQLITE_LOCKED) {
            const auto ahora = std::chrono::steady_clock::now();
            if (!ocupada_desde)
                ocupada_desde = ahora;
            else if (ahora - *ocupada_desde > std::chrono::milliseconds(espera_ocupada_ms))
                fallar(rc, nullptr, archivo);
            std::this_thread::sleep_for(20ms);
            continue;
        }
        // Any answer other than busy ends the run of refusals, so the next one gets the full wait
        // again.
        ocupada_desde.reset();
        if (rc != SQLITE_OK)
            fallar(rc, destino, archivo);
        // SQLite updates both counts only within a step, so they are read right after it.
        const int restantes = sqlite3_backup_remaining(copia);
        const int total = sqlite3_backup_pagecount(copia);
        // Pages left must fall with each chunk; if they do not, the backup began again. With 3500
        // pages the counts go 2500, 1500, 500; a write after the second chunk gives 2500 instead
        // of 500, which is one restart. Equal counts matter too: restarts in a row give 2500 each
        // time. The third sets the chunk to -1, all that remains.
        if (restantes_antes >= 0 && restantes >= restantes_antes && ++reinicios >= reinicios_antes_de_un_paso)
            paginas = -1;
        restantes_antes = restantes;
        // With 2500 of 3500 pages left this reports about 0.29. The value can go back after a
        // restart, and an empty source is kept from dividing by zero.
        if (al_avanzar && total > 0)
            al_avanzar(1.0 - static_cast<double>(restantes) / total);
        std::this_thread::sleep_for(pausa_entre_pasos);
    }
}

// `origen` copied whole into `destino` (the file `archivo`) through SQLite's online backup, in chunks of
// `paginas` (-1: all at once).
void respaldar(sqlite3* origen, sqlite3* destino, const fs::path& archivo, int paginas,
               const AlAvanzar& al_avanzar, std::stop_token parar)
{
    // Errors of the start are recorded on the destination connection, which is why the code is
    // taken from there.
    sqlite3_backup* copia = sqlite3_backup_init(destino, "main", origen, "main");
    if (!copia)
        fallar(sqlite3_errcode(destino), destino, archivo);
    try {
        copiar_pasos(copia, destino, archivo, paginas, al_avanzar, std::move(parar));
    } catch (...) {
        // Finishing an incomplete backup rolls back what it wrote to the destination, which is
        // what keeps a live database unchanged when a restore fails here.
        sqlite3_backup_finish(copia);
        throw;
    }
    if (const int rc = sqlite3_backup_finish(copia); rc != SQLITE_OK)
        fallar(rc, destino, archivo);
}

// Removes a database file and the rollback journal SQLite names after it. Errors are ignored, as
// it also runs during clean-up, where a second failure must not hide the first.
void quitar(const fs::path& archivo)
{
    std::error_code error;
    fs::remove(archivo, error);
    fs::remove(fs::path(archivo.string() + "-journal"), error);
}

} // namespace

// The temporary file lies in the destination's own folder, so the final rename stays within one
// file system and replaces an earlier copy in one move. Both connections live in the inner block,
// so they are closed before that rename, and on failure before the removal.
void copiar_base(const fs::path& archivo_datos, const fs::path& destino, const AlAvanzar& al_avanzar,
                 std::stop_token parar)
{
    std::error_code error;
    if (!fs::is_regular_file(archivo_datos, error))
        throw FalloCopia(Causa::falta_base,
                         "no se encuentra la base de datos " + archivo_datos.filename().string(),
                         archivo_datos.string() + ": no existe");
    const fs::path temporal = destino.string() + ".parcial";
    // Clears what an interrupted run may have left, so the backup starts on a new file.
    quitar(temporal);
    try {
        {
            Base origen = abrir(archivo_datos, SQLITE_OPEN_READONLY);
            Base copia_base = abrir(temporal, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
            respaldar(origen.get(), copia_base.get(), temporal, paginas_por_paso, al_avanzar, parar);
            if (!es_integra(copia_base.get(), parar))
                throw FalloCopia(Causa::no_es_base, "la copia no pasó la comprobación de integridad",
                                 temporal.string() + ": PRAGMA integrity_check no dio ok");
        }
        fs::rename(temporal, destino, error);
        if (error)
            throw FalloCopia(Causa::solo_lectura,
                             "no se pudo poner la copia en su lugar: " + copias::explicar_error(error),
                             destino.string() + ": " + error.message());
    } catch (...) {
        quitar(temporal);
        throw;
    }
}

fs::path hacer_copia(const fs::path& archivo_datos, const std::vector<fs::path>& acompanantes,
                     copias::Fecha hoy, const AlAvanzar& al_avanzar, std::stop_token parar,
                     std::optional<copias::Hora> hora)
{
    // Comes first because each path used below lies in that folder.
    copias::preparar_carpeta(archivo_datos);
    std::error_code ya;
    // The first copy of a day takes the plain day name even when made by hand; the time is kept
    // only if that name is taken. `ruta` reads `hora` by reference, so the database and its
    // companions follow the same choice.
    if (hora && !fs::exists(copias::ruta_copia(archivo_datos, archivo_datos, hoy), ya))
        hora.reset();
    const auto ruta = [&](const fs::path& archivo) {
        return hora ? copias::ruta_copia(archivo_datos, archivo, hoy, *hora)
                    : copias::ruta_copia(archivo_datos, archivo, hoy);
    };
    // The companions go first: the day's database copy, put in place last, says the day's copy is whole.
    for (const fs::path& acompanante : acompanantes) {
        std::error_code error;
        // A companion that does not exist is passed over, not treated as a failure.
        if (!fs::is_regular_file(acompanante, error))
            continue;
        const fs::path suyo = ruta(acompanante);
        const fs::path temporal = suyo.string() + ".parcial";
        fs::copy_file(acompanante, temporal, fs::copy_options::overwrite_existing, error);
        // Copied under another name first, so a copy cut short never stands under the companion's
        // final name. `error` then holds the failure of whichever of the two steps went wrong.
        if (!error)
            fs::rename(temporal, suyo, error);
        if (error) {
            // A separate code, so that the removal does not overwrite the error about to be
            // reported.
            std::error_code ignorado;
            fs::remove(temporal, ignorado);
            throw FalloCopia(Causa::desconocida,
                             "no se pudo copiar " + acompanante.filename().string() + ": " +
                                 copias::explicar_error(error),
                             suyo.string() + ": " + error.message());
        }
    }
    const fs::path destino = ruta(archivo_datos);
    copiar_base(archivo_datos, destino, al_avanzar, parar);
    // Rotation comes after the new copy is in place; a failure above leaves by exception and no
    // older copy is rotated.
    copias::rotar_copias(archivo_datos, acompanantes, hoy);
    return destino;
}

std::optional<fs::path> hacer_copia_diaria(const fs::path& archivo_datos,
                                           const std::vector<fs::path>& acompanantes, copias::Fecha hoy,
                                           std::stop_token parar)
{
    std::error_code error;
    // The database's copy alone answers for the day, since `hacer_copia` puts it in place after
    // the companions. A run that failed midway is therefore tried again on the next call.
    if (fs::exists(copias::ruta_copia(archivo_datos, archivo_datos, hoy), error))
        return std::nullopt;
    return hacer_copia(archivo_datos, acompanantes, hoy, {}, parar);
}

std::optional<std::int64_t> contar_ordenes(const fs::path& copia)
{
    try {
        Base base = abrir(copia, SQLITE_OPEN_READONLY);
        // A file without a `registros` table makes the query fail, which gives no count, while an
        // empty table gives 0.
        const auto cantidad = consultar_texto(base.get(), "SELECT count(*) FROM registros");
        if (!cantidad)
            return std::nullopt;
        return std::stoll(*cantidad);
    } catch (const std::exception&) {
        return std::nullopt;
    }
}

namespace {

// The copy made whole as opening the program would (its table checked, the history's made when missing and
// read through) before anything of the database is touched.
void comprobar_restaurable(const fs::path& preparada, const fs::path& copia)
{
    // `preparada` is the file examined, but messages name `copia`, the one the user chose.
    const std::string no_sirve = "la copia " + copia.filename().string() + " no sirve como base de órdenes";
    const auto leida = sqlite::abrir(preparada, Apertura::solo_lectura);
    try {
        leida->comprobar_tabla();
    } catch (const Fallo& fallo) {
        throw FalloCopia(Causa::tabla_distinta, no_sirve + " (" + fallo.what() + ")",
                         copia.string() + ": " + fallo.what());
    }
    try {
        leida->recorrer_cambios([](const Cambio&) {});
    } catch (const Fallo& fallo) {
        throw FalloCopia(Causa::tabla_distinta,
                         no_sirve + " (su tabla historial no es la del historial de cambios)",
                         copia.string() + ": " + fallo.what());
    }
    // A copy from before the history gets its table, as opening it would make it.
    sqlite::abrir(preparada)->comprobar_tabla();
}

// Every number the database ever gave stays given: the restored file's sequence goes past them.
void llevar_numeros(const fs::path& preparada, std::int64_t mayor)
{
    Base base = abrir(preparada, SQLITE_OPEN_READWRITE);
    // A table made without AUTOINCREMENT by another program keeps no sequence: its largest Id is the next.
    if (consultar_texto(base.get(), "SELECT count(*) FROM sqlite_master WHERE name = 'sqlite_sequence'") ==
        "0")
        return;
    // Joined into the SQL as text because `sqlite3_exec` binds no parameters; being an integer, it
    // needs no quoting.
    const std::string numero = std::to_string(mayor);
    // If the copy's sequence is at 120 and the present database gave up to 150, it becomes 150 and
    // the next order is 151; a sequence already at 200 stays there. A table that never had a row
    // inserted has no sequence entry, so the second statement adds one.
    const std::string sql = "UPDATE sqlite_sequence SET seq = max(seq, " + numero +
                            ") WHERE name = 'registros'; INSERT INTO sqlite_sequence (name, seq) SELECT "
                            "'registros', " +
                            numero +
                            " WHERE NOT EXISTS (SELECT 1 FROM sqlite_sequence WHERE name = 'registros')";
    if (const int rc = sqlite3_exec(base.get(), sql.c_str(), nullptr, nullptr, nullptr); rc != SQLITE_OK)
        fallar(rc, base.get(), preparada);
}

} // namespace

// The order of steps is what protects the data: check the copy, prepare a duplicate, save the
// present database as `antes`, and write over it last. Any failure before that last step leaves
// the database untouched.
void restaurar_copia(const fs::path& archivo_datos, const fs::path& copia, const fs::path& antes)
{
    {
        Base origen = abrir(copia, SQLITE_OPEN_READONLY);
        // A token without a source never asks to stop, so this check runs to its end.
        std::stop_token sin_parada;
        if (!es_integra(origen.get(), sin_parada) || !contar_ordenes(copia))
            throw FalloCopia(Causa::no_es_base,
                             "la copia " + copia.filename().string() +
                                 " está dañada o no es una base de órdenes",
                             copia.string() + ": no pasó la comprobación");
    }
    const fs::path preparada =
        copias::preparar_carpeta(archivo_datos) / (archivo_datos.filename().string() + ".restaurando");
    quitar(preparada);
    try {
        // The checks and the new sequence write to the file they work on, so they get a duplicate
        // and the user's copy keeps its contents.
        copiar_base(copia, preparada);
        comprobar_restaurable(preparada, copia);
        std::error_code error;
        // Without a present database there is nothing to set aside and no given numbers to carry
        // over.
        if (fs::exists(archivo_datos, error)) {
            copiar_base(archivo_datos, antes);
            llevar_numeros(preparada, sqlite::abrir(archivo_datos, Apertura::solo_lectura)->mayor_id_dado());
        }
        // Opened only now that `preparada` has its final contents. The destination may be created,
        // which covers a database file that has gone missing.
        Base origen = abrir(preparada, SQLITE_OPEN_READONLY);
        Base destino = abrir(archivo_datos, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
        // All at once: the database holds the old orders or the copy's, never half of each.
        respaldar(origen.get(), destino.get(), archivo_datos, -1, {}, {});
    } catch (...) {
        quitar(preparada);
        throw;
    }
    // Both connections ended with the try block, so the file is no longer open when it is removed.
    quitar(preparada);
}

} // namespace store::sqlite
