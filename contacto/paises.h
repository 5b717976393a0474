#pragma once

#include <span>
#include <string>
#include <string_view>

// The countries a workshop can be in, for reading the phones typed without a country code.
namespace contacto {

struct Pais {
    const char* codigo; // ISO 3166-1 alpha-2, as libphonenumber names regions: "AR"
    const char* nombre; // in Spanish: "Argentina"
};

// The countries offered, in the order of their Spanish names.
std::span<const Pais> paises();

// The country's Spanish name; the code itself for one not offered.
std::string nombre_pais(std::string_view codigo);

// The country of a locale's name as the system gives it ("es_AR.UTF-8", "es_MX", "es-CL"): its
// territory when it is one of the offered countries, else Argentina, the program's home; a locale
// without a territory ("C", "es") is Argentina too.
std::string pais_de_locale(std::string_view locale);

inline constexpr const char* pais_predeterminado = "AR";

} // namespace contacto
