/*
 * Turns the keys of one INI section into print settings and back. Reading starts from the struct's
 * defaults, and a number, a yes/no or a named choice replaces its default only when the text fits,
 * so a bad line costs one setting and not the rest. The tables pair enum values with their names
 * in the file and serve both directions. Writing compares with the earlier settings and hands only
 * the changed keys to ArchivoIni::poner, which edits the text in memory; saving it is left to the
 * caller.
 */
#include "ajustes_impresion.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <utility>

namespace {

constexpr const char* seccion = "impresion";

// Renaming an entry here makes files already written read as the default. The first entry is also
// what nombre_de gives for a value outside the table.
constexpr std::array<std::pair<DestinoImpresion, const char*>, 3> destinos = {{
    {DestinoImpresion::pdf, "pdf"},
    {DestinoImpresion::impresora, "impresora"},
    {DestinoImpresion::ticket, "ticket"},
}};
constexpr std::array<std::pair<PaginaCodigos, const char*>, 3> paginas = {{
    {PaginaCodigos::pc850, "PC850"},
    {PaginaCodigos::pc858, "PC858"},
    {PaginaCodigos::wpc1252, "WPC1252"},
}};
constexpr std::array<std::pair<FormatoEtiqueta, const char*>, 4> formatos = {{
    {FormatoEtiqueta::rollo_62x29, "62x29"},
    {FormatoEtiqueta::rollo_50x25, "50x25"},
    {FormatoEtiqueta::a4_dos_por_fila, "A4x2"},
    {FormatoEtiqueta::a4_tres_por_fila, "A4x3"},
}};
constexpr std::array<int, 4> columnas_posibles = {32, 42, 48, 56};

// Ignores the case of ASCII letters, so "a4X2" picks the same format as "A4x2". Without text, or
// with a name the table lacks, `valor` keeps what the caller put there, which is how the default
// survives.
template <typename Enum, std::size_t N>
void leer_nombre(const std::array<std::pair<Enum, const char*>, N>& tabla,
                 const std::optional<std::string>& texto, Enum& valor)
{
    if (!texto)
        return;
    for (const auto& [opcion, nombre] : tabla) {
        std::string_view leido = *texto;
        // The sizes go first because std::equal gets no end for `nombre` and could read past it.
        if (leido.size() == std::string_view(nombre).size() &&
            std::equal(leido.begin(), leido.end(), nombre, [](char a, char b) {
                return (a >= 'a' && a <= 'z' ? a - 'a' + 'A' : a) ==
                       (b >= 'a' && b <= 'z' ? b - 'a' + 'A' : b);
            }))
            valor = opcion;
    }
}

template <typename Enum, std::size_t N>
const char* nombre_de(const std::array<std::pair<Enum, const char*>, N>& tabla, Enum valor)
{
    for (const auto& [opcion, nombre] : tabla)
        if (opcion == valor)
            return nombre;
    return tabla.front().second;
}

// The whole text must be the number: from_chars stops at the first character it cannot use, so
// "2x" leaves `fin` short of the end and gives none. A leading "+" and a number too large for int
// give none as well.
std::optional<int> leer_entero(const std::optional<std::string>& texto, int minimo, int maximo)
{
    if (!texto)
        return std::nullopt;
    int valor = 0;
    const auto [fin, error] = std::from_chars(texto->data(), texto->data() + texto->size(), valor);
    if (error != std::errc() || fin != texto->data() + texto->size() || valor < minimo || valor > maximo)
        return std::nullopt;
    return valor;
}

std::optional<bool> leer_si_no(const std::optional<std::string>& texto)
{
    if (texto == "true" || texto == "1")
        return true;
    if (texto == "false" || texto == "0")
        return false;
    return std::nullopt;
}

const char* texto_si_no(bool valor)
{
    return valor ? "true" : "false";
}

} // namespace

