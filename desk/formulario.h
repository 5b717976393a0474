#pragma once

#include <QString>
#include <QStringList>

// The status choices the form offers, the first one the default.
inline const QStringList estado_opciones = {QStringLiteral("POR REVISAR"), QStringLiteral("REVISADO"),
                                            QStringLiteral("REPARADO"), QStringLiteral("ENTREGADO"),
                                            QStringLiteral("SIN REPARACION")};

// The typed amount written the way SQLite reads numbers: full-width digits made plain, the last of
// "." and "," taken as the decimal point and the other as grouping. Empty when no such reading exists.
QString sugerir_monto(const QString& escrito);
