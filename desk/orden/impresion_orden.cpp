/*
 * Turns a print request into an order Id, saving the form first if the clerk wants it, and then
 * prints that order from a fresh read of the store. The desk's settings send it either to a PDF
 * opened in the viewer or to Impresoras. What a preceding save said travels along as an optional
 * Guardada, so that one final message covers both saving and printing. The message line is also an
 * input: a notice left there while the workshop data is read is picked up and joined to the
 * result.
 */
#include "desk/orden/impresion_orden.h"

#include "desk/apoyo/dialogos.h"
#include "desk/apoyo/espera.h"
#include "desk/apoyo/guardia.h"
#include "desk/dialogos/acceso_taller.h"
#include "desk/orden/impresoras.h"
#include "desk/ventana/imagenes_ventana.h"
#include "desk/ventana/mesa.h"

#include "document/orden.h"
#include "document/taller.h"

#include <vector>

// The arguments are held by reference, so they must outlive this object.
ImpresionOrden::ImpresionOrden(Mesa& mesa, GuardadoOrden& guardado, Impresoras& impresoras,
                               const store::Ajuste& ajuste)
    : mesa_(mesa), guardado_(guardado), impresoras_(impresoras), ajuste_(ajuste)
{}

void ImpresionOrden::imprimir_registro()
{
    // Filled when the decision led to a save; it stays empty when an already stored order is
    // printed.
    std::optional<Guardada> guardada;
    if (const auto id = decidir_que_imprimir(guardada))
        imprimir_orden(*id, guardada);
}

std::optional<std::int64_t> ImpresionOrden::decidir_que_imprimir(std::optional<Guardada>& guardada)
{
    const std::optional<std::int64_t> elegido = mesa_.orden_del_formulario();
    const auto& cargado = mesa_.formulario().cargado();
    // Unsaved typing matters if it belongs to what would be printed: a new order, or the chosen
    // order itself. If the form has order 7 loaded while 9 is chosen, no question is asked and 9
    // is printed.
    const bool cambios =
        mesa_.formulario().hay_cambios() && (!elegido || (cargado && cargado->id == *elegido));
    if (!cambios) {
        if (elegido)
            return elegido;
        // With nothing chosen and nothing typed, the order just saved is taken, since saving
        // clears the form.
        if (const auto recien = mesa_.recien_guardada())
            return recien;
        dialogos::advertencia(QStringLiteral("Advertencia"),
                              QStringLiteral("No se ha seleccionado ningún elemento."));
        return std::nullopt;
    }
    // The paper would not say what the form says: the clerk decides.
    const QString guardar_e_imprimir = QStringLiteral("Guardar e imprimir");
    const QString imprimir_guardado = QStringLiteral("Imprimir lo guardado");
    const QString cancelar = QStringLiteral("Cancelar");
    // A new order gets no "Imprimir lo guardado" button because nothing is stored yet; that answer
    // therefore implies that `elegido` has a value.
    const QString respuesta =
        elegido
            ? dialogos::elegir(QStringLiteral("Imprimir"),
                               QStringLiteral("La orden #%1 tiene cambios sin guardar, que no saldrían en el "
                                              "documento. ¿Guardarlos antes de imprimir?")
                                   .arg(*elegido),
                               {guardar_e_imprimir, imprimir_guardado, cancelar})
            : dialogos::elegir(
                  QStringLiteral("Imprimir"),
                  QStringLiteral("La orden nueva aún no está guardada. ¿Guardarla e imprimirla?"),
                  {guardar_e_imprimir, cancelar});
    if (respuesta == imprimir_guardado)
        return elegido;
    if (respuesta != guardar_e_imprimir) {
        mesa_.mostrar_mensaje(QStringLiteral("No se imprimió la orden."), Mesa::Aviso::nota);
        return std::nullopt;
    }
    // A save that stopped yields nothing, and nothing is printed. One that stored the order but
    // not its details still yields an Id, so the sheet is printed with what the store holds.
    guardada = guardado_.guardar();
    return guardada ? std::optional(guardada->id) : std::nullopt;
}

void ImpresionOrden::imprimir_orden(std::int64_t id, const std::optional<Guardada>& guardada)
{
    // The line is read back further down as the workshop notice. Left uncleared, the save's text
    // would be taken for one and appear twice.
    if (guardada)
        mesa_.linea().limpiar();
    const auto imprimir = [&] {
        // Printed as stored now, not as the form or the list show it.
        std::optional<store::Registro> guardado;
        std::optional<store::DetallesGuardados> detalles;
        espera::esperar(QStringLiteral("Leyendo la orden #%1…").arg(id), [&](std::stop_token) {
            guardado = mesa_.almacen().leer(id);
            if (guardado)
                detalles = mesa_.almacen().leer_detalles(id);
        });
        if (!guardado) {
            // Puts back what the save said, which was cleared above and would otherwise be lost.
            if (guardada)
                mesa_.mostrar_mensaje(guardada->dicho, guardada->aviso);
            return;
        }
        const store::Registro& registro = *guardado;
        // The logo is judged as start-up judged it, by decoding it whole: the document only embeds it.
        leer_logo();
        const DatosTaller taller = datos_taller_para_imprimir(mesa_, ajuste_);
        const LecturaTaller del_puesto = leer_datos_taller(ruta_datos_taller(ajuste_));
        const AjustesImpresion& ajustes = del_puesto.impresion;
        const std::optional<int> dias_garantia = del_puesto.avisos.dias_garantia;
        // The last argument is true when there was no save or when it ended in a plain note, so an
        // earlier warning is not hidden by a good print.
        if (ajustes.destino != DestinoImpresion::pdf) {
            // Sent aside: the message line tells how it went, after what saving it said.
            impresoras_.imprimir_orden(registro, taller, detalles ? &*detalles : nullptr, dias_garantia,
                                       ajustes, guardada ? guardada->dicho : QString(),
                                       !guardada || guardada->aviso == Mesa::Aviso::nota);
            return;
        }
        // A damaged taller.ini has been said already; the result of printing goes before it.
        const QString aviso_taller = mesa_.linea().texto();
        const std::vector<unsigned char> pdf =
            componer_pdf_orden(registro, taller, detalles ? &*detalles : nullptr, dias_garantia,
                               ajustes.dos_copias ? HojaOrden::dos_copias : HojaOrden::una_copia);
        const bool visor = publicar_pdf_orden(registro.id, pdf);
        QString hecho =
            QStringLiteral("PDF generado: ") + QString::fromStdString(nombre_archivo_orden(registro.id));
        if (!visor)
            hecho += QStringLiteral("; no se pudo abrir el visor");
        if (!aviso_taller.isEmpty())
            hecho += QStringLiteral(". ") + aviso_taller;
        // A plain note needs a viewer that opened, no workshop notice and, if there was a save,
        // one without warnings. After a save the text reads like "Orden #12 guardada. PDF
        // generado: …".
        bool bien = visor && aviso_taller.isEmpty();
        if (guardada) {
            hecho = guardada->dicho + QStringLiteral(". ") + hecho;
            bien = bien && guardada->aviso == Mesa::Aviso::nota;
        }
        mesa_.mostrar_mensaje(hecho, bien ? Mesa::Aviso::nota : Mesa::Aviso::error);
    };
    // Once the order is saved, a failure to print must not read as a failure to save, so the
    // wording says which half worked.
    if (guardada)
        seguir_tras(QStringLiteral("La orden #%1 se guardó, pero no se imprimió").arg(id), imprimir);
    else
        imprimir();
}