AjustesImpresion leer_ajustes_impresion(const ArchivoIni& ini)
{
    AjustesImpresion ajustes;
    const auto valor = [&](const char* clave) { return ini.valor(seccion, clave); };
    leer_nombre(destinos, valor("destino"), ajustes.destino);
    ajustes.impresora = valor("impresora").value_or("");
    ajustes.copias = leer_entero(valor("copias"), 1, 9).value_or(ajustes.copias);
    ajustes.dos_copias = leer_si_no(valor("dos_copias")).value_or(ajustes.dos_copias);
    ajustes.ticketera = valor("ticketera").value_or("");
    // The range alone is not enough: 40 passes it but is not a possible width, so the field keeps
    // 48.
    if (const auto columnas = leer_entero(valor("columnas"), 1, 999);
        columnas &&
        std::find(columnas_posibles.begin(), columnas_posibles.end(), *columnas) != columnas_posibles.end())
        ajustes.columnas = *columnas;
    leer_nombre(paginas, valor("codigos"), ajustes.codigos);
    // Stays optional because 0 is a valid number here and must differ from no number at all.
    ajustes.numero_codigos = leer_entero(valor("numero_codigos"), 0, 255);
    ajustes.como_imagen = leer_si_no(valor("imagen")).value_or(ajustes.como_imagen);
    ajustes.etiquetadora = valor("etiquetadora").value_or("");
    leer_nombre(formatos, valor("etiqueta"), ajustes.etiqueta);
    return ajustes;
}

// A line whose value was replaced by the default on reading is left alone: with copias=12 in the
// file, `antes` as read holds 1, and saving 1 again does not touch the 12.
void poner_ajustes_impresion(ArchivoIni& ini, const AjustesImpresion& nuevos, const AjustesImpresion& antes)
{
    const auto poner = [&](const char* clave, const auto& nuevo, const auto& viejo,
                           const std::string& texto) {
        if (nuevo != viejo)
            ini.poner(seccion, clave, texto);
    };
    poner("destino", nuevos.destino, antes.destino, nombre_de(destinos, nuevos.destino));
    poner("impresora", nuevos.impresora, antes.impresora, nuevos.impresora);
    poner("copias", nuevos.copias, antes.copias, std::to_string(nuevos.copias));
    poner("dos_copias", nuevos.dos_copias, antes.dos_copias, texto_si_no(nuevos.dos_copias));
    poner("ticketera", nuevos.ticketera, antes.ticketera, nuevos.ticketera);
    poner("columnas", nuevos.columnas, antes.columnas, std::to_string(nuevos.columnas));
    poner("codigos", nuevos.codigos, antes.codigos, nombre_codigos(nuevos.codigos));
    // Going back to no number writes empty text, which leer_entero reads as none again; the key
    // itself stays.
    poner("numero_codigos", nuevos.numero_codigos, antes.numero_codigos,
          nuevos.numero_codigos ? std::to_string(*nuevos.numero_codigos) : std::string());
    poner("imagen", nuevos.como_imagen, antes.como_imagen, texto_si_no(nuevos.como_imagen));
    poner("etiquetadora", nuevos.etiquetadora, antes.etiquetadora, nuevos.etiquetadora);
    poner("etiqueta", nuevos.etiqueta, antes.etiqueta, nombre_etiqueta(nuevos.etiqueta));
}

const char* nombre_codigos(PaginaCodigos codigos)
{
    return nombre_de(paginas, codigos);
}

const char* nombre_etiqueta(FormatoEtiqueta formato)
{
    return nombre_de(formatos, formato);
}

bool es_dispositivo(const std::string& destino)
{
    // A Unix device path, or a Windows port ("COM3", "LPT1", "\\.\COM10").
    if (destino.starts_with('/') || destino.starts_with("\\\\"))
        return true;
    // One to three digits must follow the prefix: "COM3" passes, "COM" and "COM1234" do not. The
    // size test comes first so that the comparison cannot run past the end of `destino`.
    const auto puerto = [&](std::string_view prefijo) {
        return destino.size() > prefijo.size() && destino.size() <= prefijo.size() + 3 &&
               std::equal(prefijo.begin(), prefijo.end(), destino.begin()) &&
               std::all_of(destino.begin() + static_cast<std::ptrdiff_t>(prefijo.size()), destino.end(),
                           [](char c) { return c >= '0' && c <= '9'; });
    };
    return puerto("COM") || puerto("LPT");
}
