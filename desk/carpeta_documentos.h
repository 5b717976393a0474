#pragma once

#include <filesystem>

// Started from the menu (`bruvela --documentos`), the program keeps its files where the user looks
// for documents: <documents>/Bruvela, where <documents> is the XDG documents folder when it exists
// (~/Documentos for a Spanish desktop) and ~/Documentos otherwise. Started from a terminal it keeps
// the working directory, as always.
std::filesystem::path elegir_carpeta_documentos();

// Creates that folder on the first start and makes it the working directory, where the database,
// taller.ini and the printed orders go. Throws when it cannot be created or entered.
void entrar_en_carpeta_documentos();
