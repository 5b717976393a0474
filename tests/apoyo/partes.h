#pragma once

#include "desk/lista/modelo_registros.h"
#include "desk/ventana/escritorio.h"

#include <QString>
#include <QTableView>
#include <QWidget>

// The desk's widgets as a user's script finds them: by name, in the window.
template <typename T> T* widget_de(const Escritorio& escritorio, const char* nombre)
{
    return escritorio.ventana()->findChild<T*>(QString::fromLatin1(nombre));
}

inline ModeloRegistros* modelo_de(const Escritorio& escritorio)
{
    return static_cast<ModeloRegistros*>(widget_de<QTableView>(escritorio, "tree")->model());
}
