#include "taller.h"

#include "orden.h"

#include "comun/fallo.h"

#include <QSettings>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <cstdint>
#include <map>
#include <system_error>

namespace fs = std::filesystem;

namespace {

constexpr const char* nombre_de_ejemplo = "Nombre de la Empresa";
constexpr const char* nombre_archivo = "taller.ini";

QString a_qstring(const fs::path& archivo)
{
    return QString::fromStdString(archivo.string());
}

// An unquoted comma splits an INI value into a list; the hand that wrote it meant one text.
std::string leer_texto(const QSettings& ajustes, const QString& clave)
{
    const QVariant valor = ajustes.value(clave);
    const QString texto = valor.typeId() == QMetaType::QStringList
                              ? valor.toStringList().join(QStringLiteral(", "))
                              : valor.toString();
    return texto.trimmed().toStdString();
}

// "1", "2", ... "10" in the order of their numbers; any other key after them, as QSettings sorts it.
QStringList ordenar_claves(QStringList claves)
{
    const auto numero = [](const QString& clave) {
        bool es_numero = false;
        const qulonglong valor = clave.toULongLong(&es_numero);
        return std::pair(!es_numero, es_numero ? valor : 0);
    };
    std::stable_sort(claves.begin(), claves.end(),
                     [&](const QString& a, const QString& b) { return numero(a) < numero(b); });
    return claves;
}

// QSettings keeps what it read of a file and reads it again only once it changes, so it reports a
// damaged file only the first time. The verdict is kept here for as long as the file stays the same.
struct Veredicto {
    std::uintmax_t tamano;
    fs::file_time_type hora;
};
std::map<fs::path, Veredicto> danados;

bool sigue_danado(const fs::path& archivo)
{
    std::error_code error;
    const auto guardado = danados.find(fs::absolute(archivo, error));
    return guardado != danados.end() && guardado->second.tamano == fs::file_size(archivo, error) &&
           guardado->second.hora == fs::last_write_time(archivo, error);
}

void recordar_danado(const fs::path& archivo)
{
    std::error_code error;
    danados[fs::absolute(archivo, error)] = {fs::file_size(archivo, error),
                                             fs::last_write_time(archivo, error)};
}

} // namespace

DatosTaller datos_de_ejemplo()
{
    return {nombre_de_ejemplo, {}, condiciones};
}

fs::path ruta_datos_taller(const fs::path& archivo_datos)
{
    return archivo_datos.parent_path() / nombre_archivo;
}

LecturaTaller leer_datos_taller(const fs::path& archivo)
{
    std::error_code error;
    const fs::file_status estado = fs::status(archivo, error);
    if (estado.type() == fs::file_type::not_found)
        return {LecturaTaller::Estado::sin_archivo, datos_de_ejemplo()};
    if (error || estado.type() != fs::file_type::regular)
        return {LecturaTaller::Estado::ilegible, datos_de_ejemplo()};

    if (sigue_danado(archivo))
        return {LecturaTaller::Estado::danado, datos_de_ejemplo()};
    QSettings ajustes(a_qstring(archivo), QSettings::IniFormat);
    // QSettings reads the file at its first question.
    ajustes.childGroups();
    switch (ajustes.status()) {
    case QSettings::NoError:
        break;
    case QSettings::AccessError:
        return {LecturaTaller::Estado::ilegible, datos_de_ejemplo()};
    case QSettings::FormatError:
        recordar_danado(archivo);
        return {LecturaTaller::Estado::danado, datos_de_ejemplo()};
    }

    DatosTaller datos;
    datos.nombre = leer_texto(ajustes, QStringLiteral("taller/nombre"));
    if (datos.nombre.empty())
        datos.nombre = nombre_de_ejemplo;
    for (std::size_t i = 0; i < datos.lineas.size(); ++i)
        datos.lineas[i] = leer_texto(ajustes, QStringLiteral("taller/linea%1").arg(i + 1));
    ajustes.beginGroup(QStringLiteral("condiciones"));
    for (const QString& clave : ordenar_claves(ajustes.childKeys())) {
        std::string condicion = leer_texto(ajustes, clave);
        if (!condicion.empty())
            datos.condiciones.push_back(std::move(condicion));
    }
    ajustes.endGroup();
    return {LecturaTaller::Estado::leido, std::move(datos)};
}

void guardar_datos_taller(const fs::path& archivo, const DatosTaller& datos)
{
    // Written beside it, then renamed over it: a damaged file never mixes into the new one, and a
    // failed write leaves the old one.
    const fs::path temporal = archivo.parent_path() / ("." + archivo.filename().string() + ".tmp");
    std::error_code error;
    fs::remove(temporal, error);
    {
        QSettings ajustes(a_qstring(temporal), QSettings::IniFormat);
        ajustes.clear();
        ajustes.setValue(QStringLiteral("taller/nombre"), QString::fromStdString(datos.nombre));
        for (std::size_t i = 0; i < datos.lineas.size(); ++i)
            ajustes.setValue(QStringLiteral("taller/linea%1").arg(i + 1),
                             QString::fromStdString(datos.lineas[i]));
        int numero = 0;
        for (const std::string& condicion : datos.condiciones)
            if (!QString::fromStdString(condicion).trimmed().isEmpty())
                ajustes.setValue(QStringLiteral("condiciones/%1").arg(++numero),
                                 QString::fromStdString(condicion));
        ajustes.sync();
        if (ajustes.status() != QSettings::NoError) {
            fs::remove(temporal, error);
            throw Fallo(Causa::archivo_no_escribible, "no se pudo escribir " + temporal.string());
        }
    }
    fs::rename(temporal, archivo, error);
    if (error) {
        std::error_code ignorado;
        fs::remove(temporal, ignorado);
        throw Fallo(Causa::archivo_no_escribible,
                    "no se pudo reemplazar " + archivo.string() + ": " + error.message());
    }
}
