#pragma once

#include <string>
#include <string_view>

// Texts folded for searching and sorting: lower case, without accents or other marks, any letter of
// any alphabet ("Ñandú" and "NANDU" both fold to "nandu", "Ωμέγα" to "ωμεγα"), compatibility forms
// spelt out ("½" becomes "1⁄2", a no-break space a space), letters with no decomposition in plain
// Latin ("Łukasz" folds to "lukasz", "Straße" to "strasse", "Œuvre" to "oeuvre"), and typographic
// apostrophes and dashes as the keyboard's ("O’Brien" to "o'brien", "Jean‐Luc" to "jean-luc"). Folding goes
// one character at a time, so a folded word is found inside a folded text exactly when the user would expect
// it.
//
// UTF-8 in, UTF-8 out; bytes that are not UTF-8 pass unchanged, and a NUL becomes a space so that
// folded texts can be kept one after another, each ended by a NUL. Any thread may fold: the table
// of folded letters is built once, under the language's guard for statics, and Qt's Unicode calls are
// reentrant.
void plegar(std::string_view texto, std::string& destino);

inline std::string plegar(std::string_view texto)
{
    std::string destino;
    plegar(texto, destino);
    return destino;
}
