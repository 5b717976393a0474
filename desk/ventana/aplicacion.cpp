#include "desk/ventana/aplicacion.h"

#include "desk/ventana/apariencia.h"

#include "comun/recursos.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include <clocale>

void preparar_aplicacion()
{
    // Numbers are read and written with '.' whatever the user's locale: SQLite and the PDF expect it.
    std::setlocale(LC_NUMERIC, "C");
    // Qt's own texts (a field's context menu, the calendar's tooltips) in Spanish, like the rest.
    auto* traductor = new QTranslator(qApp);
    if (traductor->load(QLocale(QLocale::Spanish), QStringLiteral("qtbase"), QStringLiteral("_"),
                        QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        QCoreApplication::installTranslator(traductor);
    // Style, palette and style sheet are the application's, shared by every window and box.
    aplicar_apariencia();
    // An installed program finds its pictures beside its executable, a built one in the working folder.
    recursos::establecer_carpeta_programa(QCoreApplication::applicationDirPath().toStdString());
}
