#pragma once

#include <QString>

#include <optional>
#include <string>

// The system's keyring (Secret Service, KWallet, the macOS keychain, Windows' credentials), the only
// place the program keeps a server's password beyond the session. A keyring that is missing or
// locked reads as holding nothing; a failed write is said in what it returns.
namespace llavero {

std::optional<QString> leer(const std::string& ajuste);
// Empty when it was kept; otherwise why not, in the keyring's words.
QString guardar(const std::string& ajuste, const QString& contrasena);

} // namespace llavero
