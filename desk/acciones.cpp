/*
 * Carries out what the clerk asks of an order: save, delete, search and print. The actions on one
 * order start from the order the form stands for, put their questions in dialogs, run the store's
 * work inside `espera::esperar` and end with a message. Saving hands back what it stored, and
 * printing uses that to save first and then report both results as one. The members
 * `desaparecida_`, `recien_guardada_` and `eliminada_` carry an order's number from one action to
 * a later one.
 */
#include "dialogos.h"
#include "escritorio.h"
#include "espera.h"
#include "formulario.h"
#include "guardia.h"
#include "imagenes_ventana.h"
#include "montos.h"
#include "panel_lista.h"

#include "document/orden.h"
#include "document/taller.h"
#include "store/columnas.h"

#include <vector>

// The result is dropped because `guardar` shows its own messages; only printing needs to know what
// was saved.
void Escritorio::guardar_o_actualizar_registro()
{
    guardar();
}

// Checks come first, then the question about the amount, then the write, and only then the form
// and list are renewed. An empty answer means that this call stored nothing, so a caller must not
// go on as if it had.
std::optional<Escritorio::Guardada> Escritorio::guardar()
{
    // Settled before any box opens: a number means that order is updated, none means a new one is
    // inserted.
    const std::optional<std::int64_t> elegido = orden_del_formulario();
    store::Registro registro = formulario_->valores();
    if (registro.nombre.empty() || registro.producto.empty() || registro.marca.empty()) {
        dialogos::advertencia(QStringLiteral("Error"),
                              QStringLiteral("Los campos Nombre, Producto y Marca son obligatorios"));
        // Straight to the first field still to fill.
        for (const int posicion : {store::Nombre, store::Producto, store::Marca})
            if (store::texto_columna(registro, posicion).empty()) {
                formulario_->enfocar(posicion);
                break;
            }
        return std::nullopt;
    }
    if (!formulario_->fecha_aceptable()) {
        dialogos::advertencia(QStringLiteral("Error"),
                              QStringLiteral("Fecha Recibido: escriba una fecha como 2026-02-28"));
        formulario_->enfocar_fecha();
        return std::nullopt;
    }
    if (!decidir_monto())
        return std::nullopt;
    // Read again because `decidir_monto` may have put another amount in the form; the first
    // reading would store the old one.
    registro = formulario_->valores();
    // Asked for now, while the form still holds this order: further down it is cleared.
    auto aviso = formulario_->aviso_monto();
    // Said once the order is stored: what was kept, not what will be.
    if (aviso)
        aviso->replace(QStringLiteral("se guardará como"), QStringLiteral("se guardó como"));

    // Committed and closed before any box shows: the box then reports what is really stored, and
    // no write lock is held while it waits for the user.
    QString mensaje;
    QString hecho;
    std::int64_t id = 0;
    if (elegido) {
        store::Registro cambiado = registro;
        cambiado.id = id = *elegido;
        const Sobrescritura sobrescritura = actualizar_elegida(cambiado);
        // The clerk kept the stored order as it was: nothing was written, and the form is left
        // with its typing.
        if (sobrescritura == Sobrescritura::dejada)
            return std::nullopt;
        if (sobrescritura == Sobrescritura::no_existe) {
            decir_desaparecida(id);
            return std::nullopt;
        }
        mensaje = QStringLiteral("Registro actualizado correctamente");
        hecho = QStringLiteral("Orden #%1 actualizada").arg(id);
    } else {
        // `id` is filled by the lambda and used right after, so the wait must not return before
        // the insertion has ended.
        espera::esperar(
            QStringLiteral("Guardando la orden…"),
            [&](std::stop_token parar) { id = almacen_->insertar(registro, std::move(parar)); }, true);
        mensaje = QStringLiteral("Registro insertado correctamente");
        hecho = QStringLiteral("Orden #%1 guardada").arg(id);
        // If order #7 was gone and its typing is stored as #12, both numbers are told. Should the
        // store give #7 again, there is no change of number to explain.
        if (desaparecida_ && *desaparecida_ != id) {
            mensaje += QStringLiteral("\n\nLa orden #%1 ya no existía: se guardó como la orden nueva #%2.")
                           .arg(*desaparecida_)
                           .arg(id);
            hecho = QStringLiteral("Orden #%1 guardada como nueva (la #%2 ya no existía)")
                        .arg(id)
                        .arg(*desaparecida_);
        }
    }
    // From here on the order is stored. A failure while renewing the window must not read as a
    // failed save, or the clerk would store the order twice; hence the text handed over with these
    // steps.
    seguir_tras(QStringLiteral("La orden se guardó, pero no se pudo volver a cargar la lista"), [&] {
        dialogos::informacion(QStringLiteral("Éxito"), mensaje);
        cargar_registros();
        limpiar_campos();
        mostrar_orden(id);
    });
    // Until something else is typed or chosen, Ctrl+P prints it.
    recien_guardada_ = id;
    actualizar_estado();
    // A notice about the amount is joined to the result, as in "Orden #12 guardada. ...", and
    // raises the message to `Aviso::error` although the order was stored. Printing takes over both
    // text and level.
    Guardada guardada{id, aviso ? hecho + QStringLiteral(". ") + *aviso : hecho,
                      aviso ? Aviso::error : Aviso::nota};
    mostrar_mensaje(guardada.dicho, guardada.aviso);
    return guardada;
}

