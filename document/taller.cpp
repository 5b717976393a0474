/*
 * Reads and saves the workshop's INI file while keeping what others put in it, and foretells which
 * letters of its details come out as "?" on paper. Reading classifies the file, decodes its bytes
 * to UTF-8 and returns the values together with those bytes, as a snapshot. Saving takes the
 * snapshot back: it rereads the file, refuses if the bytes differ unless told otherwise, sets the
 * values that differ from the snapshot, and swaps the new file in with a rename. A caller
 * therefore reads first, edits a copy and saves with the same snapshot; the shorter save calls
 * fill in the rest from it.
 */
#include "taller.h"

#include "archivo_seguro.h"

#include "archivo_ini.h"
#include "avisos_taller.h"
#include "escritor_pdf.h"
#include "texto_pdf.h"

#include "store/almacen.h"

#include <QString>
#include <QStringDecoder>

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Also stands in for a blank name in a file that was read, not just for a missing file.
constexpr const char* nombre_de_ejemplo = "Nombre de la Empresa";
// Printed under every order until the workshop gives its own terms.
const std::vector<std::string> condiciones_de_ejemplo = {"linea uno de condición", "esta es la linea 2",
                                                         "linea tres"};
constexpr const char* nombre_archivo = "taller.ini";
// Taken off before the text is parsed and put back on saving, so that a file that had the mark
// keeps it.
constexpr std::string_view marca_utf8 = "\xEF\xBB\xBF";

// The file's bytes, or none with the reason when it cannot be read.
std::optional<std::string> leer_bytes(const fs::path& archivo, std::error_code& error)
{
    std::ifstream entrada(archivo, std::ios::binary);
    if (!entrada) {
        // A stream need not set errno; a zero would make an error code that means success, so EIO
        // takes its place.
        error = {errno != 0 ? errno : EIO, std::generic_category()};
        return std::nullopt;
    }
    std::string bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    if (entrada.bad()) {
        error = {EIO, std::generic_category()};
        return std::nullopt;
    }
    return bytes;
}

