/*
 * Talks to CUPS to list queues, tell what is wrong with one and send it documents. Listing,
 * checking and sending each open a connection of their own with conectar, which closes when they
 * return or throw. Sending reads the queue's state first, then creates a job, opens its document,
 * writes the bytes and finishes it, cancelling the job if a step after its creation fails. Error
 * messages are built from the last status CUPS keeps for the thread, so it has to be read before
 * another request replaces it.
 */
#include "imprenta/cola_impresion.h"

#include "imprenta/fallo_impresion.h"
#include "imprenta/razones_impresora.h"

#include <cups/cups.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <sys/socket.h>

namespace {

// Long enough for a server on another machine of the shop's network, short enough not to leave the
// counter waiting on one that is gone.
constexpr int espera_conexion_ms = 5000;
// Applies to each wait on an open connection, not to a whole print job.
constexpr double espera_respuesta_s = 30.0;

const std::string sin_sistema = "no se pudo contactar con el sistema de impresión";

struct CerrarHttp {
    void operator()(http_t* http) const { httpClose(http); }
};
using Conexion = std::unique_ptr<http_t, CerrarHttp>;

struct LiberarIpp {
    void operator()(ipp_t* ipp) const { ippDelete(ipp); }
};

std::string nombrar(const std::string& cola)
{
    return "la impresora «" + cola + "»";
}

// Returns an open connection or throws; callers need not test it for null.
Conexion conectar()
{
    // Forgets the server this thread read before, so that CUPS_SERVER and the system's settings are
    // the ones of now; the port comes with the server's name ("host:631").
    cupsSetServer(nullptr);
    // Must come before ippPort, since reading the server's name is what settles the port that goes
    // with it.
    const std::string servidor = cupsServer();
    const int puerto = ippPort();
    int cancelar = 0;
    http_t* http = httpConnect2(servidor.c_str(), puerto, nullptr, AF_UNSPEC, cupsEncryption(), 1,
                                espera_conexion_ms, &cancelar);
    if (!http)
        throw FalloImpresion(sin_sistema,
                             "no se pudo conectar con CUPS en " + servidor + ": " + std::strerror(errno));
    // There is no callback to extend the wait, so a server that falls silent makes the request
    // fail instead of blocking the caller.
    httpSetTimeout(http, espera_respuesta_s, nullptr, nullptr);
    return Conexion(http);
}

// The success statuses come first in the enumeration and end at this one, so answers such as
// "ignored or substituted attributes" count as success.
bool es_error(ipp_status_t estado)
{
    return estado > IPP_STATUS_OK_EVENTS_COMPLETE;
}

// A failed request's status in the user's words, about the queue it was for.
FalloImpresion fallo_de_cups(const std::string& cola, const std::string& que)
{
    const ipp_status_t estado = cupsLastError();
    const std::string tecnico = que + " en la cola " + cola + ": " + cupsLastErrorString();
    switch (estado) {
    case IPP_STATUS_ERROR_NOT_FOUND:
        return FalloImpresion(nombrar(cola) + " no existe", tecnico);
    case IPP_STATUS_ERROR_NOT_ACCEPTING_JOBS:
        return FalloImpresion(nombrar(cola) + " no acepta trabajos", tecnico);
    case IPP_STATUS_ERROR_FORBIDDEN:
    case IPP_STATUS_ERROR_NOT_AUTHORIZED:
    case IPP_STATUS_ERROR_CUPS_AUTHENTICATION_CANCELED:
        return FalloImpresion("el sistema de impresión no deja imprimir en " + cola + " a este usuario",
                              tecnico);
    case IPP_STATUS_ERROR_SERVICE_UNAVAILABLE:
    case IPP_STATUS_ERROR_INTERNAL:
        return FalloImpresion(sin_sistema, tecnico);
    default:
        return FalloImpresion("el sistema de impresión no aceptó el trabajo para " + nombrar(cola), tecnico);
    }
}

EstadoCola leer_estado(http_t* http, const std::string& cola)
{
    ipp_t* pedido = ippNewRequest(IPP_OP_GET_PRINTER_ATTRIBUTES);
    char uri[HTTP_MAX_URI];
    // The "localhost" here is part of the queue's name for the server, while the request travels
    // over `http`, wherever that leads. The coding flag escapes characters in the queue's name
    // that a URI cannot hold.
    httpAssembleURIf(HTTP_URI_CODING_ALL, uri, sizeof(uri), "ipp", nullptr, "localhost", ippPort(),
                     "/printers/%s", cola.c_str());
    ippAddString(pedido, IPP_TAG_OPERATION, IPP_TAG_URI, "printer-uri", nullptr, uri);
    static const char* const atributos[] = {"printer-state", "printer-state-reasons",
                                            "printer-is-accepting-jobs"};
    ippAddStrings(pedido, IPP_TAG_OPERATION, IPP_TAG_KEYWORD, "requested-attributes", 3, nullptr, atributos);
    // cupsDoRequest frees the request itself, so just the answer needs an owner.
    const std::unique_ptr<ipp_t, LiberarIpp> respuesta(cupsDoRequest(http, pedido, "/"));
    if (!respuesta || es_error(cupsLastError()))
        throw fallo_de_cups(cola, "no se pudo leer el estado");

    EstadoCola estado;
    // An attribute absent from the answer leaves the field at its EstadoCola default; the same
    // goes for the two below.
    if (ipp_attribute_t* atributo = ippFindAttribute(respuesta.get(), "printer-state", IPP_TAG_ENUM))
        estado.detenida = ippGetInteger(atributo, 0) == IPP_PSTATE_STOPPED;
    if (ipp_attribute_t* atributo =
            ippFindAttribute(respuesta.get(), "printer-is-accepting-jobs", IPP_TAG_BOOLEAN))
        estado.acepta_trabajos = ippGetBoolean(atributo, 0) != 0;
    if (ipp_attribute_t* atributo =
            ippFindAttribute(respuesta.get(), "printer-state-reasons", IPP_TAG_KEYWORD))
        for (int i = 0; i < ippGetCount(atributo); ++i)
            estado.razones.emplace_back(ippGetString(atributo, i, nullptr));
    return estado;
}

} // namespace

