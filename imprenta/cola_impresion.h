#pragma once

#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <vector>

// The system's printers, reached through CUPS (the server CUPS_SERVER or the system's settings name), and
// the device files of receipt printers set up without it. Every call blocks until the print system
// answers or gives up, so the window calls them from a thread of their own. Failures are thrown as
// FalloImpresion (imprenta/fallo_impresion.h), whose explicacion() says what went wrong in Spanish.

struct Impresora {
    std::string cola;        // the queue's name, what enviar_a_impresora takes
    std::string descripcion; // what the system calls it for people ("Epson TM-T20 de la caja"); else the name
    bool predeterminada = false;
};

// The system's print queues, the default one first; empty when there are none.
std::vector<Impresora> listar_impresoras();

enum class Contenido {
    pdf,
    crudo, // bytes the printer reads as they are (ESC/POS), sent as "application/vnd.cups-raw"
};

struct Trabajo {
    int numero = 0; // the job's number in the queue ("Caja-42" is job 42)
    std::string cola;
};

// Sends one document to a queue, `copias` times (at least one), titled `titulo` ("Orden 42"). Raw bytes
// go as one job holding them `copias` times over, which every receipt printer prints whatever its queue
// does with copies; a PDF goes once with the "copies" attribute, for the queue's driver to print. A queue
// that is missing, refuses jobs or is stopped gets nothing.
Trabajo enviar_a_impresora(const std::string& cola, std::span<const unsigned char> datos, Contenido contenido,
                           int copias, const std::string& titulo);

// What keeps a queue from printing now, in the user's words, to follow "la impresora «X»" ("está en pausa",
// "no tiene papel y tiene la tapa abierta"); none when it is ready or printing.
std::optional<std::string> problema_impresora(const std::string& cola);

// For a receipt printer set up without CUPS: writes the bytes to its device file (/dev/usb/lp0, a serial
// port...) and closes it. The file must exist: a printer that is not plugged in is said so rather than
// turned into an ordinary file in its place. A device that takes nothing for several seconds is given up.
void escribir_en_dispositivo(const std::filesystem::path& dispositivo, std::span<const unsigned char> datos);
