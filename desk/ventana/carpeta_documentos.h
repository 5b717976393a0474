#pragma once

#include <QString>

#include <filesystem>

// Started from the menu (`bruvela --documentos`), the program keeps its files where the user looks
// for documents: <documents>/Bruvela, where <documents> is the XDG documents folder when one is
// configured (~/Documentos for a Spanish desktop) or ~/Documents exists, and ~/Documentos otherwise.
// Started from a terminal it keeps the working directory, as always.
std::filesystem::path elegir_carpeta_documentos();

// Creates that folder on the first start and makes it the working directory, where the database,
// taller.ini and the printed orders go; returns 0 then. A configured documents folder that is missing
// is never replaced by another: the user is asked whether to create it. When the folder cannot be
// used, or the user would rather not create it, a box (there is no window yet) says why and the
// status the program ends with is returned.
int entrar_en_carpeta_documentos();

// The title of the box that says why the program could not start.
inline const QString titulo_arranque_fallido = QStringLiteral("No se pudo abrir Bruvela");
