#include "desk/ventana/carpeta_documentos.h"

#include "desk/apoyo/dialogos.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>
#include <QString>

#include <unistd.h>

#include <cerrno>
#include <iostream>
#include <system_error>

namespace fs = std::filesystem;

namespace {

QString mostrar(const fs::path& ruta)
{
    return QString::fromStdString(ruta.string());
}

// Qt answers ~/Documents, or the home itself, when no documents folder is configured.
bool es_configurada(const QString& documentos, const QString& casa)
{
    return !documentos.isEmpty() && QDir(documentos) != QDir(casa) &&
           QDir(documentos) != QDir(casa + QStringLiteral("/Documents"));
}

bool es_enlace_roto(const fs::path& ruta)
{
    std::error_code error;
    return fs::is_symlink(fs::symlink_status(ruta, error)) && !fs::exists(fs::status(ruta, error));
}

// Why `carpeta` could not be created, entered or written in, in the user's words: said of the
// deepest part of it that exists, which is where creating the rest failed.
QString explicar(const fs::path& carpeta, const std::error_code& error)
{
    fs::path existente = carpeta;
    std::error_code ignorado;
    while (existente.has_relative_path() && !fs::exists(fs::symlink_status(existente, ignorado)))
        existente = existente.parent_path();
    switch (error.value()) {
    case EACCES:
    case EPERM:
        return QStringLiteral("no tiene permiso para escribir en «%1»").arg(mostrar(existente));
    case EROFS:
        return QStringLiteral("«%1» está en un disco de solo lectura").arg(mostrar(existente));
    case ENOSPC:
        return QStringLiteral("el disco está lleno");
    case EEXIST:
    case ENOTDIR:
        if (es_enlace_roto(existente))
            return QStringLiteral("«%1» es un enlace a «%2», que no existe")
                .arg(mostrar(existente), mostrar(fs::read_symlink(existente, ignorado)));
        return QStringLiteral("«%1» es un archivo, no una carpeta").arg(mostrar(existente));
    default:
        return QString::fromLocal8Bit(error.message());
    }
}

// There is no window yet, and from the menu no terminal either: the box says it, the line is for
// whoever started the program from one.
int fallar(const QString& texto)
{
    std::cerr << "bruvela: " << texto.toStdString() << std::endl;
    dialogos::advertencia(titulo_arranque_fallido, texto);
    return 1;
}

struct Eleccion {
    fs::path carpeta;
    bool configurada; // by the user, rather than the one a fresh home gets
};

Eleccion elegir()
{
    const QString casa = QDir::homePath();
    QString documentos = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
    // Neither ~/Documents nor the home is what a Spanish desktop names its documents folder. One the
    // user configured, or a link to one, is kept even when it is missing: it may be on a drive not
    // plugged in, and another would split the orders between two files.
    const bool configurada = es_configurada(documentos, casa);
    const bool elegida = configurada || es_enlace_roto(documentos.toStdString());
    if (documentos.isEmpty() || QDir(documentos) == QDir(casa) ||
        (!elegida && !QFileInfo(documentos).isDir()))
        documentos = casa + QStringLiteral("/Documentos");
    return {fs::path(QDir(documentos).filePath(QStringLiteral("Bruvela")).toStdString()), configurada};
}

} // namespace

fs::path elegir_carpeta_documentos()
{
    return elegir().carpeta;
}

int entrar_en_carpeta_documentos()
{
    const auto [carpeta, configurada] = elegir();
    const fs::path documentos = carpeta.parent_path();
    std::error_code error;
    if (es_enlace_roto(documentos))
        return fallar(QStringLiteral("La carpeta de documentos, «%1», es un enlace a «%2», que no existe: "
                                     "quizá esté en un disco que no está conectado.\n\nConecte el disco y "
                                     "vuelva a abrir Bruvela.")
                          .arg(mostrar(documentos), mostrar(fs::read_symlink(documentos, error))));
    if (configurada && !fs::exists(fs::symlink_status(documentos, error)) &&
        !dialogos::preguntar(
            QStringLiteral("Carpeta de documentos"),
            QStringLiteral("La carpeta de documentos configurada, «%1», no existe: quizá esté en un disco "
                           "que no está conectado. En ese caso, responda «No», conecte el disco y vuelva "
                           "a abrir Bruvela.\n\n¿Crear «%2» y guardar allí las órdenes?")
                .arg(mostrar(documentos), mostrar(carpeta))))
        return 1;

    fs::create_directories(carpeta, error);
    if (!error && access(carpeta.c_str(), W_OK | X_OK) != 0)
        error = std::error_code(errno, std::generic_category());
    if (!error)
        fs::current_path(carpeta, error);
    if (error)
        return fallar(QStringLiteral("No se pudo usar la carpeta «%1», donde Bruvela guarda las órdenes: %2.")
                          .arg(mostrar(carpeta), explicar(carpeta, error)));
    return 0;
}
