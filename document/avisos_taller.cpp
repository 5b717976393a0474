/*
 * Carries a contacto::AjustesAviso between memory and two sections of an ArchivoIni. Reading
 * starts from the defaults and checks the country and the warranty before using them, since the
 * text may have been edited by hand. Writing compares two settings and touches just the keys whose
 * value differs, leaving the rest of the ini as it was.
 */
#include "avisos_taller.h"

#include "taller.h"

#include <QLocale>

#include <algorithm>
#include <charconv>
#include <set>

namespace {

constexpr const char* seccion_avisos = "avisos";
constexpr const char* seccion_mensajes = "mensajes";

// Upper-cases with ASCII arithmetic, so the C locale has no say: "ar" gives "AR", while "ARG" or
// an empty text gives nothing.
std::optional<std::string> leer_pais(std::string texto)
{
    std::transform(texto.begin(), texto.end(), texto.begin(), [](char letra) {
        return letra >= 'a' && letra <= 'z' ? static_cast<char>(letra - 'a' + 'A') : letra;
    });
    if (texto.size() != 2 ||
        !std::all_of(texto.begin(), texto.end(), [](char letra) { return letra >= 'A' && letra <= 'Z'; }))
        return std::nullopt;
    return texto;
}

// The whole text must be the number: "90" gives 90, but "90 d" stops short of the end, and an
// overflow comes back as an error.
std::optional<int> leer_dias(const std::string& texto)
{
    int dias = 0;
    const auto [fin, error] = std::from_chars(texto.data(), texto.data() + texto.size(), dias);
    if (error != std::errc() || fin != texto.data() + texto.size() || dias < 0 || dias > 9999)
        return std::nullopt;
    return dias;
}

// No warranty becomes an empty text, which leer_dias turns back into no value.
std::string texto_dias(const std::optional<int>& dias)
{
    return dias ? std::to_string(*dias) : std::string();
}

} // namespace

contacto::AjustesAviso avisos_predeterminados()
{
    contacto::AjustesAviso avisos;
    avisos.pais = contacto::pais_de_locale(QLocale::system().name().toStdString());
    return avisos;
}

contacto::AjustesAviso leer_avisos(const ArchivoIni& ini)
{
    contacto::AjustesAviso avisos = avisos_predeterminados();
    if (const std::optional<std::string> pais = leer_pais(ini.valor(seccion_avisos, "pais").value_or("")))
        avisos.pais = *pais;
    avisos.telefono_taller = ini.valor(seccion_avisos, "telefono").value_or("");
    avisos.dias_garantia = leer_dias(ini.valor(seccion_avisos, "garantia").value_or(""));
    for (const std::string& estado : ini.claves(seccion_mensajes))
        if (std::string texto = ini.valor(seccion_mensajes, estado).value_or(""); !texto.empty())
            avisos.plantillas[estado] = std::move(texto);
    return avisos;
}

void poner_avisos(ArchivoIni& ini, const contacto::AjustesAviso& nuevos, const contacto::AjustesAviso& antes)
{
    if (nuevos.pais != antes.pais)
        ini.poner(seccion_avisos, "pais", nuevos.pais);
    if (nuevos.telefono_taller != antes.telefono_taller)
        ini.poner(seccion_avisos, "telefono", nuevos.telefono_taller);
    if (nuevos.dias_garantia != antes.dias_garantia)
        ini.poner(seccion_avisos, "garantia", texto_dias(nuevos.dias_garantia));

    // Statuses from both sides, so that one whose message was dropped from `nuevos` is still
    // visited.
    std::set<std::string, std::less<>> estados;
    for (const auto& plantillas : {&nuevos.plantillas, &antes.plantillas})
        for (const auto& [estado, texto] : *plantillas)
            estados.insert(estado);
    for (const std::string& estado : estados) {
        // Compares the texts the two sides resolve to, not their map entries.
        const std::string texto = contacto::plantilla_para(nuevos.plantillas, estado);
        if (texto == contacto::plantilla_para(antes.plantillas, estado))
            continue;
        if (texto == contacto::plantilla_predeterminada(estado))
            ini.quitar(seccion_mensajes, estado);
        else
            ini.poner(seccion_mensajes, estado, texto);
    }
}
