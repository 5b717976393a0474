/*
 * Supplies what a history entry is built from: the stored word for an action and back, which sides
 * of the change it carries, the desk's name, the time and the column list.
 */
#include "historial.h"

#include "columnas.h"

#include <array>
#include <cctype>

#if defined(_WIN32)
#include <winsock2.h>
#else
#include <unistd.h>
#endif

namespace store {

namespace {

// Indexed by the value of `Accion`, so the order must follow the enum. Changing a word would leave
// entries already stored under the old one unrecognised by `accion_de`.
constexpr std::array<const char*, 4> nombres_accion = {"insertar", "actualizar", "eliminar", "restaurar"};

} // namespace

const char* nombre_accion(Accion accion)
{
    return nombres_accion.at(static_cast<std::size_t>(accion));
}

std::optional<Accion> accion_de(std::string_view nombre)
{
    for (std::size_t i = 0; i < nombres_accion.size(); ++i)
        if (nombre == nombres_accion[i])
            return static_cast<Accion>(i);
    return std::nullopt;
}

bool tiene_antes(Accion accion)
{
    return accion == Accion::actualizar || accion == Accion::eliminar;
}

bool tiene_despues(Accion accion)
{
    return accion != Accion::eliminar;
}

const std::string& nombre_puesto()
{
    // Initialised on the first call and kept for the whole process, fallback included. On Windows,
    // Winsock must be started before that call, or the name stays "desconocido".
    static const std::string nombre = [] {
        // One byte less than the buffer is offered, so a truncated name still ends in a zero.
        char texto[256] = {};
        if (gethostname(texto, sizeof texto - 1) != 0 || !texto[0])
            return std::string("desconocido");
        return std::string(texto);
    }();
    return nombre;
}

Hora hora_actual()
{
    return std::chrono::floor<std::chrono::milliseconds>(std::chrono::system_clock::now());
}

std::string columnas_con_prefijo(std::string_view prefijo)
{
    std::string lista;
    for (const int posicion : orden_valores) {
        if (!lista.empty())
            lista += ", ";
        lista += prefijo;
        // The cast matters because `tolower` is undefined for a negative `char`. The prefix keeps
        // its case.
        for (const char* letra = columnas[static_cast<std::size_t>(posicion)].nombre; *letra; ++letra)
            lista += static_cast<char>(std::tolower(static_cast<unsigned char>(*letra)));
    }
    return lista;
}

} // namespace store
