#pragma once

// Before the first desk: the locale, Qt's own texts in Spanish, the appearance and the folder of the
// shipped pictures. Once per process.
void preparar_aplicacion();
