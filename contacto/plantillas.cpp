/*
 * Chooses the message for an order's status and fills in its fields. The choice falls from the
 * workshop's own text to the status's default and then to a general text, so that there is always
 * one to send. Filling is a single pass from left to right: each name in braces is looked up in
 * `campos_plantilla`, whose member pointer says which value of `Campos` to read.
 */
#include "plantillas.h"

#include <algorithm>

namespace contacto {

// Short and warm, in a Spanish every country reads alike: no verb that changes between "tú" and
// "vos", and no adjective agreeing with a product whose gender is unknown.
const std::array<PlantillaEstado, 5> plantillas_predeterminadas = {{
    {"POR REVISAR", "Hola {cliente}, recibimos tu {producto} {marca} en {taller} (orden #{orden}). Te "
                    "avisaremos en cuanto tengamos el diagnóstico."},
    {"REVISADO", "Hola {cliente}, ya revisamos tu {producto} {marca} (orden #{orden}). Presupuesto: {monto}. "
                 "Esperamos tu respuesta para seguir con la reparación."},
    {"REPARADO", "Hola {cliente}, la reparación de tu {producto} {marca} (orden #{orden}) está terminada: ya "
                 "se puede retirar en {taller}. Total: {monto}."},
    {"ENTREGADO", "Hola {cliente}, gracias por confiar en {taller}. Ante cualquier consulta sobre tu "
                  "{producto} {marca} (orden #{orden}), estamos a tu disposición."},
    {"SIN REPARACION", "Hola {cliente}, lamentablemente tu {producto} {marca} (orden #{orden}) no tiene "
                       "reparación. Ya se puede retirar en {taller}."},
}};

namespace {

constexpr const char* plantilla_general =
    "Hola {cliente}, te escribimos de {taller} por tu {producto} {marca} (orden #{orden}).";

const CampoPlantilla* buscar_campo(std::string_view nombre)
{
    const auto campo = std::find_if(campos_plantilla.begin(), campos_plantilla.end(),
                                    [&](const CampoPlantilla& c) { return nombre == c.nombre; });
    return campo == campos_plantilla.end() ? nullptr : &*campo;
}

} // namespace

std::string plantilla_predeterminada(std::string_view estado)
{
    for (const PlantillaEstado& plantilla : plantillas_predeterminadas)
        if (estado == plantilla.estado)
            return plantilla.texto;
    return plantilla_general;
}

std::string plantilla_para(const Plantillas& propias, std::string_view estado)
{
    // `Plantillas` compares with `std::less<>`, so the lookup takes the `string_view` without
    // building a string. An own text left empty counts as none.
    if (const auto propia = propias.find(estado); propia != propias.end() && !propia->second.empty())
        return propia->second;
    return plantilla_predeterminada(estado);
}

std::string llenar_plantilla(std::string_view plantilla, const Campos& campos)
{
    std::string lleno;
    std::size_t i = 0;
    while (i < plantilla.size()) {
        // The name runs to the first "}" after the brace. In "{a {orden}" the first brace yields
        // "a {orden", which is no field.
        const std::size_t cierre = plantilla[i] == '{' ? plantilla.find('}', i + 1) : std::string_view::npos;
        const CampoPlantilla* campo = cierre == std::string_view::npos
                                          ? nullptr
                                          : buscar_campo(plantilla.substr(i + 1, cierre - i - 1));
        // Only one character is copied before looking again, so that a field starting inside the
        // unknown text is still found: in "{a {orden}" the second brace gets its turn.
        if (!campo) {
            lleno += plantilla[i++];
            continue;
        }
        const std::string& valor = campos.*(campo->valor);
        // From here `i` stands after the closing brace, and the checks on the space that follows
        // rely on it.
        i = cierre + 1;
        if (valor.empty()) {
            const bool espacio_antes = lleno.ends_with(' ');
            const bool espacio_despues = i < plantilla.size() && plantilla[i] == ' ';
            // At most one space goes. With no brand, "tu Celular " is followed by another space,
            // so the one already written is dropped and the next one is copied later. At the start
            // of a text or line there is none before, so the one after the field is skipped
            // instead.
            if (espacio_antes && (espacio_despues || i == plantilla.size() || plantilla[i] == '\n'))
                lleno.pop_back();
            else if (!espacio_antes && espacio_despues && (lleno.empty() || lleno.ends_with('\n')))
                ++i;
        }
        lleno += valor;
    }
    return lleno;
}

} // namespace contacto
