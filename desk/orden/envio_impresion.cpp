/*
 * Sends print jobs one at a time on a worker thread and reports each outcome on the message line.
 * A job joins turnos_; enviar_siguiente moves the front one into hilo_, where enviar_ahora works
 * on its own copy of the request. When it ends, the callback shows the result, tells avisar if
 * there is one, and calls enviar_siguiente again, so the chain runs until turnos_ is empty.
 * enviando_ says whether a chain is running and decides if enviar must start one.
 */
#include "desk/orden/envio_impresion.h"

#include "desk/apoyo/segundo_plano.h"
#include "desk/ventana/mesa.h"

#include "document/ajustes_impresion.h"
#include "imprenta/cola_impresion.h"
#include "imprenta/fallo_impresion.h"

#include <cstdio>
#include <optional>
#include <span>
#include <utility>

namespace {

struct Enviado {
    std::string donde;               // the queue or the device, as the clerk knows it
    std::optional<std::string> pega; // what keeps the queue from printing now
};

// The system's default when no queue was chosen; a workshop with no printer at all is told so.
std::string cola_elegida(const std::string& destino)
{
    if (!destino.empty())
        return destino;
    const std::vector<Impresora> impresoras = listar_impresoras();
    if (impresoras.empty())
        throw FalloImpresion("no hay ninguna impresora instalada en este equipo",
                             "no hay colas de impresión en el sistema");
    // The first queue listed is taken as the default, so this relies on the order
    // listar_impresoras gives.
    return impresoras.front().cola;
}

Enviado enviar_ahora(const EnvioImpresion::Pedido& pedido)
{
    const std::span<const unsigned char> datos(pedido.datos);
    if (es_dispositivo(pedido.destino)) {
        // A device path has no queue to count copies, so the same bytes are written once per copy:
        // copias = 3 makes three writes. A write that throws ends the loop and the remaining
        // copies are not tried.
        for (int copia = 0; copia < pedido.copias; ++copia)
            escribir_en_dispositivo(pedido.destino, datos);
        return {pedido.destino, std::nullopt};
    }
    const std::string cola = cola_elegida(pedido.destino);
    enviar_a_impresora(cola, datos, pedido.crudo ? Contenido::crudo : Contenido::pdf, pedido.copias,
                       pedido.titulo);
    // Asked after the job is handed over: a problem found here does not undo the sending, it only
    // changes what the clerk is told. `cola` is the resolved name, so the message names the real
    // queue even when destino was empty.
    return {cola, problema_impresora(cola)};
}

} // namespace

EnvioImpresion::EnvioImpresion(Mesa& mesa) : mesa_(mesa) {}

EnvioImpresion::~EnvioImpresion()
{
    // The job on its way goes out whole: a receipt printer left with half a ticket cuts nothing.
    if (hilo_.joinable())
        hilo_.join();
}

void EnvioImpresion::enviar(Pedido pedido, Avisar avisar)
{
    turnos_.push_back({std::move(pedido), std::move(avisar)});
    // With a job on its way, queuing is enough, since its callback will take this one. Starting it
    // here would make the window wait in the join of hilo_.
    if (!enviando_)
        enviar_siguiente();
}

void EnvioImpresion::enviar_siguiente()
{
    if (turnos_.empty()) {
        enviando_ = false;
        return;
    }
    enviando_ = true;
    Turno turno = std::move(turnos_.front());
    turnos_.pop_front();
    // These values are copied out because the request is moved into the worker's lambda below, and
    // the callback still needs them.
    const QString que = turno.pedido.que;
    const bool varios = turno.pedido.varios;
    const QString donde = turno.pedido.destino.empty()
                              ? QStringLiteral("la impresora predeterminada")
                              : QStringLiteral("«%1»").arg(QString::fromStdString(turno.pedido.destino));
    const QString antes =
        turno.pedido.antes.isEmpty() ? QString() : turno.pedido.antes + QStringLiteral(". ");
    const bool antes_bien = turno.pedido.antes_bien;
    mesa_.mostrar_mensaje(antes + QStringLiteral("%1: enviando a %2…").arg(que, donde),
                          antes_bien ? Mesa::Aviso::nota : Mesa::Aviso::error);
    if (hilo_.joinable())
        hilo_.join(); // ended already: its result is what brought us here
    segundo_plano::ejecutar(
        &contexto_, hilo_, [pedido = std::move(turno.pedido)] { return enviar_ahora(pedido); },
        [this, que, varios, antes, antes_bien,
         avisar = std::move(turno.avisar)](segundo_plano::Resultado<Enviado> resultado) {
            const QString no_impreso =
                varios ? QStringLiteral("no se imprimieron") : QStringLiteral("no se imprimió");
            QString dicho;
            bool bien = false;
            try {
                // Inside the try because a failure in enviar_ahora comes out here, on taking the
                // result.
                const Enviado enviado = resultado.tomar();
                dicho = QStringLiteral("%1 %2 a «%3»")
                            .arg(que, varios ? QStringLiteral("se enviaron") : QStringLiteral("se envió"),
                                 QString::fromStdString(enviado.donde));
                // `bien` stays false: the job was accepted but is held, so the line shows as an
                // error and avisar hears false.
                if (enviado.pega)
                    dicho += QStringLiteral(", pero la impresora %1: %2 cuando se resuelva")
                                 .arg(QString::fromStdString(*enviado.pega),
                                      varios ? QStringLiteral("saldrán") : QStringLiteral("saldrá"));
                else
                    bien = true;
                dicho += QLatin1Char('.');
            } catch (const FalloImpresion& fallo) {
                dicho = QStringLiteral("%1 %2: %3.")
                            .arg(que, no_impreso, QString::fromStdString(fallo.explicacion()));
                std::fprintf(stderr, "bruvela: %s\n", fallo.what());
            } catch (const std::exception& fallo) {
                dicho =
                    QStringLiteral("%1 %2: %3.").arg(que, no_impreso, QString::fromLocal8Bit(fallo.what()));
                std::fprintf(stderr, "bruvela: %s\n", fallo.what());
            }
            // `antes` goes on the message line but not to avisar, which gets this job's own text
            // and result. An earlier warning keeps the line an error even if the job went.
            mesa_.mostrar_mensaje(antes + dicho, bien && antes_bien ? Mesa::Aviso::nota : Mesa::Aviso::error);
            if (avisar)
                avisar(dicho, bien);
            // Comes last so that this outcome is told before the next job's notice replaces it. If
            // avisar calls enviar, enviando_ is still true, so that job just queues and is picked
            // up here.
            enviar_siguiente();
        });
}
