#pragma once

class QFrame;
class QWidget;

// The window's frames, each with its own grid: the form's two columns and the button panel on top, the
// pictures, the list and the searches below, and the message line across the bottom of the main one.
struct MarcosVentana {
    QFrame* principal;
    QFrame* botones;
    QFrame* campos_izquierda;
    QFrame* campos_derecha;
    QFrame* imagenes;
    QFrame* lista;
    QFrame* busquedas;
};

MarcosVentana crear_marcos(QWidget* ventana);
