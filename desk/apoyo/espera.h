#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <optional>
#include <stop_token>

// Work on the store that may have to wait (an order another counter holds, a slow or hung server) runs
// on a thread of its own while the window goes on: it is drawn, its timers run, and what the clerk types
// meanwhile is held back and handed over once the work ends. Past a second a box says what is waited
// for, over a busy cursor; where the work can stop, its "Cancelar" asks it to. The work is always waited
// for to its end (every wait on the store is bounded), so it may use the caller's locals; what it throws
// is thrown here. One at a time.
namespace espera {

void esperar(const QString& que, const std::function<void(std::stop_token parar)>& paso,
             bool cancelable = false);

// The same wait for an answer already on its way from work run aside (`segundo_plano`), which reaches
// this thread's loop: until `llegada` says it came. Returns false when the clerk stopped waiting first
// (with `cancelable`) or `plazo` passed: the work is left to end on its own. A `plazo` up to a second
// waits without a word.
bool esperar_llegada(const QString& que, const std::function<bool()>& llegada, bool cancelable = false,
                     std::optional<std::chrono::milliseconds> plazo = std::nullopt);

// Whether some work is being waited for: what would use the store meanwhile waits its turn.
bool en_curso();

} // namespace espera
