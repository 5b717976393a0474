#pragma once

#include <array>
#include <functional>
#include <map>
#include <string>
#include <string_view>

// The messages sent to the client: a text per status with fields in braces, filled for one order.
namespace contacto {

// What a message can say of an order, as the window shows it (the amount as shown: "$15000.00").
struct Campos {
    std::string cliente;
    std::string orden; // the order's number
    std::string producto;
    std::string marca;
    std::string monto;
    std::string taller;          // the workshop's name
    std::string telefono_taller; // the phone the workshop gives in its messages
};

struct CampoPlantilla {
    const char* nombre; // written in a text as "{cliente}"
    const char* descripcion;
    std::string Campos::*valor;
};
inline constexpr std::array<CampoPlantilla, 7> campos_plantilla = {{
    {"cliente", "el nombre del cliente", &Campos::cliente},
    {"orden", "el número de la orden", &Campos::orden},
    {"producto", "el producto", &Campos::producto},
    {"marca", "la marca", &Campos::marca},
    {"monto", "el monto", &Campos::monto},
    {"taller", "el nombre del taller", &Campos::taller},
    {"telefono_taller", "el teléfono del taller", &Campos::telefono_taller},
}};

// The statuses a message is kept for, as the form offers them (desk/orden/formulario.h), each with the
// text a workshop gets until it writes its own.
struct PlantillaEstado {
    const char* estado;
    const char* texto;
};
extern const std::array<PlantillaEstado, 5> plantillas_predeterminadas;

// The workshop's own texts by status; a status missing here, or empty, takes its default.
using Plantillas = std::map<std::string, std::string, std::less<>>;

// The default text of a status; for a status the form does not offer, one that names none.
std::string plantilla_predeterminada(std::string_view estado);
// The workshop's text for the status, else the default.
std::string plantilla_para(const Plantillas& propias, std::string_view estado);

// The text with every known field in braces replaced by its value, once: a value holding braces is
// never read again, and an unknown "{campo}" stays as written. An empty value takes a space next to it
// along, so that "tu {producto} {marca} (orden" without a brand reads "tu Celular (orden".
std::string llenar_plantilla(std::string_view plantilla, const Campos& campos);

} // namespace contacto