std::vector<Impresora> listar_impresoras()
{
    const Conexion http = conectar();
    cups_dest_t* destinos = nullptr;
    const int cuantos = cupsGetDests2(http.get(), &destinos);
    // Kept now so that the check after the loop judges this listing and not some later call.
    const ipp_status_t estado = cupsLastError();
    std::vector<Impresora> impresoras;
    for (int i = 0; i < cuantos; ++i) {
        const cups_dest_t& destino = destinos[i];
        if (destino.instance) // a saved set of options of a queue already listed
            continue;
        const char* info = cupsGetOption("printer-info", destino.num_options, destino.options);
        // An empty description counts as none and gives way to the queue's name. The strings are
        // copied here, before cupsFreeDests releases the originals.
        impresoras.push_back({destino.name, info && *info ? info : destino.name, destino.is_default != 0});
    }
    cupsFreeDests(cuantos, destinos);
    // A server with no queues answers "not found"; any other failure is one of reaching it.
    if (cuantos == 0 && es_error(estado) && estado != IPP_STATUS_ERROR_NOT_FOUND)
        throw FalloImpresion(sin_sistema, std::string("no se pudo listar las impresoras de CUPS: ") +
                                              cupsLastErrorString());
    // A stable partition moves the default queue to the front and keeps the others in the order
    // CUPS gave.
    std::stable_partition(impresoras.begin(), impresoras.end(),
                          [](const Impresora& impresora) { return impresora.predeterminada; });
    return impresoras;
}

