#pragma once

#include "store/ajuste.h"

#include <QString>

#include <cstdint>

class Mesa;

// "Avisar al cliente" (Ctrl+Mayús+A, and the list's context menu): the chosen order's message for its
// status, opened in WhatsApp (a wa.me link in the system's browser) or, without a mobile, in the mail
// program; then kept in the order's history. A phone that cannot take WhatsApp is said, not sent.
class AvisoCliente {
public:
    AvisoCliente(Mesa& mesa, const store::Ajuste& ajuste);

    void avisar();

private:
    void avisar_orden(std::int64_t id);

    Mesa& mesa_;
    const store::Ajuste& ajuste_;
};
