#pragma once

#include <string>
#include <vector>

// Hands a file to the system's default viewer and returns at once, without waiting for it. Returns
// whether the launcher could be started; whether the viewer then shows the file is the launcher's
// business. The viewer gets none of the program's standard streams, so that whoever reads the
// program's output is not kept waiting until the viewer closes; nor the server's password the
// environment may hold (PGPASSWORD). A folder opens the same way, in the file manager.
bool abrir_con_visor(const std::string& archivo);

// Publishes a composed document: writes it whole under `archivo` in the current folder, says
// "PDF generado: <archivo>" on standard output and hands it to the viewer; returns whether the viewer
// could be started. Throws when the file cannot be written; then no file was replaced, nothing was said
// and no viewer was started. Standard output that cannot be written does not stop it.
bool publicar_pdf(const std::string& archivo, const std::vector<unsigned char>& pdf);
