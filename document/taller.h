#pragma once

#include <array>
#include <filesystem>
#include <string>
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
// conditions prints none. A blank or missing name prints the sample one.
std::filesystem::path ruta_datos_taller(const std::filesystem::path& archivo_datos);

struct LecturaTaller {
    enum class Estado {
        sin_archivo, // the sample details
        leido,
        danado,   // not an INI file QSettings can read whole: the sample details
        ilegible, // not a readable file: the sample details
    };
    Estado estado;
    DatosTaller datos;
};

LecturaTaller leer_datos_taller(const std::filesystem::path& archivo);

// Replaces the file with exactly these details, whole or not at all. Throws a Fallo
// (Causa::archivo_no_escribible) when it cannot be written; the old file is then as it was.
void guardar_datos_taller(const std::filesystem::path& archivo, const DatosTaller& datos);