bool es_utf8(std::string_view bytes)
{
    // Stateless makes a sequence cut off at the end an error, instead of leaving it pending for a
    // next call.
    QStringDecoder decodificador(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    // The call only prepares the decoding; turning it into a QString runs it, so hasError() means
    // nothing without this line.
    const QString texto = decodificador(QByteArrayView(bytes.data(), static_cast<qsizetype>(bytes.size())));
    return !decodificador.hasError();
}

// The text in UTF-8 without its byte order mark, and how it was written.
std::pair<std::string, LecturaTaller::Codificacion> decodificar(std::string_view bytes)
{
    if (bytes.starts_with(marca_utf8) && es_utf8(bytes.substr(marca_utf8.size())))
        return {std::string(bytes.substr(marca_utf8.size())), LecturaTaller::Codificacion::utf8_con_bom};
    // Plain ASCII is valid UTF-8 and is caught here.
    if (es_utf8(bytes))
        return {std::string(bytes), LecturaTaller::Codificacion::utf8};
    // This cannot fail, since each byte maps to some character: a lone 0xE9, invalid as UTF-8,
    // becomes "é", and 0x80 becomes "€".
    return {leer_cp1252(bytes), LecturaTaller::Codificacion::latin1};
}

// "1", "2", ... "10" in the order of their numbers; any other key after them, in the order of its text.
std::vector<std::string> ordenar_claves(std::vector<std::string> claves)
{
    // The sort key is a tuple whose first field is false for numbers, and false sorts before true:
    // "2" gives (false, 2, ""), "10" gives (false, 10, ""), "nota" gives (true, 0, "nota"). Up to
    // 18 digits fit in 64 bits, so stoull cannot overflow; a longer run of digits sorts as text.
    const auto numero = [](const std::string& clave) {
        const bool es_numero =
            !clave.empty() && clave.size() < 19 &&
            std::all_of(clave.begin(), clave.end(), [](char c) { return c >= '0' && c <= '9'; });
        return std::tuple(!es_numero, es_numero ? std::stoull(clave) : 0, es_numero ? std::string() : clave);
    };
    // Stable, so that "1" and "01", equal as numbers, keep the order they came in.
    std::stable_sort(claves.begin(), claves.end(),
                     [&](const std::string& a, const std::string& b) { return numero(a) < numero(b); });
    return claves;
}

// Indexes start at 0 and keys at 1: index 0 is "linea1".
std::string clave_linea(std::size_t i)
{
    return fmt::format("linea{}", i + 1);
}

// A missing key and an empty value read the same here: the name falls back to the sample, a line
// stays empty, a condition is dropped.
DatosTaller leer_datos(const ArchivoIni& ini)
{
    DatosTaller datos;
    datos.nombre = ini.valor("taller", "nombre").value_or("");
    if (datos.nombre.empty())
        datos.nombre = nombre_de_ejemplo;
    for (std::size_t i = 0; i < datos.lineas.size(); ++i)
        datos.lineas[i] = ini.valor("taller", clave_linea(i)).value_or("");
    for (const std::string& clave : ordenar_claves(ini.claves("condiciones"))) {
        std::string condicion = ini.valor("condiciones", clave).value_or("");
        if (!condicion.empty())
            datos.condiciones.push_back(std::move(condicion));
    }
    return datos;
}

// Goes through QString so that Unicode spaces, such as the non-breaking one, are trimmed as well
// as ASCII ones.
std::string recortar(const std::string& texto)
{
    return QString::fromStdString(texto).trimmed().toStdString();
}

// Drops blank conditions as leer_datos does, so that an empty row left by the user does not count
// as a change when the two lists are compared.
std::vector<std::string> condiciones_escritas(const std::vector<std::string>& condiciones)
{
    std::vector<std::string> escritas;
    for (const std::string& condicion : condiciones)
        if (std::string recortada = recortar(condicion); !recortada.empty())
            escritas.push_back(std::move(recortada));
    return escritas;
}

// The conditions that print change; each key keeps its place as far as it goes, the ones left over
// go, new ones come after the last.
void poner_condiciones(ArchivoIni& ini, const std::vector<std::string>& nuevas)
{
    // Holds the keys that have a value, in printing order. The highest number is taken over blank
    // keys too, so that a new key does not land on one of them.
    std::vector<std::string> llenas;
    std::uint64_t mayor = 0;
    bool todas_numeros = true;
    for (const std::string& clave : ordenar_claves(ini.claves("condiciones"))) {
        const bool es_numero =
            !clave.empty() && clave.size() < 19 &&
            std::all_of(clave.begin(), clave.end(), [](char c) { return c >= '0' && c <= '9'; });
        todas_numeros = todas_numeros && es_numero;
        if (es_numero)
            mayor = std::max<std::uint64_t>(mayor, std::stoull(clave));
        if (!ini.valor("condiciones", clave).value_or("").empty())
            llenas.push_back(clave);
    }
    // When no key has to be added, names that are not numbers can stay, since the values just move
    // into the existing keys in order.
    if (!todas_numeros && nuevas.size() > llenas.size()) {
        // A new number would sort before the keys that are not numbers: they are numbered anew.
        for (const std::string& clave : ini.claves("condiciones"))
            ini.quitar("condiciones", clave);
        llenas.clear();
        mayor = 0;
    }
    // With 1 and 3 filled, 2 blank and three conditions to write, the first two go to 1 and 3 and
    // the third to 4, because the highest number is 3; the blank 2 is left alone.
    for (std::size_t i = 0; i < nuevas.size(); ++i)
        ini.poner("condiciones", i < llenas.size() ? llenas[i] : std::to_string(++mayor), nuevas[i]);
    for (std::size_t i = nuevas.size(); i < llenas.size(); ++i)
        ini.quitar("condiciones", llenas[i]);
}

// The file a link leads to, following links in turn; the path itself when it is none.
fs::path seguir_enlaces(fs::path archivo)
{
    std::error_code error;
    // The limit of 40 jumps ends a ring of links that point at each other, which would otherwise
    // loop for good.
    for (int salto = 0; salto < 40 && fs::is_symlink(fs::symlink_status(archivo, error)); ++salto) {
        const fs::path destino = fs::read_symlink(archivo, error);
        if (error)
            break;
        // A relative target counts from the folder that holds the link, not from the working
        // folder.
        archivo = destino.is_absolute() ? destino : archivo.parent_path() / destino;
    }
    return archivo;
}

// Puts the system's error in the user's words; one without a case here keeps the system's own
// text.
std::string explicar(const std::error_code& error)
{
    if (error == std::errc::no_space_on_device)
        return "el disco está lleno";
#ifdef EDQUOT
    if (error == std::error_condition(EDQUOT, std::generic_category()))
        return "se agotó la cuota de disco";
#endif
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return "no hay permiso para escribir en su carpeta";
    if (error == std::errc::read_only_file_system)
        return "el disco es de solo lectura";
    if (error == std::errc::no_such_file_or_directory)
        return "su carpeta no existe";
    if (error == std::errc::is_a_directory)
        return "hay una carpeta en su lugar";
    return "error del sistema: " + error.message();
}

// The user's text names the file alone, while the technical one has the full path and the step
// that failed. A given razon replaces the explanation where the error code by itself would not
// tell the user what is in the way.
[[noreturn]] void fallar_escritura(const fs::path& archivo, const std::string& nombre,
                                   const std::error_code& error, const std::string& paso,
                                   const std::string& razon = {})
{
    throw FalloTaller(FalloTaller::Motivo::escritura, clasificar_error_escritura(error),
                      "no se pudo escribir " + nombre + ": " + (razon.empty() ? explicar(error) : razon),
                      fmt::format("no se pudo escribir {}: {}: {}", archivo.string(), paso, error.message()));
}

// Written beside the target, then renamed over it: a failure at any point leaves the old file. The
// temporary has a fixed name, so that a write killed half way leaves one at most; the old file's
// permissions carry over.
void escribir_entero(const fs::path& destino, const std::string& nombre, const std::string& bytes)
{
    const fs::path temporal = destino.parent_path() / ("." + destino.filename().string() + ".tmp");
    std::error_code error;
    // Removing a file that is not there is no error, so a failure here means something that cannot
    // be deleted, such as a folder with files in it.
    fs::remove(temporal, error);
    if (error)
        fallar_escritura(destino, nombre, error, "no se pudo quitar " + temporal.filename().string(),
                         "no se pudo quitar el archivo temporal " + temporal.filename().string() +
                             " que ocupa su lugar");
    // The "x" makes creation fail if the name has been taken again since the removal, rather than
    // writing into a file that is already there.
    std::FILE* archivo = std::fopen(temporal.c_str(), "wbx");
    if (archivo == nullptr)
        fallar_escritura(destino, nombre, {errno, std::generic_category()},
                         "no se pudo crear " + temporal.string());
    error = escribir_y_cerrar(archivo, bytes.data(), bytes.size());
    if (!error) {
        std::error_code sin_permisos;
        // Permissions have their own error code: failing to read or copy them does not stop the
        // save. They are set before the rename, so the file does not appear under its final name
        // with the wrong ones.
        const fs::file_status anterior = fs::status(destino, sin_permisos);
        if (!sin_permisos && fs::exists(anterior))
            fs::permissions(temporal, anterior.permissions(), sin_permisos);
        // Both names are in the same folder, hence on the same file system, which a rename needs
        // to replace the target in one step.
        fs::rename(temporal, destino, error);
        if (!error)
            return;
    }
    // A separate code for the cleanup, so that the message below reports the error that stopped
    // the write.
    std::error_code ignorado;
    fs::remove(temporal, ignorado);
    fallar_escritura(destino, nombre, error, "no se pudo escribir " + temporal.string());
}

// The save replaces the file by a rename, which depends on the folder's permissions and would
// succeed over a read-only file; this check makes that mark count.
bool sin_permiso_de_escritura(const fs::path& archivo, const fs::file_status& estado)
{
    // Looked at first because access() grants a privileged user writing even where the owner's bit
    // is off.
    if ((estado.permissions() & fs::perms::owner_write) == fs::perms::none)
        return true;
#ifndef _WIN32
    // Other failures of access() are not a matter of the file's permissions and are left for the
    // write itself to report.
    return access(archivo.c_str(), W_OK) != 0 && errno == EACCES;
#else
    return false;
#endif
}

} // namespace

