/*
 * Checks a workshop's data file and its details, then hands both to the copy into a server. Every
 * check here comes before copiar_a_servidor, so a failed one leaves the destination unwritten.
 */
#include "desk/dialogos/copia_taller.h"

#include "comun/fallo.h"
#include "document/taller.h"
#include "store/almacen.h"

#include <optional>

store::ResumenCopia copiar_taller(const std::filesystem::path& archivo_datos, const std::string& destino,
                                  const store::AvanceCopia& avance)
{
    if (!store::es_servidor(destino))
        throw Fallo(Causa::desconocida, "«" + destino + "» no es una conexión a un servidor PostgreSQL");
    // With an error code, a path that cannot be examined counts as not being a file and gives the
    // Fallo below instead of a filesystem exception.
    std::error_code error;
    if (store::es_servidor(archivo_datos.string()) || !std::filesystem::is_regular_file(archivo_datos, error))
        throw Fallo(Causa::falta_base, "no hay " + archivo_datos.string() + " en la carpeta de trabajo");
    const auto origen = store::abrir_para_leer(archivo_datos.string());
    origen->comprobar_tabla();

    const std::filesystem::path archivo_taller = ruta_datos_taller(archivo_datos);
    const LecturaTaller lectura = leer_datos_taller(archivo_taller);
    std::optional<store::TallerServidor> taller;
    // Having no details file is allowed and leaves taller empty. A damaged or unreadable one stops
    // the copy, because going on would leave the details behind without a word.
    switch (lectura.estado) {
    case LecturaTaller::Estado::sin_archivo:
        break;
    case LecturaTaller::Estado::leido:
        taller = store::TallerServidor{lectura.datos.nombre, lectura.datos.lineas, lectura.datos.condiciones};
        break;
    case LecturaTaller::Estado::danado:
        throw Fallo(Causa::desconocida, archivo_taller.string() + " está dañado; corríjalo antes de copiar");
    case LecturaTaller::Estado::ilegible:
        throw Fallo(Causa::desconocida, "no se pudo leer " + archivo_taller.string());
    }
    return store::copiar_a_servidor(*origen, taller, destino, avance);
}
