#pragma once

#include "archivo_ini.h"

#include <string>
#include <vector>

// Who may be at this desk's counter and who is now, kept in its taller.ini: a record of who took each
// payment, not an access control.
//
//   [mostrador]
//   personas=Laura, Pedro
//   atiende=Laura
//
// A name is any text without a comma; blank ones and repeats are left out. Nobody attends until one is
// chosen; a chosen name need not be on the list (it may have been taken off since).
struct AjustesMostrador {
    std::vector<std::string> personas;
    std::string atiende;

    bool operator==(const AjustesMostrador&) const = default;
};

AjustesMostrador leer_ajustes_mostrador(const ArchivoIni& ini);
// Writes only what differs between `antes` (the file as read, or the defaults) and `nuevos`.
void poner_ajustes_mostrador(ArchivoIni& ini, const AjustesMostrador& nuevos, const AjustesMostrador& antes);
// The names as the list keeps them: trimmed, without commas' halves left blank, each once.
std::vector<std::string> limpiar_personas(const std::vector<std::string>& escritas);