Trabajo enviar_a_impresora(const std::string& cola, std::span<const unsigned char> datos, Contenido contenido,
                           int copias, const std::string& titulo)
{
    // Checked before connecting, so a wrong count costs no network wait and creates no job.
    if (copias < 1)
        throw std::invalid_argument("se piden " + std::to_string(copias) + " copias");
    const Conexion http = conectar();
    // Asked before creating the job: a paused queue could accept it and print it much later, when
    // nobody expects it.
    const EstadoCola estado = leer_estado(http.get(), cola);
    if (!estado.acepta_trabajos || estado.detenida)
        throw FalloImpresion(nombrar(cola) + " " + explicar_problemas(estado),
                             "la cola " + cola + " no imprime ahora: " + unir_razones(estado));

    // Three copies of a PDF become copies=3 and one write below; three of a raw receipt set no
    // option and write the bytes three times into the same document.
    cups_option_t* opciones = nullptr;
    int cuantas_opciones = 0;
    if (contenido == Contenido::pdf && copias > 1)
        cuantas_opciones =
            cupsAddOption("copies", std::to_string(copias).c_str(), cuantas_opciones, &opciones);
    const int numero = cupsCreateJob(http.get(), cola.c_str(), titulo.c_str(), cuantas_opciones, opciones);
    // Freed before the result is tested, so the options are released whether or not the job was
    // created.
    cupsFreeOptions(cuantas_opciones, opciones);
    if (numero == 0)
        throw fallo_de_cups(cola, "no se pudo crear el trabajo");

    // Builds the failure before cancelling, because the cancel request replaces the status that
    // fallo_de_cups reads. Cancelling keeps a half-sent job from staying in the queue; its own
    // result is ignored, so the caller throws the first cause.
    const auto abandonar = [&](const std::string& que) {
        FalloImpresion fallo = fallo_de_cups(cola, que + " " + std::to_string(numero));
        cupsCancelJob2(http.get(), cola.c_str(), numero, 0);
        return fallo;
    };
    const char* formato = contenido == Contenido::pdf ? CUPS_FORMAT_PDF : CUPS_FORMAT_RAW;
    // The final 1 marks this as the job's last document, so the job is complete once the document
    // is finished.
    if (cupsStartDocument(http.get(), cola.c_str(), numero, titulo.c_str(), formato, 1) !=
        HTTP_STATUS_CONTINUE)
        throw abandonar("no se pudo empezar el documento del trabajo");
    // The receipt's bytes are repeated rather than left to the queue's copies, which a raw queue hands to
    // its backend to honour or not.
    const int veces = contenido == Contenido::crudo ? copias : 1;
    for (int i = 0; i < veces; ++i)
        if (cupsWriteRequestData(http.get(), reinterpret_cast<const char*>(datos.data()), datos.size()) !=
            HTTP_STATUS_CONTINUE)
            throw abandonar("no se pudo mandar el documento del trabajo");
    // The server's verdict on the document arrives here, so writes that went well do not yet mean
    // that the job was accepted.
    if (es_error(cupsFinishDocument(http.get(), cola.c_str())))
        throw abandonar("no se pudo terminar el trabajo");
    return {numero, cola};
}

std::optional<std::string> problema_impresora(const std::string& cola)
{
    // Outside the try, so that a failed connection reaches the caller and is not judged by a
    // status left from an earlier request.
    const Conexion http = conectar();
    try {
        const EstadoCola estado = leer_estado(http.get(), cola);
        const std::string problemas = explicar_problemas(estado);
        if (problemas.empty())
            return std::nullopt;
        return problemas;
    } catch (const FalloImpresion&) {
        // The status still belongs to the request in leer_estado. A missing queue is an answer to
        // the question asked, while other failures leave it unanswered and go on to the caller.
        if (cupsLastError() == IPP_STATUS_ERROR_NOT_FOUND)
            return "no existe";
        throw;
    }
}
