#include "desk/apoyo/segundo_plano.h"

#include <QCoreApplication>

namespace segundo_plano::detalle {

namespace {

std::mutex cerrojo_aplicacion;
// The application watched, until its destructor begins: from then on nothing is posted to it.
QCoreApplication* aplicacion_viva = nullptr;

void olvidar_aplicacion()
{
    const std::lock_guard bloqueo(cerrojo_aplicacion);
    aplicacion_viva = nullptr;
}

} // namespace

Aplicacion::Aplicacion() : cerrojo_(cerrojo_aplicacion), objeto_(aplicacion_viva) {}

void vigilar_aplicacion()
{
    const std::lock_guard bloqueo(cerrojo_aplicacion);
    if (aplicacion_viva)
        return;
    aplicacion_viva = QCoreApplication::instance();
    // Called by the application's destructor before it lets anything of itself go.
    if (aplicacion_viva)
        qAddPostRoutine(olvidar_aplicacion);
}

} // namespace segundo_plano::detalle