DatosTaller datos_de_ejemplo()
{
    return {nombre_de_ejemplo, {}, condiciones_de_ejemplo};
}

// A bare name is relative, so for a server the file depends on the process's working folder at the
// time of each call.
fs::path ruta_datos_taller(const store::Ajuste& ajuste)
{
    // A server's setting is no path: the details then live in the folder the desk works in.
    if (ajuste.es_servidor())
        return nombre_archivo;
    return ajuste.archivo().parent_path() / nombre_archivo;
}

LecturaTaller leer_datos_taller(const fs::path& archivo)
{
    std::error_code error;
    const fs::file_status estado = fs::status(archivo, error);
    // Tested before the error, because status() may also set the error for a missing file. It
    // follows links, so a link to nothing counts as no file.
    if (estado.type() == fs::file_type::not_found)
        return {LecturaTaller::Estado::sin_archivo, datos_de_ejemplo()};
    // Keeps folders, pipes and devices from being opened; reading a pipe could wait without end.
    if (error || estado.type() != fs::file_type::regular)
        return {LecturaTaller::Estado::ilegible, datos_de_ejemplo()};
    std::optional<std::string> bytes = leer_bytes(archivo, error);
    if (!bytes)
        return {LecturaTaller::Estado::ilegible, datos_de_ejemplo()};

    auto [texto, codificacion] = decodificar(*bytes);
    const ArchivoIni ini(texto);
    // The bytes are returned even so, because a later save compares them to tell whether the
    // damaged file is still the same one.
    if (ini.danado())
        return {LecturaTaller::Estado::danado, datos_de_ejemplo(), codificacion, std::move(bytes)};
    return {LecturaTaller::Estado::leido,
            leer_datos(ini),
            codificacion,
            std::move(bytes),
            leer_avisos(ini),
            leer_ajustes_impresion(ini),
            leer_ajustes_mostrador(ini)};
}

