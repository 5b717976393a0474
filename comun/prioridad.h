#pragma once

// Lowers the calling thread's share of the processor, for work nobody waits on yet: while the
// window is still being built, the window comes first.
void ceder_procesador();
