#include "transaccion.h"

#include "conexion.h"

#include "store/almacen.h"

namespace store::postgres {

Transaccion::Transaccion(Conexion& conexion, const char* inicio) : conexion_(conexion)
{
    conexion_.ejecutar(inicio);
}

Transaccion::~Transaccion()
{
    // A connection a stop may still reach is not used again: whoever lent it closes it instead.
    if (!confirmada_ && !conexion_.dejar_de_interrumpir())
        conexion_.deshacer_transaccion();
}

void Transaccion::confirmar()
{
    if (conexion_.dejar_de_interrumpir())
        throw LecturaInterrumpida();
    conexion_.ejecutar("COMMIT");
    confirmada_ = true;
}

} // namespace store::postgres