// This and the next two overloads pass on the settings found in the snapshot for whatever the
// caller does not give, so that those compare equal and are not rewritten.
void guardar_datos_taller(const fs::path& archivo, const DatosTaller& datos, const LecturaTaller& leida,
                          bool aun_cambiado)
{
    guardar_datos_taller(archivo, datos, leida.avisos, leida, aun_cambiado);
}

void guardar_datos_taller(const fs::path& archivo, const DatosTaller& datos,
                          const contacto::AjustesAviso& avisos, const LecturaTaller& leida, bool aun_cambiado)
{
    guardar_datos_taller(archivo, datos, avisos, leida.impresion, leida, aun_cambiado);
}

void guardar_datos_taller(const fs::path& archivo, const DatosTaller& datos,
                          const contacto::AjustesAviso& avisos, const AjustesImpresion& impresion,
                          const LecturaTaller& leida, bool aun_cambiado)
{
    guardar_datos_taller(archivo, datos, avisos, impresion, leida.mostrador, leida, aun_cambiado);
}

void guardar_datos_taller(const fs::path& archivo, const DatosTaller& datos,
                          const contacto::AjustesAviso& avisos, const AjustesImpresion& impresion,
                          const AjustesMostrador& mostrador, const LecturaTaller& leida, bool aun_cambiado)
{
    const std::string nombre = archivo.filename().string();
    // Writing goes to the end of the links, since a rename over the link itself would replace it
    // with a plain file. Messages keep the name the caller gave.
    const fs::path destino = seguir_enlaces(archivo);
    std::error_code error;
    const fs::file_status estado = fs::status(destino, error);
    if (estado.type() == fs::file_type::directory)
        throw FalloTaller(FalloTaller::Motivo::carpeta, Causa::archivo_no_escribible,
                          nombre + " es una carpeta, no un archivo",
                          "no se pudo escribir " + archivo.string() + ": es una carpeta");
    std::optional<std::string> ahora;
    if (fs::exists(estado)) {
        if (sin_permiso_de_escritura(destino, estado))
            throw FalloTaller(FalloTaller::Motivo::solo_lectura, Causa::archivo_no_escribible,
                              "el archivo " + nombre + " es de solo lectura",
                              "no se pudo escribir " + archivo.string() + ": es de solo lectura");
        ahora = leer_bytes(destino, error);
        if (!ahora)
            throw FalloTaller(FalloTaller::Motivo::ilegible, Causa::archivo_no_escribible,
                              "no se pudo leer " + nombre + " para conservar lo que tiene",
                              "no se pudo leer " + archivo.string() + ": " + error.message());
    }
    // Both sides are optional, so this also catches a file created or deleted since the reading;
    // an empty file differs from none.
    if (ahora != leida.bytes && !aun_cambiado)
        throw FalloTaller(FalloTaller::Motivo::cambiado, Causa::archivo_no_escribible,
                          "otro programa cambió " + nombre + " desde que se abrió",
                          "no se guardó " + archivo.string() + ": cambió desde que se leyó");

    std::string marca;
    std::string texto;
    if (ahora) {
        auto [decodificado, codificacion] = decodificar(*ahora);
        texto = std::move(decodificado);
        if (codificacion == LecturaTaller::Codificacion::utf8_con_bom)
            marca = marca_utf8;
    }
    // Built from the file as it is now, not from the snapshot: with aun_cambiado, another
    // program's edits to other keys survive.
    ArchivoIni ini(texto);
    // A missing or damaged file is written anew, every key in its place.
    const bool nuevo = !ahora || ini.danado();
    if (nuevo)
        ini = ArchivoIni();
    // Only what the user changed since the file was read: a key another program changed meanwhile
    // keeps that program's value.
    const bool leido = leida.estado == LecturaTaller::Estado::leido && !nuevo;
    // Without a usable snapshot the comparison is against empty details, so a blank line or an
    // empty list of conditions does not touch what the file holds.
    const DatosTaller antes = leido ? leida.datos : DatosTaller{};
    // A blank name was read as the sample one, so saving the sample untouched leaves the blank in
    // the file.
    if (nuevo || datos.nombre != antes.nombre)
        ini.poner("taller", "nombre", datos.nombre);
    // Trimmed for the comparison, so that spaces added around a line do not count as a change on
    // their own.
    for (std::size_t i = 0; i < datos.lineas.size(); ++i)
        if (nuevo || recortar(datos.lineas[i]) != antes.lineas[i])
            ini.poner("taller", clave_linea(i), datos.lineas[i]);
    const std::vector<std::string> escritas = condiciones_escritas(datos.condiciones);
    if (nuevo || escritas != antes.condiciones)
        poner_condiciones(ini, escritas);
    poner_avisos(ini, avisos, leido ? leida.avisos : avisos_predeterminados());
    poner_ajustes_impresion(ini, impresion, leido ? leida.impresion : AjustesImpresion{});
    poner_ajustes_mostrador(ini, mostrador, leido ? leida.mostrador : AjustesMostrador{});

    const std::string bytes = marca + ini.texto();
    // An unchanged file is not rewritten. With no file, ahora holds nothing and differs from
    // whatever bytes there are, so the file is created.
    if (ahora != bytes)
        escribir_entero(destino, nombre, bytes);
}

