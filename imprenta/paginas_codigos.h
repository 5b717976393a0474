#pragma once

#include "document/ajustes_impresion.h"

#include <string>
#include <string_view>

// The character tables a receipt printer is told to use with ESC t (`PaginaCodigos`, kept with the desk's
// settings): the ones that hold every Spanish letter. Their names are `nombre_codigos`'.

// The number most printers (Epson's numbering) give the table: PC850 2, PC858 19, WPC1252 16.
int numero_usual(PaginaCodigos pagina);

// The letters of a text as a ticket counts its columns: composed (an "e" and a combining acute are one "é"),
// a tab or line break as a space, any other control character and every byte that is not UTF-8 as U+FFFD.
std::u32string separar_letras_ticket(std::string_view utf8);

// A text in the table's bytes, one byte per letter of separar_letras_ticket: ASCII as itself, every letter
// the table has as its byte, and anything else as "?", never a look-alike that would read as another letter.
// No byte below 0x20 ever comes out, so a text can never be taken for a printer's command.
std::string codificar_pagina(std::string_view utf8, PaginaCodigos pagina);
