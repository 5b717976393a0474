/*
 * Keeps the fixed table of offered countries and answers from it: the whole list, the Spanish name
 * of a code, and the country a locale's name points to. Both lookups go through one linear search
 * that answers null on a miss, and each caller brings its own fallback.
 */
#include "paises.h"

#include <algorithm>
#include <array>

namespace contacto {

namespace {

// The 23 must follow the rows: one row too many does not compile, but one too few leaves a last
// entry of null pointers, which `buscar` would compare with.
constexpr std::array<Pais, 23> ofrecidos = {{
    {"AR", "Argentina"},
    {"BO", "Bolivia"},
    {"BR", "Brasil"},
    {"CL", "Chile"},
    {"CO", "Colombia"},
    {"CR", "Costa Rica"},
    {"CU", "Cuba"},
    {"EC", "Ecuador"},
    {"SV", "El Salvador"},
    {"ES", "España"},
    {"US", "Estados Unidos"},
    {"GT", "Guatemala"},
    {"GQ", "Guinea Ecuatorial"},
    {"HN", "Honduras"},
    {"MX", "México"},
    {"NI", "Nicaragua"},
    {"PA", "Panamá"},
    {"PY", "Paraguay"},
    {"PE", "Perú"},
    {"PR", "Puerto Rico"},
    {"DO", "República Dominicana"},
    {"UY", "Uruguay"},
    {"VE", "Venezuela"},
}};

// The comparison is exact, so a code must come in upper case. The pointer leads into the constant
// table and never dangles.
const Pais* buscar(std::string_view codigo)
{
    const auto pais =
        std::find_if(ofrecidos.begin(), ofrecidos.end(), [&](const Pais& p) { return codigo == p.codigo; });
    return pais == ofrecidos.end() ? nullptr : &*pais;
}

char mayuscula(char letra)
{
    return letra >= 'a' && letra <= 'z' ? static_cast<char>(letra - 'a' + 'A') : letra;
}

} // namespace

std::span<const Pais> paises()
{
    return ofrecidos;
}

std::string nombre_pais(std::string_view codigo)
{
    const Pais* pais = buscar(codigo);
    return pais ? pais->nombre : std::string(codigo);
}

// "es_AR.UTF-8" loses its codeset, gives "AR" after the separator and is found; "es_mx" is raised
// to "MX" first. When neither "." nor "@" is there, both searches give `npos` and the whole name
// is kept.
std::string pais_de_locale(std::string_view locale)
{
    // language[_TERRITORY][.codeset][@modifier], or a BCP 47 tag with "-".
    locale = locale.substr(0, std::min(locale.find('.'), locale.find('@')));
    const std::size_t separador = locale.find_first_of("_-");
    if (separador != std::string_view::npos) {
        std::string territorio(locale.substr(separador + 1));
        // "zh-Hant-TW": the territory is the last part.
        if (const std::size_t otro = territorio.find_last_of("_-"); otro != std::string::npos)
            territorio.erase(0, otro + 1);
        std::transform(territorio.begin(), territorio.end(), territorio.begin(), mayuscula);
        if (const Pais* pais = buscar(territorio))
            return pais->codigo;
    }
    return pais_predeterminado;
}

} // namespace contacto
