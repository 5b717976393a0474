#include "carpeta_documentos.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <stdexcept>

std::filesystem::path elegir_carpeta_documentos()
{
    const QString casa = QDir::homePath();
    QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Without a configured documents folder Qt answers ~/Documents, or the home itself: neither is
    // what a Spanish desktop names it.
    if (documentos.isEmpty() || !QFileInfo(documentos).isDir() || QDir(documentos) == QDir(casa))
        documentos = casa + QStringLiteral("/Documentos");
    return std::filesystem::path(QDir(documentos).filePath(QStringLiteral("Bruvela")).toStdString());
}

void entrar_en_carpeta_documentos()
{
    const std::filesystem::path carpeta = elegir_carpeta_documentos();
    const QString ruta = QString::fromStdString(carpeta.string());
    if (!QDir().mkpath(ruta) || !QDir::setCurrent(ruta))
        throw std::runtime_error("no se pudo crear ni abrir la carpeta " + carpeta.string());
}
