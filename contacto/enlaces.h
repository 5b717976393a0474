#pragma once

#include <string>
#include <string_view>

// The links that open a message to the client in the system's browser or mail program.
namespace contacto {

// Every byte of UTF-8 `texto` but the unreserved letters of RFC 3986 (A-Z a-z 0-9 - . _ ~) as "%XX".
std::string codificar_para_url(std::string_view texto);

// "https://wa.me/<digitos>?text=<texto>", line ends made "\n" (as WhatsApp writes them).
std::string enlace_whatsapp(std::string_view digitos, std::string_view texto);

// Whether `direccion`, trimmed, is one mailbox a mailto: link can name as it is: a local part of ASCII
// letters, digits and ".!$'*+-/=_~", "@", a domain of letters, digits, "-" and at least one ".", no dot
// first, last or doubled. Anything else ("?", "&", "#", "%", spaces, line ends, commas, quotes, angle
// brackets, accents) is refused rather than encoded: such a text is a typing slip or several addresses,
// and encoded it would still reach no one the clerk meant; refused, nothing typed can add a recipient
// or a header to the link.
bool es_correo_valido(std::string_view direccion);

// "mailto:<direccion>?subject=<asunto>&body=<cuerpo>" (RFC 6068), `direccion` trimmed: the subject on one
// line, the body's line ends as "%0D%0A". Empty when the address is not valid (see `es_correo_valido`).
std::string enlace_correo(std::string_view direccion, std::string_view asunto, std::string_view cuerpo);

} // namespace contacto
