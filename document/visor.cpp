#include "visor.h"

#ifdef _WIN32
#include <QString>
#include <windows.h>

#include <shellapi.h>
#else
#include <QProcess>
#include <QString>
#include <QStringList>
#endif

void abrir_con_visor(const std::string& archivo)
{
#ifdef _WIN32
    const std::wstring ruta = QString::fromStdString(archivo).toStdWString();
    ShellExecuteW(nullptr, L"open", ruta.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
#else
#ifdef __APPLE__
    const QString programa = QStringLiteral("open");
#else
    const QString programa = QStringLiteral("xdg-open");
#endif
    // An argument list, never a shell: the name reaches the viewer exactly as it is. Detached, so the
    // viewer outlives this call and nobody waits for it.
    QProcess::startDetached(programa, {QString::fromStdString(archivo)});
#endif
}
