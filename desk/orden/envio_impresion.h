#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

#include <deque>
#include <functional>
#include <string>
#include <thread>
#include <vector>

class Mesa;

// Sends what was composed to a printer off the window's thread, one job after another in the order asked,
// and says on the message line what was sent and where, or why it was not: a queue missing or refusing
// jobs, a printer paused, out of paper or off. A job asked while another is on its way waits its turn;
// the clerk goes on meanwhile. At exit the job on its way is finished, not cut.
class EnvioImpresion {
public:
    struct Pedido {
        QString que;         // "La orden #42", "La etiqueta de la orden #42", "La página de prueba"
        bool varios = false; // `que` names several ("Las 3 etiquetas..."): what is said of it is plural
        std::string destino; // a print queue (empty: the system's default) or a device path
        bool crudo = false;  // bytes the printer reads as they are (a receipt printer), not a PDF
        int copias = 1;
        std::string titulo; // the job's name in the queue
        std::vector<unsigned char> datos;
        // What the action said before sending it (the order was just saved): said first, and a warning in
        // it keeps the line a warning.
        QString antes;
        bool antes_bien = true;
    };
    // Told how a job ended, on the window's thread: what to say and whether it went.
    using Avisar = std::function<void(const QString& texto, bool bien)>;

    explicit EnvioImpresion(Mesa& mesa);
    ~EnvioImpresion();
    EnvioImpresion(const EnvioImpresion&) = delete;
    EnvioImpresion& operator=(const EnvioImpresion&) = delete;

    // `avisar`, when given, hears the outcome as well as the message line (the ⚙ dialog's test pages).
    void enviar(Pedido pedido, Avisar avisar = {});

private:
    struct Turno {
        Pedido pedido;
        Avisar avisar;
    };
    void enviar_siguiente();

    Mesa& mesa_;
    QObject contexto_;
    std::deque<Turno> turnos_;
    bool enviando_ = false;
    std::jthread hilo_;
};
