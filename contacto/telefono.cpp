/*
 * Turns a typed phone into the digits WhatsApp takes, or a Spanish reason for refusing it, and
 * into the form shown to the workshop. The text is trimmed and screened for digits and stray
 * letters before the phones' module is touched, so that an empty or hopeless text never loads it.
 * What passes is read once through `leer`, and that one reading decides both the shown form and
 * the verdict.
 */
#include "telefono.h"

#include "modulo.h"
#include "paises.h"

#include <algorithm>

namespace contacto {

namespace {

std::string_view recortar(std::string_view texto)
{
    // Only ASCII blanks are cut. No byte of a longer UTF-8 character equals one of them, so
    // trimming cannot split a letter.
    const auto espacio = [](char letra) {
        return letra == ' ' || letra == '\t' || letra == '\r' || letra == '\n';
    };
    while (!texto.empty() && espacio(texto.front()))
        texto.remove_prefix(1);
    while (!texto.empty() && espacio(texto.back()))
        texto.remove_suffix(1);
    return texto;
}

bool es_letra(char letra)
{
    return (letra >= 'a' && letra <= 'z') || (letra >= 'A' && letra <= 'Z');
}

// A label before the number ("Cel. 11 15...") is no harm; letters after its first digit are.
bool letras_entre_cifras(std::string_view texto)
{
    // The search for letters starts at the first digit or "+": "Cel. 11 2233" passes, "11 2233 int
    // 4" does not.
    const std::size_t inicio = texto.find_first_of("+0123456789");
    return inicio != std::string_view::npos &&
           std::any_of(texto.begin() + static_cast<std::ptrdiff_t>(inicio), texto.end(), es_letra);
}

LecturaNumero leer(std::string_view escrito, std::string_view pais)
{
    LecturaNumero lectura;
    // The module takes C strings and a `string_view` need not end in a null, hence the copies;
    // they live until the call returns. Loading the module may throw, which goes on to the caller.
    modulo_telefonos().leer(std::string(escrito).c_str(), std::string(pais).c_str(), &lectura);
    return lectura;
}

// A number read but refused as invalid shows as typed: its formatting would only guess.
std::string mostrar(const LecturaNumero& lectura, std::string_view escrito, std::string_view pais)
{
    if (lectura.estado != LecturaNumero::Estado::valido)
        return std::string(escrito);
    // The national form is only of use within its own country, so a number from elsewhere shows
    // with its country code. The codes are compared exactly: `pais` must be in upper case.
    return pais == lectura.region ? lectura.nacional : lectura.internacional;
}

std::string no_valido(const LecturaNumero& lectura, std::string_view pais)
{
    // "ZZ" is libphonenumber's code for an unknown region; the country the number was read for is
    // named instead.
    const std::string_view region = lectura.region[0] != '\0' && std::string_view(lectura.region) != "ZZ"
                                        ? std::string_view(lectura.region)
                                        : pais;
    const std::string nombre = nombre_pais(region);
    // `nombre_pais` gives the code back for a country not offered; the reason then names no
    // country rather than show a bare code.
    return nombre == region ? "no es un número válido" : "no es un número válido de " + nombre;
}

// An Argentine mobile typed without its "15" or "9" reads as the fixed line of the same digits.
bool seria_movil_con_9(const LecturaNumero& fijo)
{
    const std::string_view e164 = fijo.e164;
    if (std::string_view(fijo.region) != "AR" || !e164.starts_with("+54"))
        return false;
    // "+541122334455" loses its first three characters and becomes "+5491122334455". Only if that
    // reads as a valid mobile is the hint about the 15 worth giving.
    const LecturaNumero movil = leer("+549" + std::string(e164.substr(3)), "AR");
    return movil.estado == LecturaNumero::Estado::valido && movil.tipo == LecturaNumero::Tipo::movil;
}

std::string motivo_tipo(const LecturaNumero& lectura)
{
    // An empty reason means the type is accepted, and `leer_para_whatsapp` relies on that to fill
    // the digits. A type added to the enumeration without a case here falls to the refusal at the
    // end.
    switch (lectura.tipo) {
    case LecturaNumero::Tipo::movil:
    case LecturaNumero::Tipo::fijo_o_movil:
    case LecturaNumero::Tipo::voip:
    case LecturaNumero::Tipo::personal:
        return {};
    case LecturaNumero::Tipo::fijo:
        return seria_movil_con_9(lectura)
                   ? "es un teléfono fijo: no recibe WhatsApp (si es un celular, anótelo con el 15)"
                   : "es un teléfono fijo: no recibe WhatsApp";
    case LecturaNumero::Tipo::gratuito:
        return "es un número gratuito: no recibe WhatsApp";
    case LecturaNumero::Tipo::tarifa_especial:
        return "es un número de tarifa especial: no recibe WhatsApp";
    case LecturaNumero::Tipo::otro:
        break;
    }
    return "no es un celular: no recibe WhatsApp";
}

} // namespace

NumeroWhatsApp leer_para_whatsapp(std::string_view escrito, std::string_view pais)
{
    escrito = recortar(escrito);
    // The typed text is put in as the shown form first, so that the early refusals below return it
    // too.
    NumeroWhatsApp numero{{}, std::string(escrito), {}};
    if (escrito.empty()) {
        numero.motivo = "falta el número";
        return numero;
    }
    if (escrito.find_first_of("0123456789") == std::string_view::npos) {
        numero.motivo = "no es un número de teléfono";
        return numero;
    }
    if (letras_entre_cifras(escrito)) {
        numero.motivo = "tiene letras entre los números";
        return numero;
    }
    const LecturaNumero lectura = leer(escrito, pais);
    numero.mostrado = mostrar(lectura, escrito, pais);
    switch (lectura.estado) {
    case LecturaNumero::Estado::valido:
        numero.motivo = motivo_tipo(lectura);
        // The digits are set only when there is no reason against the number, since `valido()`
        // looks at nothing else. "+5491122334455" is stored as "5491122334455".
        if (numero.motivo.empty())
            numero.digitos = std::string(lectura.e164).substr(1);
        break;
    case LecturaNumero::Estado::no_es_numero:
        numero.motivo = "no es un número de teléfono";
        break;
    case LecturaNumero::Estado::codigo_pais:
        numero.motivo = "tiene un código de país que no existe";
        break;
    case LecturaNumero::Estado::sin_codigo_area:
        numero.motivo = "no tiene código de área";
        break;
    case LecturaNumero::Estado::invalido:
        numero.motivo = no_valido(lectura, pais);
        break;
    }
    return numero;
}

std::string mostrar_telefono(std::string_view escrito, std::string_view pais)
{
    escrito = recortar(escrito);
    // The same screening as in `leer_para_whatsapp`, so that both show a text alike. An empty text
    // has no digit and comes back empty without loading the module.
    if (escrito.find_first_of("0123456789") == std::string_view::npos || letras_entre_cifras(escrito))
        return std::string(escrito);
    return mostrar(leer(escrito, pais), escrito, pais);
}

} // namespace contacto
