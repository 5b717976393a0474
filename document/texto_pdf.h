#pragma once

#include <string>
#include <string_view>

// The program's strings are UTF-8; the standard PDF fonts show WinAnsi (CP1252) bytes. Every
// character CP1252 has comes through as itself; one it lacks becomes its plain letter where there is
// an obvious one ("ł" -> "l", "ő" -> "o", "‐" -> "-"), invisible marks vanish, anything else and
// every byte that is not valid UTF-8 becomes "?". Never throws on any input.
std::string convertir_a_cp1252(std::string_view utf8);
