#pragma once

#include <cstdint>

// The boundary between the program and the phones' module (libbruvela_telefonos.so), both built from
// this header. libphonenumber, and the protobuf and Abseil libraries it brings, live in the module, so
// that a start maps none of them: the module is loaded the first time a phone is read. It exports one C
// function, `bruvela_modulo_telefonos`, which answers a table whose first field says which version of
// this interface it is; the program refuses any other.
namespace contacto {

// Raise it whenever the table or `LecturaNumero` changes.
constexpr std::uint32_t version_modulo_telefonos = 1;

constexpr const char* nombre_entrada_modulo_telefonos = "bruvela_modulo_telefonos";

using EntradaModuloTelefonos = const void* (*)(std::uint32_t version_pedida);

// What libphonenumber made of a typed number. Plain data with texts of fixed size, so that nothing
// allocated on one side is freed on the other.
struct LecturaNumero {
    enum class Estado : std::uint32_t {
        valido,
        no_es_numero,    // nothing that reads as a phone number
        codigo_pais,     // "+" and a country code no country has
        sin_codigo_area, // a number that only dials within its area: the area code is missing
        invalido,        // digits that no number of its country has
    };
    // libphonenumber's own types, in its words.
    enum class Tipo : std::uint32_t {
        fijo,
        movil,
        fijo_o_movil, // a country whose numbers do not tell (Mexico, the United States...)
        gratuito,
        tarifa_especial, // premium rate, shared cost, universal access
        voip,
        personal,
        otro, // pager, voicemail, unknown
    };
    Estado estado = Estado::no_es_numero;
    Tipo tipo = Tipo::otro;
    char region[4] = {};         // the number's country: "AR"
    char e164[24] = {};          // "+5491122334455"
    char nacional[64] = {};      // as dialled in its country: "011 15-2233-4455"
    char internacional[64] = {}; // "+54 9 11 2233-4455"
};

struct ModuloTelefonos {
    std::uint32_t version;
    // Reads `escrito` (UTF-8) as a number of `pais` (ISO code) unless it starts with "+" or an
    // international prefix. Throws nothing.
    void (*leer)(const char* escrito, const char* pais, LecturaNumero* lectura);
};

} // namespace contacto
