#pragma once

#include "ajustes_impresion.h"
#include "mostrador.h"

#include "comun/fallo.h"
#include "contacto/aviso.h"
#include "store/ajuste.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The workshop's own details: its name at the head of every page, up to three short lines under it
// (address, phone, tax number) and the conditions printed under every order.
struct DatosTaller {
    std::string nombre;
    // Printed in this order; blank ones are left out.
    std::array<std::string, 3> lineas;
    std::vector<std::string> condiciones;

    bool operator==(const DatosTaller&) const = default;
};

// What prints while the workshop has not given its own: the sample name and conditions, no lines.
DatosTaller datos_de_ejemplo();

// The file sits beside the database, so that a copy of the folder keeps both. It is an INI file easy
// to edit by hand:
//
//   [taller]
//   nombre=Taller Ejemplo
//   linea1=Av. Siempre Viva 742
//   linea2=Tel. 555-1234
//   linea3=
//   [condiciones]
//   1=La garantía cubre solo la reparación aplicada.
//   2=Equipos no retirados en 90 días se consideran abandonados.
//
// The conditions print in the order of their numbers, blank ones left out; a file without
// conditions prints none. A blank or missing name prints the sample one. The same file keeps the
// settings of the notices to the client ([avisos], [mensajes]: see avisos_taller.h).
std::filesystem::path ruta_datos_taller(const store::Ajuste& ajuste);

// The notices' settings of a file without them: the country of the system's locale (QLocale::system()),
// no phone, no warranty, the default messages.
contacto::AjustesAviso avisos_predeterminados();

struct LecturaTaller {
    enum class Estado {
        sin_archivo, // the sample details
        leido,
        danado,   // a section header without "]" or a line that is no key: the sample details
        ilegible, // not a readable file: the sample details
    };
    enum class Codificacion {
        utf8,
        utf8_con_bom, // as Notepad saves it
        // Not valid UTF-8: read as Windows-1252, Latin-1 where it has no letter. Saving writes UTF-8.
        latin1,
    };
    Estado estado;
    DatosTaller datos;
    Codificacion codificacion = Codificacion::utf8;
    // The file's bytes as read, so that a later save can tell whether another program changed it;
    // none when there was no file.
    std::optional<std::string> bytes = std::nullopt;
    // The defaults unless the file was read.
    contacto::AjustesAviso avisos = avisos_predeterminados();
    AjustesImpresion impresion = {};
    AjustesMostrador mostrador = {};
};

// Accepts what QSettings wrote (see archivo_ini.h), with or without a byte order mark.
LecturaTaller leer_datos_taller(const std::filesystem::path& archivo);

// Why the details were not saved. `explicacion` says it in the user's words, without the final stop
// ("taller.ini es una carpeta, no un archivo"); what() is the line for standard error.
class FalloTaller : public Fallo {
public:
    enum class Motivo {
        carpeta,      // the file's place holds a folder
        solo_lectura, // the file has no write permission
        cambiado,     // another program changed the file since it was read
        ilegible,     // the file is there but cannot be read, so what it holds could not be kept
        escritura,    // the new file could not be written or put in place
    };
    FalloTaller(Motivo motivo, Causa causa, std::string explicacion, const std::string& tecnico)
        : Fallo(causa, tecnico), motivo_(motivo), explicacion_(std::move(explicacion))
    {}
    Motivo motivo() const { return motivo_; }
    const std::string& explicacion() const { return explicacion_; }

private:
    Motivo motivo_;
    std::string explicacion_;
};

// Saves the details the user edited, starting from `leida`, the file as read before the edit: only
// the keys whose value changed since are written (the name, a line, the conditions), each on its own
// line, and every other line, comment, key and section stays byte for byte. A file that was missing
// or damaged is written anew with all the keys. A symbolic link is written through: its target
// changes and the link stays. Whole or not at all: a temporary file beside the target, renamed over
// it. Throws a FalloTaller, the file then as it was: when it is a folder, is read-only, cannot be
// read, cannot be written, or (unless `aun_cambiado`) is no longer what `leida` found.
void guardar_datos_taller(const std::filesystem::path& archivo, const DatosTaller& datos,
                          const LecturaTaller& leida, bool aun_cambiado = false);
// The same, and the notices' settings: only those that changed since `leida` are written.
void guardar_datos_taller(const std::filesystem::path& archivo, const DatosTaller& datos,
                          const contacto::AjustesAviso& avisos, const LecturaTaller& leida,
                          bool aun_cambiado = false);
// The same, and the desk's printers ([impresion], ajustes_impresion.h).
void guardar_datos_taller(const std::filesystem::path& archivo, const DatosTaller& datos,
                          const contacto::AjustesAviso& avisos, const AjustesImpresion& impresion,
                          const LecturaTaller& leida, bool aun_cambiado = false);
// The same, and who may be at the counter ([mostrador], mostrador.h).
void guardar_datos_taller(const std::filesystem::path& archivo, const DatosTaller& datos,
                          const contacto::AjustesAviso& avisos, const AjustesImpresion& impresion,
                          const AjustesMostrador& mostrador, const LecturaTaller& leida,
                          bool aun_cambiado = false);
// The same from the file as it is now.
void guardar_datos_taller(const std::filesystem::path& archivo, const DatosTaller& datos);
// Who attends this desk now, written into the file as it is now, every other line as it was. Throws a
// FalloTaller as above, and when the file is damaged or unreadable (its details would be lost).
void guardar_atiende(const std::filesystem::path& archivo, const std::string& atiende);

// How the page prints a text of the details: each letter as it comes out (a letter neither Courier
// nor its fallback font has becomes its plain form or "?"), and the letters that come out as "?",
// each once.
struct TextoPrevisto {
    std::string texto;
    std::string perdidas;
};
TextoPrevisto prever_impresion(std::string_view texto, bool negrita);
// The letters of the name, the lines and the conditions that print as "?", each once.
std::string letras_no_imprimibles(const DatosTaller& datos);
