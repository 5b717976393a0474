#pragma once

#include "paises.h"
#include "plantillas.h"

#include <optional>
#include <string>
#include <string_view>

// "Avisar al cliente": the message for an order's status, and the link that sends it by WhatsApp or,
// without a mobile, by e-mail.
namespace contacto {

// What the workshop sets in ⚙ for its notices (kept in taller.ini, see document/avisos_taller.h).
struct AjustesAviso {
    std::string pais = pais_predeterminado; // how a phone without a country code is read
    std::string telefono_taller;            // {telefono_taller}
    std::optional<int> dias_garantia;       // the warranty a new order starts with; none for none
    Plantillas plantillas;                  // its own texts by status; the rest are the defaults

    bool operator==(const AjustesAviso&) const = default;
};

// One order as the notice needs it: its texts as the window shows them, the client's contacts as typed.
struct DatosAviso {
    std::string estado;
    std::string cliente;
    std::string orden;
    std::string producto;
    std::string marca;
    std::string monto;
    std::string telefono;
    std::string telefono2;
    std::string correo;
};

struct Mensaje {
    enum class Via { whatsapp, correo, ninguna };
    Via via = Via::ninguna;
    // What to open in the system's browser or mail program (QUrl::fromEncoded, QDesktopServices); it
    // is ASCII, every part already encoded.
    std::string url;
    std::string texto;   // the message, filled
    std::string destino; // to whom, as shown: "011 15-2233-4455" or the address
    // Why not by WhatsApp, when `via` is not: in Spanish, without a final stop, for a line that starts
    // "No se avisó al cliente: " (via ninguna) or tells that the mail was opened instead.
    std::string motivo;
};

// The fields of the workshop's message for the order: the workshop's name as it prints, its phone from
// the settings.
Campos campos_aviso(const DatosAviso& datos, std::string_view taller, const AjustesAviso& ajustes);

// The first phone WhatsApp takes (the first one, then the other), else the e-mail, else nothing and
// why. Reads phones through the phones' module: throws a `Fallo` when it cannot be loaded.
Mensaje preparar_aviso(const DatosAviso& datos, std::string_view taller, const AjustesAviso& ajustes);

} // namespace contacto