// True means that saving may go on, perhaps with an amount rewritten in the form; false means that
// the clerk wants to correct it. It writes to the form only, never to the store.
bool Escritorio::decidir_monto()
{
    const QString escrito = formulario_->texto_monto();
    // An amount nobody touched is not asked about, so saving another change to an old order does
    // not bring up the question.
    if (!formulario_->monto_cambiado())
        return true;
    const auto lecturas = leer_monto_dudoso(escrito);
    if (!lecturas)
        return true;
    // The button texts are also the answers: the reply is compared with these same strings below,
    // so each is built once and used in both places.
    const QString local = QStringLiteral("Guardar %1").arg(lecturas->local);
    const QString tal_cual = lecturas->tal_cual_es_texto
                                 ? QStringLiteral("Guardar el texto «%1»").arg(escrito)
                                 : QStringLiteral("Guardar %1").arg(lecturas->tal_cual);
    const QString corregir = QStringLiteral("Corregir");
    QString texto;
    if (lecturas->tal_cual_es_texto) {
        // All the texts go in through one `arg` call, which replaces the marks in a single pass.
        // With chained calls a "%2" typed in the amount would be taken for a mark.
        texto = QStringLiteral("El monto «%1» no es un número tal como está escrito: guardado así queda como "
                               "texto y el total lo suma como %2. ¿Guardar %3?")
                    .arg(escrito, texto_sumado(store::Valor(escrito.toStdString())), lecturas->local);
    } else {
        // `toLongLong` gives 0 for anything but a whole number, so `local` has to be plain digits
        // for the words to match it.
        QString palabras = escribir_en_palabras(lecturas->local.toLongLong());
        texto = QStringLiteral("El monto «%1» puede leerse como %2 (%3) o como %4, según se lea el punto. "
                               "¿Cuál se guarda?")
                    .arg(escrito, palabras, lecturas->local, lecturas->tal_cual);
    }
    const QString respuesta =
        dialogos::elegir(QStringLiteral("Monto a Pagar"), texto, {local, tal_cual, corregir}, local);
    if (respuesta == local) {
        formulario_->poner_monto(lecturas->local);
        return true;
    }
    if (respuesta == tal_cual) {
        // When the text is kept as typed, the form already holds it and there is nothing to put.
        if (!lecturas->tal_cual_es_texto)
            formulario_->poner_monto(lecturas->tal_cual);
        return true;
    }
    // Any reply other than the two that save ends here, so an unexpected one stores nothing.
    formulario_->enfocar(store::Monto);
    mostrar_mensaje(QStringLiteral("No se guardó la orden: corrija el monto y vuelva a guardar."),
                    Aviso::nota);
    return false;
}

void Escritorio::decir_desaparecida(std::int64_t id)
{
    // Deleted meanwhile by another program: the typing stays, no longer tied to it, so that the next
    // "Guardar" stores it anew and says so.
    dialogos::advertencia(QStringLiteral("Advertencia"), QStringLiteral("El registro ya no existe."));
    const auto& cargado = formulario_->cargado();
    // Only the form that still holds this very order is untied. `guardar` reads `desaparecida_`
    // later, to say that the order was stored under a new number.
    if (cargado && cargado->id == id) {
        formulario_->desligar();
        desaparecida_ = id;
    }
    cargar_registros();
    mostrar_mensaje(
        QStringLiteral("La orden #%1 ya no existe: otro equipo la eliminó. Lo escrito sigue en el "
                       "formulario; Guardar lo guarda como orden nueva.")
            .arg(id),
        Aviso::error);
}

