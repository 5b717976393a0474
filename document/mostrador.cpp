/*
 * Reads the counter's names from the ini file, tidies them and writes back what changed. The list
 * is stored as one text joined with commas, so limpiar_personas serves both a stored list, passed
 * as a single entry, and names given one by one.
 */
#include "mostrador.h"

#include <algorithm>

namespace {

constexpr const char* seccion = "mostrador";

std::string recortar(const std::string& texto)
{
    const auto inicio = texto.find_first_not_of(" \t");
    if (inicio == std::string::npos)
        return {};
    return texto.substr(inicio, texto.find_last_not_of(" \t") - inicio + 1);
}

} // namespace

std::vector<std::string> limpiar_personas(const std::vector<std::string>& escritas)
{
    std::vector<std::string> limpias;
    for (const std::string& escrita : escritas) {
        // A comma would split the name when read back: its parts become names of their own.
        std::size_t desde = 0;
        for (;;) {
            const std::size_t coma = escrita.find(',', desde);
            // After the last comma, coma is npos and the length still exceeds what is left, so
            // substr takes the rest. "Laura, Pedro,,Laura" gives Laura and Pedro, in the order
            // first written.
            const std::string nombre = recortar(escrita.substr(desde, coma - desde));
            if (!nombre.empty() && std::find(limpias.begin(), limpias.end(), nombre) == limpias.end())
                limpias.push_back(nombre);
            if (coma == std::string::npos)
                break;
            desde = coma + 1;
        }
    }
    return limpias;
}

AjustesMostrador leer_ajustes_mostrador(const ArchivoIni& ini)
{
    AjustesMostrador ajustes;
    if (const auto personas = ini.valor(seccion, "personas"))
        ajustes.personas = limpiar_personas({*personas});
    // Trimmed but not looked up in personas; a missing key gives an empty name.
    ajustes.atiende = recortar(ini.valor(seccion, "atiende").value_or(""));
    return ajustes;
}

void poner_ajustes_mostrador(ArchivoIni& ini, const AjustesMostrador& nuevos, const AjustesMostrador& antes)
{
    if (nuevos.personas != antes.personas) {
        std::string lista;
        for (const std::string& nombre : nuevos.personas)
            lista += (lista.empty() ? "" : ", ") + nombre;
        ini.poner(seccion, "personas", lista);
    }
    if (nuevos.atiende != antes.atiende)
        ini.poner(seccion, "atiende", nuevos.atiende);
}
