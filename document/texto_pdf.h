#pragma once

#include <cstddef>
#include <functional>
#include <limits>
#include <string>
#include <string_view>
#include <vector>

// One character as it prints: the CP1252 bytes the standard fonts show, or, where CP1252 lacks it and
// the fallback font has it, its UTF-8 bytes for that font.
struct Letra {
    std::string bytes;
    bool respaldo = false;
};

struct TextoSeparado {
    std::vector<Letra> letras;
    // More letters followed than were asked for.
    bool recortado = false;
};

// The program's strings are UTF-8; the standard PDF fonts show WinAnsi (CP1252) bytes. Every
// character CP1252 has comes through as itself, and a dash or quote it lacks as its plain form
// ("‐" -> "-"). A letter it lacks goes to the fallback font when `en_respaldo` says that font has it,
// unless it is written right to left (Arabic, Hebrew); otherwise it becomes its plain letter where
// there is an obvious one ("ł" -> "l", "ő" -> "o", "Ａ" -> "A"). Invisible marks vanish; anything
// else and every byte that is not valid UTF-8 becomes "?". At most `maximo` letters come back.
// Never throws on any input.
TextoSeparado separar_letras(std::string_view utf8, const std::function<bool(char32_t)>& en_respaldo,
                             std::size_t maximo = std::numeric_limits<std::size_t>::max());

// The same without a fallback font, as one string of CP1252 bytes.
std::string convertir_a_cp1252(std::string_view utf8);

// CP1252 bytes as UTF-8; the five bytes CP1252 leaves undefined read as Latin-1's.
std::string leer_cp1252(std::string_view bytes);

// A document property (title, author) as libharu's UTF-8 encoder takes it whole: what it would drop,
// a byte that is not valid UTF-8 or a character past the Basic Multilingual Plane, becomes "?".
std::string preparar_propiedad(std::string_view utf8);

// One character as UTF-8 bytes.
std::string codificar_utf8(char32_t codigo);
