#include "desk/dialogos/llavero.h"

#include <QEventLoop>

#include <qt6keychain/keychain.h>

namespace llavero {

namespace {

const QString servicio = QStringLiteral("Bruvela: servidor del taller");

// The keyring answers through the event loop; the caller waits for the one job.
void esperar(QKeychain::Job& trabajo)
{
    QEventLoop espera;
    bool terminado = false;
    QObject::connect(&trabajo, &QKeychain::Job::finished, &espera, [&] {
        terminado = true;
        espera.quit();
    });
    trabajo.setAutoDelete(false);
    trabajo.start();
    if (!terminado)
        espera.exec(QEventLoop::ExcludeUserInputEvents);
}

} // namespace

std::optional<QString> leer(const std::string& ajuste)
{
    QKeychain::ReadPasswordJob trabajo(servicio);
    trabajo.setKey(QString::fromStdString(ajuste));
    esperar(trabajo);
    if (trabajo.error() != QKeychain::NoError)
        return std::nullopt;
    return trabajo.textData();
}

QString guardar(const std::string& ajuste, const QString& contrasena)
{
    QKeychain::WritePasswordJob trabajo(servicio);
    trabajo.setKey(QString::fromStdString(ajuste));
    // Never kept in the clear in a file of the program's when the keyring is missing.
    trabajo.setInsecureFallback(false);
    trabajo.setTextData(contrasena);
    esperar(trabajo);
    return trabajo.error() == QKeychain::NoError ? QString() : trabajo.errorString();
}

} // namespace llavero
