#pragma once

#include "desk/ventana/linea_mensaje.h"

#include <QString>

#include <exception>
#include <functional>
#include <string>

// The guard every user action runs inside: a failure ends it there, leaves its line on standard error
// and says on the message line what did not happen and why, in the clerk's words.
class GuardiaAcciones {
public:
    // `base_datos` names the store in what is said ("el archivo midata.db", "el servidor …").
    GuardiaAcciones(LineaMensaje& linea, QString base_datos);

    // What each action does before its own work: `es_eleccion` is true for a choice of row.
    void antes_de_cada_accion(std::function<void(bool es_eleccion)> preparar);

    // Runs one user action: the message line is cleared first. A step past the action's point of no
    // return fails with its own text (`seguir_tras`).
    void ejecutar(const char* nombre, const QString& que_no_se_hizo, const std::function<void()>& accion,
                  bool es_eleccion = false);
    // The same guard without the start of an action: the message line is left as it is unless it fails.
    void proteger_accion(const char* nombre, const QString& que_no_se_hizo,
                         const std::function<void()>& accion);

private:
    LineaMensaje& linea_;
    QString base_datos_;
    std::function<void(bool)> preparar_;
};

// Why a connection to the server failed, in its own words (libpq's or the server's), shortened.
QString detalle_conexion(const std::exception_ptr& fallo);
