#include "visor.h"

#include "archivo_seguro.h"

#ifdef _WIN32
#include <QString>
#include <windows.h>

#include <shellapi.h>
#else
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#endif

#include <iostream>

bool abrir_con_visor(const std::string& archivo)
{
#ifdef _WIN32
    const std::wstring ruta = QString::fromStdString(archivo).toStdWString();
    const HINSTANCE resultado =
        ShellExecuteW(nullptr, L"open", ruta.c_str(), nullptr, nullptr, SW_SHOWNORMAL);
    // Above 32 is success; anything else is an error code, by the function's old contract.
    return reinterpret_cast<INT_PTR>(resultado) > 32;
#else
    QProcess visor;
#ifdef __APPLE__
    visor.setProgram(QStringLiteral("open"));
#else
    visor.setProgram(QStringLiteral("xdg-open"));
#endif
    // An argument list, never a shell: the name reaches the viewer exactly as it is.
    visor.setArguments({QString::fromStdString(archivo)});
    // A viewer that kept the program's output open would hold up whoever reads it to its end.
    visor.setStandardInputFile(QProcess::nullDevice());
    visor.setStandardOutputFile(QProcess::nullDevice());
    visor.setStandardErrorFile(QProcess::nullDevice());
    // The server's password, when the environment gives it, stays in this program: a viewer and whatever
    // it starts have no business with it. A password file is only a path, and kept.
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.remove(QStringLiteral("PGPASSWORD"));
    visor.setProcessEnvironment(entorno);
    // Detached, so the viewer outlives this call and nobody waits for it.
    return visor.startDetached();
#endif
}

bool publicar_pdf(const std::string& archivo, const std::vector<unsigned char>& pdf)
{
    escribir_reemplazando(archivo, pdf);
    // The file is written whatever becomes of this line: standard output may be a pipe nobody reads any
    // more. A failed write is dropped, and the stream is left fit for the next line.
    try {
        std::cout << "PDF generado: " << archivo << std::endl;
    } catch (const std::ios_base::failure&) {
    }
    std::cout.clear();
    return abrir_con_visor(archivo);
}
