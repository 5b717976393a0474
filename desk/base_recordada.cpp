/*
 * Remembers which database each folder works with and turns that setting into what the window
 * needs. A setting is one string: a local file's path, a list of libpq keys or a postgres address.
 * elegir_base picks the one to open, recordar_base and leer_base_recordada keep it in QSettings
 * under a key made from the folder, and armar_conexion and leer_conexion go between the string and
 * a ServidorTaller. leer_claves undoes the quoting that citar does.
 */
#include "base_recordada.h"

#include "store/almacen.h"
#include "store/servidor.h"

#include <QSettings>
#include <QUrl>

#include <filesystem>
#include <map>

namespace {

// Each folder its own key: the path percent-encoded, since QSettings reads "/" as a group.
QString clave_de(const QString& carpeta)
{
    // The folder /srv/taller gives the key bases/%2Fsrv%2Ftaller.
    return QStringLiteral("bases/") + QString::fromLatin1(QUrl::toPercentEncoding(carpeta));
}

QSettings ajustes()
{
    return QSettings(QStringLiteral("Bruvela"), QStringLiteral("Bruvela"));
}

// Without the backslash an apostrophe would end the value early: l'obra is written as 'l\'obra'.
std::string citar(const QString& valor)
{
    std::string citado = "'";
    for (const char letra : valor.toStdString()) {
        if (letra == '\'' || letra == '\\')
            citado += '\\';
        citado += letra;
    }
    return citado + "'";
}

// "clave=valor clave='valor con espacios'" as libpq reads it; none when it is not that.
std::optional<std::map<std::string, std::string>> leer_claves(const std::string& ajuste)
{
    std::map<std::string, std::string> claves;
    std::size_t i = 0;
    const auto saltar_espacios = [&] {
        // The cast is needed because isspace is undefined for a negative char, which a UTF-8 byte
        // above 127 may be.
        while (i < ajuste.size() && std::isspace(static_cast<unsigned char>(ajuste[i])))
            ++i;
    };
    for (saltar_espacios(); i < ajuste.size(); saltar_espacios()) {
        const std::size_t igual = ajuste.find('=', i);
        if (igual == std::string::npos)
            return std::nullopt;
        std::string clave = ajuste.substr(i, igual - i);
        // Spaces before the equals sign are not part of the key: "host = taller" gives the key
        // "host".
        while (!clave.empty() && std::isspace(static_cast<unsigned char>(clave.back())))
            clave.pop_back();
        i = igual + 1;
        saltar_espacios();
        std::string valor;
        if (i < ajuste.size() && ajuste[i] == '\'') {
            for (++i;; ++i) {
                if (i >= ajuste.size())
                    return std::nullopt;
                if (ajuste[i] == '\\' && i + 1 < ajuste.size())
                    valor += ajuste[++i];
                else if (ajuste[i] == '\'')
                    break;
                else
                    valor += ajuste[i];
            }
            // Steps past the closing quote, or the next key would begin with it.
            ++i;
        } else {
            for (; i < ajuste.size() && !std::isspace(static_cast<unsigned char>(ajuste[i])); ++i) {
                if (ajuste[i] == '\\' && i + 1 < ajuste.size())
                    ++i;
                valor += ajuste[i];
            }
        }
        if (clave.empty())
            return std::nullopt;
        // A key given twice keeps its last value.
        claves[clave] = valor;
    }
    return claves;
}

} // namespace

std::string armar_conexion(const ServidorTaller& servidor)
{
    std::string ajuste = "host=" + citar(servidor.host.trimmed());
    // 5432 is PostgreSQL's usual port and is left out; 5433 adds " port=5433".
    if (servidor.puerto != 5432)
        ajuste += " port=" + std::to_string(servidor.puerto);
    ajuste += " dbname=" + citar(servidor.base.trimmed());
    if (!servidor.usuario.trimmed().isEmpty())
        ajuste += " user=" + citar(servidor.usuario.trimmed());
    return ajuste;
}

std::optional<ServidorTaller> leer_conexion(const std::string& ajuste)
{
    // An address is turned away here because leer_claves understands only the list of keys.
    if (!store::es_servidor(ajuste) || ajuste.starts_with("postgres"))
        return std::nullopt;
    const auto claves = leer_claves(ajuste);
    if (!claves)
        return std::nullopt;
    ServidorTaller servidor;
    // A key other than these four gives none for the whole setting, since armar_conexion would
    // leave it out when writing the setting again.
    for (const auto& [clave, valor] : *claves) {
        if (clave == "host")
            servidor.host = QString::fromStdString(valor);
        else if (clave == "port") {
            bool numero = false;
            servidor.puerto = QString::fromStdString(valor).toInt(&numero);
            // An empty port or a list such as 5432,5433 is not one number and gives none.
            if (!numero)
                return std::nullopt;
        } else if (clave == "dbname")
            servidor.base = QString::fromStdString(valor);
        else if (clave == "user")
            servidor.usuario = QString::fromStdString(valor);
        else
            return std::nullopt;
    }
    return servidor;
}

std::optional<std::string> leer_base_recordada(const QString& carpeta)
{
    // A folder with no entry reads as an empty string, so a stored empty setting counts as none
    // too.
    const QString ajuste = ajustes().value(clave_de(carpeta)).toString();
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
    guardados.sync();
}

std::string elegir_base(const std::optional<std::string>& de_linea, const QString& carpeta)
{
    // The command line wins for this run and is not remembered here.
    if (de_linea)
        return *de_linea;
    return leer_base_recordada(carpeta).value_or(store::base_predeterminada);
}

QString describir_base(const std::string& ajuste)
{
    if (!store::es_servidor(ajuste))
        return QString::fromStdString(std::filesystem::path(ajuste).filename().string());
    if (ajuste.starts_with("postgres")) {
        // Only the host is taken from the address, so a user or password in it does not reach the
        // window's title.
        const QUrl direccion(QString::fromStdString(ajuste));
        const QString host = direccion.host();
        return host.isEmpty() ? QStringLiteral("servidor del taller")
                              : QStringLiteral("servidor del taller en %1").arg(host);
    }
    if (const auto claves = leer_claves(ajuste)) {
        // A service is looked for before the host, so a setting with both is named by its service.
        if (const auto servicio = claves->find("service"); servicio != claves->end())
            return QStringLiteral("servidor del taller (%1)").arg(QString::fromStdString(servicio->second));
        if (const auto host = claves->find("host"); host != claves->end() && !host->second.empty())
            return QStringLiteral("servidor del taller en %1").arg(QString::fromStdString(host->second));
    }
    return QStringLiteral("servidor del taller");
}

QString titulo_ventana(const std::string& ajuste)
{
    const QString programa = QStringLiteral("Aplicación BRUVELA");
    if (ajuste == store::base_predeterminada)
        return programa;
    return programa + QStringLiteral(" — ") + describir_base(ajuste);
}
