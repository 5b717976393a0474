/*
 * Fills the text for the order's status, then tries the first phone, the second and the e-mail,
 * stopping at the first that can be used. Reasons for refusing a contact gather in `por_que` and
 * end up joined in `motivo`. A phone that works returns at once, so `motivo` stays empty even if
 * the other was refused before it.
 */
#include "aviso.h"

#include "enlaces.h"
#include "telefono.h"

#include <vector>

namespace contacto {

namespace {

std::string asunto(const Campos& campos)
{
    const std::string orden = "orden #" + campos.orden;
    // Order 12 of a workshop "Sur" gives "Sur: tu orden #12"; without a name, "Tu orden #12".
    return campos.taller.empty() ? "Tu " + orden : campos.taller + ": tu " + orden;
}

bool en_blanco(std::string_view texto)
{
    return texto.find_first_not_of(" \t\r\n") == std::string_view::npos;
}

} // namespace

Campos campos_aviso(const DatosAviso& datos, std::string_view taller, const AjustesAviso& ajustes)
{
    // Filled by position: the values must keep the order of the fields in `Campos`.
    return {datos.cliente, datos.orden,         datos.producto,         datos.marca,
            datos.monto,   std::string(taller), ajustes.telefono_taller};
}

Mensaje preparar_aviso(const DatosAviso& datos, std::string_view taller, const AjustesAviso& ajustes)
{
    Mensaje mensaje;
    const Campos campos = campos_aviso(datos, taller, ajustes);
    mensaje.texto = llenar_plantilla(plantilla_para(ajustes.plantillas, datos.estado), campos);

    std::vector<std::string> por_que;
    for (const std::string* telefono : {&datos.telefono, &datos.telefono2}) {
        if (en_blanco(*telefono))
            continue;
        const NumeroWhatsApp numero = leer_para_whatsapp(*telefono, ajustes.pais);
        if (numero.valido()) {
            mensaje.via = Mensaje::Via::whatsapp;
            mensaje.url = enlace_whatsapp(numero.digitos, mensaje.texto);
            mensaje.destino = numero.mostrado;
            return mensaje;
        }
        por_que.push_back("el teléfono «" + numero.mostrado + "» " + numero.motivo);
    }
    if (!en_blanco(datos.correo) && es_correo_valido(datos.correo)) {
        mensaje.via = Mensaje::Via::correo;
        mensaje.url = enlace_correo(datos.correo, asunto(campos), mensaje.texto);
        // The address is known not to be blank, so both searches find a letter. Spaces and tabs
        // are cut just as the validity check cuts them.
        mensaje.destino = std::string(datos.correo.substr(datos.correo.find_first_not_of(" \t")));
        mensaje.destino.erase(mensaje.destino.find_last_not_of(" \t") + 1);
    } else if (!en_blanco(datos.correo)) {
        por_que.push_back("el correo «" + datos.correo + "» no es una dirección válida");
    } else if (por_que.empty()) {
        // Reached only when both phones and the e-mail are blank.
        por_que.push_back("la orden no tiene teléfono ni correo del cliente");
    } else {
        // At least one phone was refused, so there is a last reason to extend.
        por_que.back() += ", y la orden no tiene correo";
    }
    for (std::size_t i = 0; i < por_que.size(); ++i)
        mensaje.motivo += (i == 0 ? "" : "; ") + por_que[i];
    return mensaje;
}

} // namespace contacto