void Escritorio::eliminar_registro()
{
    const std::optional<std::int64_t> elegido = orden_del_formulario();
    if (!elegido) {
        dialogos::advertencia(QStringLiteral("Advertencia"),
                              QStringLiteral("Selecciona un registro para eliminar."));
        return;
    }
    const std::int64_t id = *elegido;
    // Named as the list shows it, or as the form does when a search left it out.
    QString nombre;
    QString producto;
    // The selected row serves only if it is the order the form stands for; otherwise the question
    // would name one order and delete another.
    if (const auto fila = lista_->fila_elegida(); fila && lista_->id_elegido() == id) {
        nombre = lista_->texto(*fila, store::Nombre);
        producto = lista_->texto(*fila, store::Producto);
    } else {
        // Rests on the form having an order loaded whenever the list does not show the chosen one.
        const store::Registro& leido = formulario_->cargado()->leida.registro;
        nombre = QString::fromStdString(leido.nombre);
        producto = QString::fromStdString(leido.producto);
    }
    // The number goes in first and both texts together after it. With one `arg` per text, a
    // client's name holding "%3" would swallow the product.
    const QString cual = QStringLiteral("Orden #%1 · %2 · %3").arg(id).arg(nombre, producto);
    if (!dialogos::preguntar(QStringLiteral("Confirmación"),
                             QStringLiteral("¿Estás seguro de que deseas eliminar este registro?"), cual))
        return;
    bool eliminada = false;
    espera::esperar(
        QStringLiteral("Eliminando la orden #%1…").arg(id),
        [&](std::stop_token parar) { eliminada = almacen_->eliminar(id, std::move(parar)); }, true);
    // The store answers false when it had no such order left, which is treated as in `guardar`:
    // another program was faster.
    if (!eliminada) {
        // Nothing was deleted here, so nothing is reported done.
        decir_desaparecida(id);
        return;
    }
    // The deletion is done by now, so trouble with the list is told as that and not as a failed
    // deletion.
    seguir_tras(QStringLiteral("La orden se eliminó, pero no se pudo volver a cargar la lista"), [&] {
        cargar_registros();
        limpiar_campos();
        dialogos::informacion(QStringLiteral("Éxito"), QStringLiteral("Registro eliminado correctamente"));
    });
    // Keeps the number for the Ctrl+Z that the message offers.
    eliminada_ = id;
    eliminada_sin_escribir_ = true;
    mostrar_mensaje(QStringLiteral("Orden #%1 eliminada · Ctrl+Z la recupera").arg(id), Aviso::nota);
}

// A search with a title asks for its text first; one without goes straight to the list with a
// column and no text. The word for "all" leaves the filter as it was created, with no text either.
void Escritorio::buscar(const Busqueda& busqueda)
{
    store::Filtro filtro;
    if (busqueda.titulo) {
        // A cancelled or empty answer changes nothing.
        auto respuesta =
            dialogos::pedir_texto(QString::fromUtf8(busqueda.titulo), QString::fromUtf8(busqueda.pregunta),
                                  busqueda.ofrece_opciones ? estado_opciones : QStringList{});
        if (!respuesta || respuesta->isEmpty())
            return;
        // The answer is used exactly as typed; one word may list every order instead.
        if (!busqueda.palabra_todos || *respuesta != QLatin1String(busqueda.palabra_todos))
            filtro = {busqueda.buscada, respuesta->toStdString()};
    } else {
        filtro.columna = busqueda.buscada;
    }
    // The store refuses a longer text; the list is kept rather than emptied by the failure.
    if (filtro.texto.size() > store::largo_maximo_busqueda) {
        // The size is counted in UTF-8 bytes, and an accented letter takes two, which is why the
        // message promises fewer letters with accents.
        mostrar_mensaje(QStringLiteral("No se buscó: el texto buscado es demasiado largo (como mucho %1 "
                                       "letras sin acentos, menos con acentos).")
                            .arg(store::largo_maximo_busqueda),
                        Aviso::error);
        return;
    }
    // Loaded before the note below is considered, since that depends on the new count and on the
    // line being still empty; a message already there is not replaced.
    cargar_sin_perder(filtro);
    // The button matches as the store's LIKE does; the search field also reads past accents.
    if (!filtro.texto.empty() && lista_->cantidad_listada() == 0 && linea_->texto().isEmpty())
        mostrar_mensaje(
            QStringLiteral("Ninguna orden tiene «%1» en %2 tal como está escrito. El campo de "
                           "búsqueda (Ctrl+F) no distingue acentos ni mayúsculas: pruebe allí.")
                .arg(QString::fromStdString(filtro.texto),
                     QString::fromUtf8(store::columnas[static_cast<std::size_t>(filtro.columna)].encabezado)),
            Aviso::nota);
}

