#pragma once

#include "store/registro.h"

#include <QString>

#include <cstdint>
#include <optional>

// What the desk says about a typed or stored amount: how the total will really count it, and how it
// ought to have been written.

// The typed amount written the way SQLite reads numbers: full-width digits made plain, the last of
// "." and "," taken as the decimal point and the other as grouping. Empty when no such reading exists.
QString sugerir_monto(const QString& escrito);

// What the total adds for an amount stored as this value: the number a text starts with (0 when none),
// a number as it is, "infinito" past the largest one.
QString texto_sumado(const store::Valor& guardado);

// A whole number in Spanish words ("quince mil", "un millón quinientos mil"); beyond what is
// written that way in everyday use, its digits grouped by thousands with dots ("1.000.000.000.000").
QString escribir_en_palabras(std::int64_t numero);

// An amount a reader of "15.000" would take for thousands: one to three digits, a dot and exactly
// three more, not starting with 0. The whole number meant (15000); none for any other text.
std::optional<std::int64_t> miles_con_punto(const QString& escrito);

// A typed amount a reader could take two ways: as the local way of writing means it ("15.000" fifteen
// thousand, "8500,50" eight thousand five hundred and a half) and as it would be kept as typed (15, or
// the text "8500,50"). Each reading is the text to store.
struct LecturasMonto {
    QString local;
    QString tal_cual;
    bool tal_cual_es_texto; // kept as text, which the total does not add as it reads
};
// None for an amount that reads one way only (a plain number, an empty field, words).
std::optional<LecturasMonto> leer_monto_dudoso(const QString& escrito);

// Why the typed amount will not count as it reads, in the user's words, with what the total will
// really add; none when it counts as it reads.
std::optional<QString> avisar_monto(const QString& escrito);
