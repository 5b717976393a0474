#pragma once

#include <string>
#include <vector>

// What CUPS says of a queue's state (printer-state, printer-is-accepting-jobs, printer-state-reasons).
struct EstadoCola {
    bool detenida = false; // stopped: paused by someone, or stopped by its backend after a failure
    bool acepta_trabajos = true;
    std::vector<std::string> razones; // "media-empty-error", "paused", "offline-report"...
};

// What keeps the queue from printing now, in the user's words, to follow "la impresora «X»": "está en
// pausa", "no tiene papel y tiene la tapa abierta"; empty when nothing does. Warnings and reports (low
// paper, low toner) keep nothing from printing and are left out.
std::string explicar_problemas(const EstadoCola& estado);

// The reasons as CUPS gives them, for standard error.
std::string unir_razones(const EstadoCola& estado);
