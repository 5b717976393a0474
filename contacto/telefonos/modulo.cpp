/*
 * The module's side of the boundary: it reads a phone with libphonenumber and copies the outcome
 * into a plain structure the caller owns. The program gets a constant table from the one exported
 * function and calls the reader through its pointer. No exception crosses over: a failure leaves a
 * blank reading, whose state is `no_es_numero`.
 */
#include "contacto/modulo_telefonos.h"

#include <phonenumbers/phonenumberutil.h>

#include <cstdio>
#include <string>
#include <type_traits>

#if defined(_WIN32)
#define BRUVELA_EXPORTA __declspec(dllexport)
#else
// Keeps the entry findable by name even when the module is built with hidden symbols.
#define BRUVELA_EXPORTA __attribute__((visibility("default")))
#endif

namespace {

using contacto::LecturaNumero;
using i18n::phonenumbers::PhoneNumber;
using i18n::phonenumbers::PhoneNumberUtil;

// The size comes from the array itself. `snprintf` cuts a longer text to N - 1 characters and
// still ends it with a null, so `region` holds at most three; the "%s" keeps a "%" in the text
// from being read as a format.
template <std::size_t N> void copiar(char (&destino)[N], const std::string& texto)
{
    std::snprintf(destino, N, "%s", texto.c_str());
}

LecturaNumero::Tipo tipo_de(PhoneNumberUtil::PhoneNumberType tipo)
{
    switch (tipo) {
    case PhoneNumberUtil::FIXED_LINE:
        return LecturaNumero::Tipo::fijo;
    case PhoneNumberUtil::MOBILE:
        return LecturaNumero::Tipo::movil;
    case PhoneNumberUtil::FIXED_LINE_OR_MOBILE:
        return LecturaNumero::Tipo::fijo_o_movil;
    case PhoneNumberUtil::TOLL_FREE:
        return LecturaNumero::Tipo::gratuito;
    case PhoneNumberUtil::PREMIUM_RATE:
    case PhoneNumberUtil::SHARED_COST:
    case PhoneNumberUtil::UAN:
        return LecturaNumero::Tipo::tarifa_especial;
    case PhoneNumberUtil::VOIP:
        return LecturaNumero::Tipo::voip;
    case PhoneNumberUtil::PERSONAL_NUMBER:
        return LecturaNumero::Tipo::personal;
    // Takes pagers, voicemail and unknown numbers, and whatever type a later libphonenumber may
    // add.
    default:
        return LecturaNumero::Tipo::otro;
    }
}

void leer(const char* escrito, const char* pais, LecturaNumero* lectura)
{
    try {
        *lectura = {};
        const PhoneNumberUtil& util = *PhoneNumberUtil::GetInstance();
        PhoneNumber numero;
        const PhoneNumberUtil::ErrorType error = util.Parse(escrito, pais, &numero);
        if (error == PhoneNumberUtil::INVALID_COUNTRY_CODE_ERROR) {
            lectura->estado = LecturaNumero::Estado::codigo_pais;
            return;
        }
        // The state stays at `no_es_numero`, which the reset above gave it.
        if (error != PhoneNumberUtil::NO_PARSING_ERROR)
            return;
        std::string texto;
        // Region and both formats are filled before the validity check, so that a refused number
        // still carries the country its reason names. `e164` and `tipo` are left at their defaults
        // unless the number is valid.
        util.GetRegionCodeForNumber(numero, &texto);
        copiar(lectura->region, texto);
        util.Format(numero, PhoneNumberUtil::NATIONAL, &texto);
        copiar(lectura->nacional, texto);
        util.Format(numero, PhoneNumberUtil::INTERNATIONAL, &texto);
        copiar(lectura->internacional, texto);
        if (!util.IsValidNumber(numero)) {
            // Digits that could only be dialled within an area get their own state, since the
            // remedy differs: the area code is to be added, not the number corrected.
            lectura->estado =
                util.IsPossibleNumberWithReason(numero) == PhoneNumberUtil::IS_POSSIBLE_LOCAL_ONLY
                    ? LecturaNumero::Estado::sin_codigo_area
                    : LecturaNumero::Estado::invalido;
            return;
        }
        util.Format(numero, PhoneNumberUtil::E164, &texto);
        copiar(lectura->e164, texto);
        lectura->tipo = tipo_de(util.GetNumberType(numero));
        lectura->estado = LecturaNumero::Estado::valido;
    } catch (...) {
        *lectura = {};
    }
}

// The table has static storage, so the pointer handed out is good for as long as the module stays
// loaded.
constexpr contacto::ModuloTelefonos tabla{contacto::version_modulo_telefonos, &leer};

} // namespace

// The module's one entry: it keeps one table, its own, whose version the program reads first.
extern "C" BRUVELA_EXPORTA const void* bruvela_modulo_telefonos(std::uint32_t /*version_pedida*/)
{
    return &tabla;
}

// The program calls the entry through this pointer type after finding it by name, where no
// compiler compares the two; a change to one signature alone stops the build here.
static_assert(std::is_same_v<decltype(&bruvela_modulo_telefonos), contacto::EntradaModuloTelefonos>);
