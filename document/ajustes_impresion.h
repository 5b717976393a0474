#pragma once

#include "archivo_ini.h"

#include <optional>
#include <string>

// Where "Imprimir" sends an order: the PDF file and the viewer as always, one of the system's printers,
// or the counter's receipt printer.
enum class DestinoImpresion { pdf, impresora, ticket };
// The receipt printer's character tables that hold the Spanish letters, named as printers' manuals name
// them (`nombre_codigos`).
enum class PaginaCodigos { pc850, pc858, wpc1252 };
// A roll of single labels, or A4 sheets of sticky labels two or three to a row.
enum class FormatoEtiqueta { rollo_62x29, rollo_50x25, a4_dos_por_fila, a4_tres_por_fila };

// What a desk prints on, kept in its taller.ini: each counter has its own printers.
//
//   [impresion]
//   destino=impresora
//   impresora=Oficina
//   copias=2
//   dos_copias=true
//   ticketera=/dev/usb/lp0
//   columnas=32
//   codigos=PC850
//   numero_codigos=2
//   imagen=false
//   etiquetadora=Brother_QL
//   etiqueta=50x25
//
// A missing key, or one that reads as no choice offered, is its default: the PDF file, the system's
// default printer, one copy, one copy to the page, 48 columns, PC858 under its usual number, text (not
// an image), labels as a PDF file, 62 × 29 mm. A receipt printer or a label printer given as a path
// ("/dev/usb/lp0") is written to straight; a name is a print queue.
struct AjustesImpresion {
    DestinoImpresion destino = DestinoImpresion::pdf;
    std::string impresora; // empty: the system's default
    int copias = 1;        // 1 to 9
    bool dos_copias = false;
    std::string ticketera;
    int columnas = 48; // 32, 42, 48 or 56
    PaginaCodigos codigos = PaginaCodigos::pc858;
    std::optional<int> numero_codigos; // the printer's own number for the table; none: the usual one
    bool como_imagen = false;
    std::string etiquetadora; // empty: a PDF file opened in the viewer
    FormatoEtiqueta etiqueta = FormatoEtiqueta::rollo_62x29;

    bool operator==(const AjustesImpresion&) const = default;
};

AjustesImpresion leer_ajustes_impresion(const ArchivoIni& ini);
// Writes only what differs between `antes` (the file as read, or the defaults) and `nuevos`.
void poner_ajustes_impresion(ArchivoIni& ini, const AjustesImpresion& nuevos, const AjustesImpresion& antes);

// The names the file and the settings' page use.
const char* nombre_codigos(PaginaCodigos codigos);
const char* nombre_etiqueta(FormatoEtiqueta formato);
// Whether a receipt or label printer is a device written to straight, not a print queue.
bool es_dispositivo(const std::string& destino);
