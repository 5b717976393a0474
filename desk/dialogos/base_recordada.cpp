/*
 * Decides which store a folder opens and remembers that choice in QSettings under a key made from
 * the folder's path. Stores travel as setting strings, which store::Ajuste turns into server
 * fields, back again, or into words for the title.
 */
#include "desk/dialogos/base_recordada.h"

#include "store/ajuste.h"
#include "store/almacen.h"
#include "store/servidor.h"

#include <QSettings>
#include <QUrl>

namespace {

// Each folder its own key: the path percent-encoded, since QSettings reads "/" as a group.
QString clave_de(const QString& carpeta)
{
    // "/taller" becomes "bases/%2Ftaller". The path is used as given, so reading and writing must
    // spell the folder the same way.
    return QStringLiteral("bases/") + QString::fromLatin1(QUrl::toPercentEncoding(carpeta));
}

QSettings ajustes()
{
    // QSettings cannot be copied; returned like this, it is built directly in the caller's place.
    return QSettings(QStringLiteral("Bruvela"), QStringLiteral("Bruvela"));
}

} // namespace

std::string armar_conexion(const ServidorTaller& servidor)
{
    return store::Ajuste::de_servidor({servidor.host.toStdString(), servidor.puerto,
                                       servidor.base.toStdString(), servidor.usuario.toStdString()})
        .texto();
}

std::optional<ServidorTaller> leer_conexion(const std::string& ajuste)
{
    const auto servidor = store::Ajuste(ajuste).servidor();
    if (!servidor)
        return std::nullopt;
    return ServidorTaller{QString::fromStdString(servidor->host), servidor->puerto,
                          QString::fromStdString(servidor->base), QString::fromStdString(servidor->usuario)};
}

std::optional<std::string> leer_base_recordada(const QString& carpeta)
{
    const QString ajuste = ajustes().value(clave_de(carpeta)).toString();
    // An empty value counts as nothing remembered.
    if (ajuste.isEmpty())
        return std::nullopt;
    return ajuste.toStdString();
}

void recordar_base(const QString& carpeta, const std::optional<std::string>& ajuste)
{
    QSettings guardados = ajustes();
    if (ajuste)
        guardados.setValue(clave_de(carpeta), QString::fromStdString(*ajuste));
    else
        guardados.remove(clave_de(carpeta));
    // Writes the change out now instead of leaving it to the event loop.
    guardados.sync();
}

std::string elegir_base(const std::optional<std::string>& de_linea, const QString& carpeta)
{
    // The command line's choice is used without being remembered.
    if (de_linea)
        return *de_linea;
    return leer_base_recordada(carpeta).value_or(store::base_predeterminada);
}

QString describir_base(const std::string& ajuste)
{
    return QString::fromStdString(store::Ajuste(ajuste).describir());
}

QString titulo_ventana(const std::string& ajuste)
{
    const QString programa = QStringLiteral("Aplicación BRUVELA");
    if (ajuste == store::base_predeterminada)
        return programa;
    return programa + QStringLiteral(" — ") + describir_base(ajuste);
}