void Escritorio::imprimir_registro()
{
    // Filled only when printing had to save first; it lets `imprimir_orden` tell both outcomes in
    // one message.
    std::optional<Guardada> guardada;
    if (const auto id = decidir_que_imprimir(guardada))
        imprimir_orden(*id, guardada);
}

std::optional<std::int64_t> Escritorio::decidir_que_imprimir(std::optional<Guardada>& guardada)
{
    const std::optional<std::int64_t> elegido = orden_del_formulario();
    const auto& cargado = formulario_->cargado();
    // Typing counts when no order is chosen, as it is then a new one, or when it belongs to the
    // chosen order. With #12 edited in the form but #15 chosen, #15 is printed without a question.
    const bool cambios = formulario_->hay_cambios() && (!elegido || (cargado && cargado->id == *elegido));
    if (!cambios) {
        if (elegido)
            return elegido;
        // With nothing chosen and nothing typed, the order saved last is the one meant.
        if (recien_guardada_)
            return recien_guardada_;
        dialogos::advertencia(QStringLiteral("Advertencia"),
                              QStringLiteral("No se ha seleccionado ningún elemento."));
        return std::nullopt;
    }
    // The paper would not say what the form says: the clerk decides.
    const QString guardar_e_imprimir = QStringLiteral("Guardar e imprimir");
    const QString imprimir_guardado = QStringLiteral("Imprimir lo guardado");
    const QString cancelar = QStringLiteral("Cancelar");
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
    // This button is offered only when an order is chosen, so `elegido` holds a number here.
    if (respuesta == imprimir_guardado)
        return elegido;
    if (respuesta != guardar_e_imprimir) {
        mostrar_mensaje(QStringLiteral("No se imprimió la orden."), Aviso::nota);
        return std::nullopt;
    }
    // When saving is refused or given up, nothing is printed, since the paper would lack the
    // changes the clerk asked to include.
    guardada = guardar();
    return guardada ? std::optional(guardada->id) : std::nullopt;
}

void Escritorio::imprimir_orden(std::int64_t id, const std::optional<Guardada>& guardada)
{
    // What `guardar` said is still in the line. Left there, it would be taken below for a notice
    // about the workshop's data and appear twice in the joined message.
    if (guardada)
        linea_->limpiar();
    // Kept as a lambda because the same steps run in two ways: after a save they go through
    // `seguir_tras`, so that a failure still says the order was stored; otherwise a failure goes
    // to the caller as it is.
    const auto imprimir = [&] {
        // Printed as stored now, not as the form or the list show it.
        std::optional<store::Registro> guardado;
        espera::esperar(QStringLiteral("Leyendo la orden #%1…").arg(id),
                        [&](std::stop_token) { guardado = almacen_->leer(id); });
        if (!guardado) {
            // The line was cleared above, so the result of saving is put back: it holds even if
            // the order vanished before it could be read.
            if (guardada)
                mostrar_mensaje(guardada->dicho, guardada->aviso);
            return;
        }
        const store::Registro& registro = *guardado;
        // The logo is judged as start-up judged it, by decoding it whole: the document only embeds it.
        leer_logo();
        // Has to come before the line is read, as it may be what leaves the notice there, and
        // `mostrar_mensaje` replaces the text at the end.
        const DatosTaller taller = datos_taller_para_imprimir();
        // A damaged taller.ini has been said already; the result of printing goes before it.
        const QString aviso_taller = linea_->texto();
        const std::vector<unsigned char> pdf = componer_pdf_orden(registro, taller);
        const bool visor = publicar_pdf_orden(registro.id, pdf);
        QString hecho =
            QStringLiteral("PDF generado: ") + QString::fromStdString(nombre_archivo_orden(registro.id));
        if (!visor)
            hecho += QStringLiteral("; no se pudo abrir el visor");
        if (!aviso_taller.isEmpty())
            hecho += QStringLiteral(". ") + aviso_taller;
        // One shortcoming is enough to show the whole message as an error: a viewer that did not
        // open, a notice about the workshop or a doubtful amount, even though the PDF was made.
        bool bien = visor && aviso_taller.isEmpty();
        if (guardada) {
            hecho = guardada->dicho + QStringLiteral(". ") + hecho;
            bien = bien && guardada->aviso == Aviso::nota;
        }
        mostrar_mensaje(hecho, bien ? Aviso::nota : Aviso::error);
    };
    if (guardada)
        seguir_tras(QStringLiteral("La orden #%1 se guardó, pero no se imprimió").arg(id), imprimir);
    else
        imprimir();
}
