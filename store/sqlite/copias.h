#pragma once

#include "store/copias.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stop_token>
#include <vector>

// Consistent copies of an SQLite file through SQLite's online backup, taken while the program and
// others go on writing: the copy is read in chunks with short pauses between them, so a save waits at
// most for one chunk. Every failure is a `FalloCopia` and leaves the database as it was.
namespace store::sqlite {

// How far a copy has gone, from 0 to 1.
using AlAvanzar = copias::AlAvanzar;

// Copies `archivo_datos` to `destino` whole or not at all: written beside it under a temporary name
// and renamed into place only once `PRAGMA integrity_check` finds it sound.
void copiar_base(const std::filesystem::path& archivo_datos, const std::filesystem::path& destino,
                 const AlAvanzar& al_avanzar = {}, std::stop_token parar = {});

// The day's copy of the database and of its companions (the workshop's file, when there is one), then
// the rotation. Returns the copy made.
// Given `hora`, a copy made by hand: when the day's copy is there already, it is kept and this one
// is named with the time too, so that nothing of the day's is overwritten.
std::filesystem::path hacer_copia(const std::filesystem::path& archivo_datos,
                                  const std::vector<std::filesystem::path>& acompanantes, copias::Fecha hoy,
                                  const AlAvanzar& al_avanzar = {}, std::stop_token parar = {},
                                  std::optional<copias::Hora> hora = {});
// The same unless the day's copy is already there: none then.
std::optional<std::filesystem::path>
hacer_copia_diaria(const std::filesystem::path& archivo_datos,
                   const std::vector<std::filesystem::path>& acompanantes, copias::Fecha hoy,
                   std::stop_token parar = {});

// The orders a copy holds; none when it cannot be read as the program's database.
std::optional<std::int64_t> contar_ordenes(const std::filesystem::path& copia);

// Puts a copy's orders in place of the database's: the copy is checked first, the database is then
// kept aside as `antes` (a copy like any other) and the copy written into it through the backup, in
// one transaction, so other connections see the old orders or the new ones. Nothing changes on failure.
void restaurar_copia(const std::filesystem::path& archivo_datos, const std::filesystem::path& copia,
                     const std::filesystem::path& antes);

} // namespace store::sqlite