// The snapshot is taken just before saving, so the check for changes covers just the moment
// between the two readings.
void guardar_datos_taller(const fs::path& archivo, const DatosTaller& datos)
{
    const LecturaTaller leida = leer_datos_taller(seguir_enlaces(archivo));
    guardar_datos_taller(archivo, datos, leida);
}

void guardar_atiende(const fs::path& archivo, const std::string& atiende)
{
    const LecturaTaller leida = leer_datos_taller(seguir_enlaces(archivo));
    const std::string nombre = archivo.filename().string();
    // The general save writes a damaged file anew, and the snapshot of one carries the sample
    // details, which would replace the workshop's own.
    if (leida.estado == LecturaTaller::Estado::danado || leida.estado == LecturaTaller::Estado::ilegible)
        throw FalloTaller(FalloTaller::Motivo::ilegible, Causa::archivo_no_escribible,
                          "el archivo " + nombre + " está dañado o no se puede leer",
                          "no se guardó quién atiende en " + archivo.string() + ": no se pudo leer");
    // A copy of what was read with one field changed; everything else goes back as it came and
    // compares equal. With no file yet, the save creates one with the sample name and conditions.
    AjustesMostrador mostrador = leida.mostrador;
    mostrador.atiende = atiende;
    guardar_datos_taller(archivo, leida.datos, leida.avisos, leida.impresion, mostrador, leida);
}

