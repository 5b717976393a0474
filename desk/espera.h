#pragma once

#include <QString>

#include <functional>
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

// Whether some work is being waited for: what would use the store meanwhile waits its turn.
bool en_curso();

} // namespace espera
