#pragma once

#include <QString>
#include <QStringList>

// The status choices the form offers, the first one the default.
inline const QStringList estado_opciones = {QStringLiteral("POR REVISAR"), QStringLiteral("REVISADO"),
                                            QStringLiteral("REPARADO"), QStringLiteral("ENTREGADO"),
                                            QStringLiteral("SIN REPARACION")};
