#pragma once

#include "desk/lista/panel_lista.h"

#include "store/almacen.h"

#include <QString>

#include <functional>

class QFrame;
class QLabel;
class QLineEdit;
class QTimer;
class QWidget;
class TablaRegistros;

// The field that narrows the list as one types, over the right end of the strip just above the list,
// and the count of orders shown, over its left end; both follow the list as the window moves or grows.
// Enter chooses the one order left, or the shown one whose number was typed or scanned; Esc empties
// the field.
//
// What the user does here runs through the window's guard, given as `guardia`; once the field has
// narrowed the list, `al_filtrar` shows what goes with it.
class CampoBusqueda {
public:
    CampoBusqueda(QFrame* principal, TablaRegistros& tabla, PanelLista::Guardia guardia,
                  std::function<void()> al_filtrar);
    CampoBusqueda(const CampoBusqueda&) = delete;
    CampoBusqueda& operator=(const CampoBusqueda&) = delete;

    void enfocar();
    // Narrows the list to what the field holds, now; typing does it as soon as the window is free.
    void aplicar();
    // Narrows it now if what was typed still waits to: what is chosen or written out is what it shows.
    void aplicar_pendiente();
    // Narrows a listing read afresh as the last one was, unless a narrowing still waits to do it.
    void filtrar_de_nuevo();
    // Enter in the field: chooses the one order left, or the shown one whose number was typed.
    void elegir_encontrada();
    // Empties the field without narrowing anything: a listing afresh shows every order it reads.
    void vaciar();

    // How many orders the list shows of how many it read, and the search button's filter `filtro`
    // while it narrows them, or `narrado` when something else narrows them.
    void mostrar_cantidad(const store::Filtro& filtro, const QString& narrado = {});
    // Keeps `vecino` in the strip too, just left of the field.
    void poner_al_lado(QWidget* vecino);
    // Says something else in place of the count.
    void decir(const QString& texto);

    QLineEdit* entrada() const { return entrada_; }

private:
    void colocar();

    QFrame* principal_;
    TablaRegistros& tabla_;
    PanelLista::Guardia guardia_;
    std::function<void()> al_filtrar_;
    QLineEdit* entrada_ = nullptr;
    QLabel* cantidad_ = nullptr;
    QWidget* vecino_ = nullptr;
    QTimer* pendiente_ = nullptr;
};
