/*
 * Builds a copy of a benchmark database with a details row for each row of registros, and returns
 * its path. The copy is filled under a temporary name and renamed only at the end, so a run cut
 * short leaves nothing that the next one would take for a finished file.
 */
#include "detalles.h"

#include "store/almacen.h"
#include "store/detalles.h"

#include <SQLiteCpp/Database.h>

#include <chrono>
#include <iostream>

namespace detalles_bench {

std::filesystem::path con_detalles(const std::filesystem::path& base)
{
    std::filesystem::path ruta = base;
    ruta.replace_extension(".detalles.db");
    // A file already there is returned as it is, even if base has changed since.
    if (std::filesystem::exists(ruta))
        return ruta;
    const auto inicio = std::chrono::steady_clock::now();
    const std::filesystem::path provisoria = ruta.string() + ".tmp";
    std::filesystem::copy_file(base, provisoria, std::filesystem::copy_options::overwrite_existing);
    // The program makes its own tables; the rows go in with one statement.
    store::Detalles primeros;
    primeros.telefono = "11 4000-0001";
    store::abrir_almacen(provisoria.string())->guardar_detalles(1, primeros);
    SQLite::Database datos(provisoria.string(), SQLite::OPEN_READWRITE);
    const std::int64_t ahora = std::chrono::duration_cast<std::chrono::milliseconds>(
                                   std::chrono::system_clock::now().time_since_epoch())
                                   .count();
    // Id 777 gets the phone 11 4000-0777, the one telefono_guardado holds, and the digits
    // 1140000777. Id 21 divides by both 7 and 3, so it has a promised date and a notice; id 22
    // gets an empty date and NULL notice columns. OR REPLACE lets an id that already has a row be
    // written again.
    datos.exec(
        "INSERT OR REPLACE INTO detalles (id, telefono, imei, prometida, aviso_hora, aviso_via, "
        "aviso_estado, "
        "aviso_puesto, clave_nombre, telefono_digitos) SELECT id, printf('11 4%03d-%04d', id / 10000 % 1000, "
        "id % 10000), printf('35%013d', id), CASE WHEN id % 7 = 0 THEN '01/12/2026' ELSE '' END, "
        "CASE WHEN id % 3 = 0 THEN " +
        std::to_string(ahora) +
        " - id * 1000 END, CASE WHEN id % 3 = 0 THEN 'WhatsApp' END, CASE WHEN id % 3 = 0 THEN estado END, "
        "CASE WHEN id % 3 = 0 THEN 'caja-1' END, lower(coalesce(nombre, '')), "
        "printf('114%03d%04d', id / 10000 % 1000, id % 10000) FROM registros");
    std::filesystem::rename(provisoria, ruta);
    const std::chrono::duration<double> duracion = std::chrono::steady_clock::now() - inicio;
    std::cerr << "bench_lista: detalles agregados en " << duracion.count() << " s" << std::endl;
    return ruta;
}

} // namespace detalles_bench
