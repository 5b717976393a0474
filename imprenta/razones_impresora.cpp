/*
 * Puts the state of a print queue into words, in two ways. explicar_problemas tells the user only
 * what stops printing: it strips the severity from each reason, looks the keyword up in a table of
 * phrases, and joins the phrases found without repeats. unir_razones instead lists the raw state
 * with every reason unfiltered. An empty answer from explicar_problemas means it found no problem
 * to tell.
 */
#include "imprenta/razones_impresora.h"

#include <algorithm>
#include <string_view>

namespace {

// A phrase continues a sentence whose subject is the printer, and several keywords may share one.
struct Razon {
    std::string_view palabra; // the keyword without its "-error", "-warning" or "-report"
    const char* frase;
};

// The keywords of IPP (RFC 8011 and its registry) and of CUPS that stop a print or keep it waiting.
constexpr Razon razones[] = {
    {"paused", "está en pausa"},
    {"media-empty", "no tiene papel"},
    {"media-needed", "no tiene papel"},
    {"offline", "está apagada o desconectada"},
    {"shutdown", "está apagada o desconectada"},
    {"timed-out", "está apagada o desconectada"},
    {"door-open", "tiene la tapa abierta"},
    {"cover-open", "tiene la tapa abierta"},
    {"interlock-open", "tiene la tapa abierta"},
    {"marker-supply-empty", "se quedó sin tinta o cinta"},
    {"toner-empty", "se quedó sin tinta o cinta"},
    {"media-jam", "tiene papel atascado"},
    {"input-tray-missing", "no tiene puesta la bandeja del papel"},
    {"output-area-full", "tiene llena la bandeja de salida"},
    {"spool-area-full", "no tiene espacio para más trabajos"},
    {"cups-missing-filter", "no tiene instalado su controlador"},
    {"cups-insecure-filter", "no tiene bien instalado su controlador"},
};

// Keywords that say what the queue is doing, not what stops it.
constexpr std::string_view de_paso[] = {"none", "connecting-to-device", "moving-to-paused",
                                        "cups-waiting-for-job-completed", "other"};

// The length is compared first, as the subtraction would wrap around for a text shorter than the
// ending.
bool terminar_en(std::string_view texto, std::string_view final)
{
    return texto.size() >= final.size() && texto.substr(texto.size() - final.size()) == final;
}

// Keeps the order of first appearance. "media-empty" and "media-needed" reported together say "no
// tiene papel" once.
void agregar(std::vector<std::string>& frases, const std::string& frase)
{
    if (std::find(frases.begin(), frases.end(), frase) == frases.end())
        frases.push_back(frase);
}

// Gives "a", "a y b" or "a, b y c", and an empty string for no phrases.
std::string unir(const std::vector<std::string>& frases)
{
    std::string texto;
    for (std::size_t i = 0; i < frases.size(); ++i) {
        if (i > 0)
            texto += i + 1 == frases.size() ? " y " : ", ";
        texto += frases[i];
    }
    return texto;
}

} // namespace

std::string explicar_problemas(const EstadoCola& estado)
{
    std::vector<std::string> frases;
    if (!estado.acepta_trabajos)
        agregar(frases, "no acepta trabajos");
    for (const std::string& razon : estado.razones) {
        // A view into the reason, so trimming the suffix copies nothing and leaves estado
        // unchanged.
        std::string_view palabra = razon;
        // Stays empty for a keyword without a suffix. Such a keyword counts if the table has it
        // and is passed over if not.
        std::string_view gravedad;
        for (std::string_view sufijo : {"-error", "-warning", "-report"})
            if (terminar_en(palabra, sufijo)) {
                gravedad = sufijo;
                palabra.remove_suffix(sufijo.size());
                break;
            }
        // A printer that went away is only ever reported ("offline-report"), yet nothing prints.
        if ((gravedad == "-warning" || gravedad == "-report") && palabra != "offline")
            continue;
        // The match is on the whole trimmed keyword: "media-jam-error" finds "media-jam". An
        // unknown one such as "fuser-over-temp-error" is quoted to the user as a failure, unless
        // it is listed in de_paso.
        const auto conocida =
            std::find_if(std::begin(razones), std::end(razones),
                         [&](const Razon& candidata) { return candidata.palabra == palabra; });
        if (conocida != std::end(razones))
            agregar(frases, conocida->frase);
        else if (gravedad == "-error" &&
                 std::find(std::begin(de_paso), std::end(de_paso), palabra) == std::end(de_paso))
            agregar(frases, "avisa de un fallo («" + std::string(palabra) + "»)");
    }
    // Stopped by its backend after a failure, with nothing more said.
    if (estado.detenida && frases.empty())
        agregar(frases, "está detenida");
    return unir(frases);
}

// Never empty: a stopped queue that is out of paper reads "detenida, acepta trabajos,
// media-empty-error". Suffixes, repeats and passing states are all kept.
std::string unir_razones(const EstadoCola& estado)
{
    std::string texto = estado.detenida ? "detenida" : "activa";
    texto += estado.acepta_trabajos ? ", acepta trabajos" : ", no acepta trabajos";
    for (const std::string& razon : estado.razones)
        texto += ", " + razon;
    return texto;
}
