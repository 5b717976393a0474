#pragma once

#include "store/detalles.h"

#include <optional>
#include <string>
#include <vector>

// One of the order's details as its sheet prints it: a label and its value.
struct DetalleImpreso {
    std::string etiqueta;
    std::string valor;

    bool operator==(const DetalleImpreso&) const = default;
};

// The details that print, in the sheet's order: the phones, the e-mail, the IMEI or serial, the
// accessories, the visible condition, the promised date and the warranty (its days, the order's own or
// else the workshop's `dias_garantia_taller`, and their end once the order was delivered; for a
// re-entry, the earlier order whose warranty it comes under, and no days of its own). Blank values are
// left out. The unlock code is never among them, nor a word of it: details that hold only a code give
// none.
std::vector<DetalleImpreso> detalles_impresos(const store::DetallesGuardados& guardados,
                                              std::optional<int> dias_garantia_taller);
