/*
 * Builds WhatsApp and mailto: links from plain text. Message texts first get the line ends their
 * link needs and are then percent-encoded, in that order, because encoding would hide the line
 * ends. The e-mail address is instead checked and inserted as it is.
 */
#include "enlaces.h"

#include <algorithm>

namespace contacto {

namespace {

// Plain ASCII ranges, so that the locale has no say and the bytes of an accented letter are not
// taken for letters.
bool es_no_reservada(char letra)
{
    return (letra >= 'A' && letra <= 'Z') || (letra >= 'a' && letra <= 'z') ||
           (letra >= '0' && letra <= '9') || letra == '-' || letra == '.' || letra == '_' || letra == '~';
}

// Every line end ("\r\n", "\r" or "\n") as `fin`.
std::string cambiar_fines(std::string_view texto, std::string_view fin)
{
    std::string salida;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\r' || texto[i] == '\n') {
            salida += fin;
            // Skips the "\n" of a "\r\n" pair, which would otherwise count as a second line end.
            if (texto[i] == '\r' && i + 1 < texto.size() && texto[i + 1] == '\n')
                ++i;
        } else {
            salida += texto[i];
        }
    }
    return salida;
}

// The result is a view into the caller's text and must not outlive it.
std::string_view recortar(std::string_view texto)
{
    const auto espacio = [](char letra) { return letra == ' ' || letra == '\t'; };
    while (!texto.empty() && espacio(texto.front()))
        texto.remove_prefix(1);
    while (!texto.empty() && espacio(texto.back()))
        texto.remove_suffix(1);
    return texto;
}

} // namespace

std::string codificar_para_url(std::string_view texto)
{
    constexpr const char* cifras = "0123456789ABCDEF";
    std::string salida;
    // The worst case, every byte written as "%XX", so the string does not grow along the way.
    salida.reserve(texto.size() * 3);
    for (const char letra : texto) {
        if (es_no_reservada(letra)) {
            salida += letra;
            continue;
        }
        // `char` may be signed, and a negative value would index outside `cifras`. "é" in UTF-8 is
        // the bytes C3 A9 and comes out as "%C3%A9".
        const auto byte = static_cast<unsigned char>(letra);
        salida += '%';
        salida += cifras[byte >> 4];
        salida += cifras[byte & 0x0F];
    }
    return salida;
}

std::string enlace_whatsapp(std::string_view digitos, std::string_view texto)
{
    return "https://wa.me/" + std::string(digitos) +
           "?text=" + codificar_para_url(cambiar_fines(texto, "\n"));
}

bool es_correo_valido(std::string_view direccion)
{
    direccion = recortar(direccion);
    const std::size_t arroba = direccion.find('@');
    if (arroba == std::string_view::npos)
        return false;
    const std::string_view local = direccion.substr(0, arroba);
    const std::string_view dominio = direccion.substr(arroba + 1);
    const auto letra_o_cifra = [](char letra) {
        return (letra >= 'A' && letra <= 'Z') || (letra >= 'a' && letra <= 'z') ||
               (letra >= '0' && letra <= '9');
    };
    // Dots apart, never first, last or twice in a row.
    const auto puntos_bien = [](std::string_view parte) {
        return !parte.empty() && !parte.starts_with('.') && !parte.ends_with('.') &&
               parte.find("..") == std::string_view::npos;
    };
    return puntos_bien(local) && puntos_bien(dominio) && dominio.find('.') != std::string_view::npos &&
           std::all_of(local.begin(), local.end(),
                       [&](char letra) {
                           return letra_o_cifra(letra) ||
                                  std::string_view(".!$'*+-/=_~").find(letra) != std::string_view::npos;
                       }) &&
           std::all_of(dominio.begin(), dominio.end(),
                       [&](char letra) { return letra_o_cifra(letra) || letra == '-' || letra == '.'; });
}

std::string enlace_correo(std::string_view direccion, std::string_view asunto, std::string_view cuerpo)
{
    if (!es_correo_valido(direccion))
        return {};
    // Only letters that passed the check reach the link unencoded; loosening `es_correo_valido`
    // means encoding the address here. A subject "a\r\nb" becomes "a%20b", while in the body the
    // same text keeps its break as "a%0D%0Ab".
    return "mailto:" + std::string(recortar(direccion)) +
           "?subject=" + codificar_para_url(cambiar_fines(asunto, " ")) +
           "&body=" + codificar_para_url(cambiar_fines(cuerpo, "\r\n"));
}

} // namespace contacto
