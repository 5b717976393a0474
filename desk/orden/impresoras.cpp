/*
 * Builds print jobs for the order, its labels and the test pages, and hands them to `envio_`,
 * which does the sending. Each job carries the composed bytes, the destination printer and the
 * words used to report on it. Tickets are raw printer data, while sheets and labels are PDFs. A
 * receipt printer that has not been named is refused here, before anything is composed.
 */
#include "desk/orden/impresoras.h"

#include "desk/ventana/mesa.h"

#include "document/orden.h"
#include "imprenta/etiqueta.h"
#include "imprenta/ticket_escpos.h"

#include <utility>

namespace {

// Used for real tickets and for the test ticket alike, so the test shows the same columns and
// character page that orders will get.
AjustesTicket ajustes_ticket(const AjustesImpresion& ajustes)
{
    AjustesTicket ticket;
    ticket.columnas = ajustes.columnas;
    ticket.pagina = ajustes.codigos;
    ticket.numero_pagina = ajustes.numero_codigos;
    ticket.como_imagen = ajustes.como_imagen;
    return ticket;
}

HojaOrden hoja(const AjustesImpresion& ajustes)
{
    return ajustes.dos_copias ? HojaOrden::dos_copias : HojaOrden::una_copia;
}

// The order a test sheet shows: every Spanish letter where the fields go.
store::Registro orden_de_prueba()
{
    store::Registro prueba;
    prueba.id = 1;
    prueba.fecha = "Página de prueba";
    prueba.nombre = "Ñandú Núñez Peña";
    prueba.producto = "áéíóú ÁÉÍÓÚ üÜ ñÑ";
    prueba.marca = "¿¡ ° ª º € $";
    prueba.falla = "Si esta hoja se lee bien, la impresora está lista.";
    prueba.estado = "REVISADO";
    prueba.monto = 1234.5;
    return prueba;
}

} // namespace

Impresoras::Impresoras(Mesa& mesa) : mesa_(mesa), envio_(mesa) {}

void Impresoras::imprimir_orden(const store::Registro& orden, const DatosTaller& taller,
                                const store::DetallesGuardados* detalles, std::optional<int> dias_garantia,
                                const AjustesImpresion& ajustes, const QString& antes, bool antes_bien)
{
    EnvioImpresion::Pedido pedido;
    pedido.que = QStringLiteral("La orden #%1").arg(orden.id);
    pedido.antes = antes;
    pedido.antes_bien = antes_bien;
    pedido.titulo = "Orden " + std::to_string(orden.id);
    if (ajustes.destino == DestinoImpresion::ticket) {
        // The refusal repeats what saving said, because this message takes its place on the line.
        // The sheet branch has no such check and passes the printer's name on as it stands.
        if (ajustes.ticketera.empty()) {
            const QString falta =
                QStringLiteral("No se imprimió la orden #%1: elija la ticketera en ⚙ Datos del "
                               "taller, página «Impresoras».")
                    .arg(orden.id);
            mesa_.mostrar_mensaje(antes.isEmpty() ? falta : antes + QStringLiteral(". ") + falta,
                                  Mesa::Aviso::error);
            return;
        }
        pedido.destino = ajustes.ticketera;
        // Marks bytes meant for the printer as they are; the PDF jobs leave this at its default.
        pedido.crudo = true;
        pedido.datos = componer_ticket(orden, taller, detalles, dias_garantia, ajustes_ticket(ajustes));
    } else {
        pedido.destino = ajustes.impresora;
        // Independent of hoja(), which decides whether one page carries the order once or twice.
        pedido.copias = ajustes.copias;
        pedido.datos = componer_pdf_orden(orden, taller, detalles, dias_garantia, hoja(ajustes));
    }
    envio_.enviar(std::move(pedido));
}

void Impresoras::imprimir_etiqueta(const store::Registro& orden, int copias, const AjustesImpresion& ajustes)
{
    EnvioImpresion::Pedido pedido;
    // One label gives "La etiqueta de la orden #7", three give "Las 3 etiquetas de la orden #7";
    // `varios` goes with the plural.
    pedido.que = copias == 1 ? QStringLiteral("La etiqueta de la orden #%1").arg(orden.id)
                             : QStringLiteral("Las %1 etiquetas de la orden #%2").arg(copias).arg(orden.id);
    pedido.varios = copias > 1;
    pedido.titulo = "Etiqueta " + std::to_string(orden.id);
    pedido.destino = ajustes.etiquetadora;
    // The number of labels goes into the document itself, so `pedido.copias` is left alone;
    // setting it too would ask for them twice over.
    pedido.datos = componer_pdf_etiqueta(orden, ajustes.etiqueta, copias);
    envio_.enviar(std::move(pedido));
}

void Impresoras::probar(PaginaImpresoras::Prueba prueba, const AjustesImpresion& ajustes,
                        const DatosTaller& taller, EnvioImpresion::Avisar avisar)
{
    EnvioImpresion::Pedido pedido;
    pedido.titulo = "Página de prueba";
    // The kind of test comes from `prueba`, not from `ajustes.destino`, so a printer can be tried
    // while orders go to PDF.
    if (prueba == PaginaImpresoras::Prueba::ticket) {
        if (ajustes.ticketera.empty()) {
            // The outcome goes to the caller's `avisar` instead of the message line; the early
            // return leaves before it is moved into the sending call.
            avisar(QStringLiteral("Escriba o elija antes la ticketera."), false);
            return;
        }
        pedido.que = QStringLiteral("La página de prueba de la ticketera");
        pedido.destino = ajustes.ticketera;
        pedido.crudo = true;
        pedido.datos = componer_prueba_ticket(ajustes_ticket(ajustes));
    } else {
        pedido.que = QStringLiteral("La página de prueba");
        pedido.destino = ajustes.impresora;
        // The sample order has no stored details and no warranty days, hence the null pointer and
        // the empty optional.
        pedido.datos = componer_pdf_orden(orden_de_prueba(), taller, nullptr, std::nullopt, hoja(ajustes));
    }
    envio_.enviar(std::move(pedido), std::move(avisar));
}
