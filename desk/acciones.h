#pragma once

// The button panel beside the form and the commands of its buttons.
namespace acciones {

void crear_botones();

void guardar_o_actualizar_registro();
void eliminar_registro();
void imprimir_registro();

} // namespace acciones
