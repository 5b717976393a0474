#pragma once

#include "piso.h"

#include <cstdint>
#include <string>
#include <vector>

// The floor a reload from a server is measured against: the store's own listing and total, in one
// REPEATABLE READ transaction on one fresh connection, binary results read in single-row mode, every
// column copied into plain C++ values that stay alive as the list's do. Nothing but libpq.
namespace piso_postgres {

struct Fila {
    piso::Fila valores;
    std::int64_t version = 0;
};

// Lists every order into `filas` (emptied first) and returns their total.
double listar(const std::string& ajuste, std::vector<Fila>& filas);

// Connects as the floor does, and closes at once.
void conectar(const std::string& ajuste);

} // namespace piso_postgres
