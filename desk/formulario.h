#pragma once

#include <QString>
#include <QStringList>

#include <array>

// The intake form: eight fields in two columns above the list.
namespace formulario {

inline const QStringList estado_opciones = {QStringLiteral("POR REVISAR"), QStringLiteral("REVISADO"),
                                            QStringLiteral("REPARADO"), QStringLiteral("ENTREGADO"),
                                            QStringLiteral("SIN REPARACION")};

// fecha, nombre, producto, marca, falla, reparacion, estado, monto: the order the insert and
// update statements bind them in. Taken as they stand, not trimmed.
using Valores = std::array<QString, 8>;

void crear_campos();
void colocar_campos();

Valores valores();
void limpiar_campos();
void cargar_datos_seleccionados();

} // namespace formulario
