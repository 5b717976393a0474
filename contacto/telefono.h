#pragma once

#include <string>
#include <string_view>

// A client's phone read with libphonenumber for the workshop's country: the digits a wa.me link takes,
// or why WhatsApp cannot take it.
namespace contacto {

struct NumeroWhatsApp {
    // E.164 without its "+" ("5491122334455"); empty when the number was refused.
    std::string digitos;
    // As the workshop dials it: its country's national format ("011 15-2233-4455"), the international
    // one for another country's number, or the typed text, trimmed, when it could not be read.
    std::string mostrado;
    // Why it was refused, in Spanish, said of the number, without a final stop: "es un teléfono fijo:
    // no recibe WhatsApp"; "falta el número" when nothing was typed.
    std::string motivo;

    bool valido() const { return !digitos.empty(); }
};

// Reads a typed phone as a number of `pais` (an ISO code: "AR"), unless it starts with "+" and a country
// code, or with the country's international prefix ("00"), which then take that country. A mobile
// number, or one its country cannot tell from a fixed line (FIXED_LINE_OR_MOBILE, as Mexico's), a VoIP
// or a personal number is taken; a fixed line, a free or special rate number is refused, as is a text
// with letters among its digits (libphonenumber would read them as a keypad's). Loads the phones'
// module the first time: throws a `Fallo` when it cannot (see modulo.h).
NumeroWhatsApp leer_para_whatsapp(std::string_view escrito, std::string_view pais);

// The typed phone as the workshop dials it (see `NumeroWhatsApp::mostrado`).
std::string mostrar_telefono(std::string_view escrito, std::string_view pais);

} // namespace contacto
