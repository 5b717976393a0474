#pragma once

#include "archivo_ini.h"

#include "contacto/aviso.h"

// What the workshop sets for its notices to the client, kept in taller.ini beside the details that
// print. Each desk keeps its own: a server keeps only the printed details (store::TallerServidor).
//
//   [avisos]
//   pais=AR
//   telefono=11 4444-5555
//   garantia=90
//   [mensajes]
//   REPARADO=Hola {cliente}, ya se puede retirar tu {producto} (orden #{orden}).
//   SIN REPARACION="Hola {cliente}:\nlamentablemente..."
//
// A key that is missing reads as its default: the country of the system's locale, no phone, no warranty,
// each status's default message (contacto/plantillas.h; `avisos_predeterminados` in taller.h). A country that
// is not two letters, or a warranty that is not a whole number of days from 0 to 9999, reads as the default
// too.

contacto::AjustesAviso leer_avisos(const ArchivoIni& ini);

// Writes only what differs between `antes` (the file as read, or the defaults for a file written anew)
// and `nuevos`, each key on its own line. A message set to its status's default text, or emptied, loses
// its key, so that it follows the default.
void poner_avisos(ArchivoIni& ini, const contacto::AjustesAviso& nuevos, const contacto::AjustesAviso& antes);