TextoPrevisto prever_impresion(std::string_view texto, bool negrita)
{
    // The fallback font is read once: the preview asks at every keystroke.
    thread_local std::unique_ptr<EscritorPdf> escritores[2];
    std::unique_ptr<EscritorPdf>& escritor = escritores[negrita ? 1 : 0];
    if (!escritor) {
        escritor = std::make_unique<EscritorPdf>();
        escritor->establecer_fuente("Courier", negrita ? "B" : "", 10);
    }
    TextoPrevisto impreso{escritor->prever_texto(texto), {}};
    // Composed first, so that an "e" followed by a combining acute is tested as the single letter
    // "é".
    const std::u32string letras = QString::fromUtf8(texto.data(), static_cast<qsizetype>(texto.size()))
                                      .normalized(QString::NormalizationForm_C)
                                      .toStdU32String();
    for (const char32_t letra : letras) {
        const std::string propia = QString::fromUcs4(&letra, 1).toStdString();
        // A "?" in the text prints as itself and is not a loss. Searching the UTF-8 string for a
        // whole letter is exact, since the bytes of one letter cannot match part of another.
        if (letra != U'?' && impreso.perdidas.find(propia) == std::string::npos &&
            escritor->prever_texto(propia) == "?")
            impreso.perdidas += propia;
    }
    return impreso;
}

// The name is tested in bold and the rest in regular, because the two use different writers.
std::string letras_no_imprimibles(const DatosTaller& datos)
{
    std::string perdidas = prever_impresion(datos.nombre, true).perdidas;
    const auto sumar = [&](const std::string& texto) {
        // Goes letter by letter, not byte by byte, as one letter may take several bytes in UTF-8;
        // one already found in an earlier text is skipped.
        for (const char32_t letra :
             QString::fromStdString(prever_impresion(texto, false).perdidas).toStdU32String())
            if (const std::string propia = QString::fromUcs4(&letra, 1).toStdString();
                perdidas.find(propia) == std::string::npos)
                perdidas += propia;
    };
    for (const std::string& linea : datos.lineas)
        sumar(linea);
    for (const std::string& condicion : datos.condiciones)
        sumar(condicion);
    return perdidas;
}
