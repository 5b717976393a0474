/*
 * Writes an edited order back only while the stored copy is still the one it was read from, and
 * settles any clash with the clerk. The first write goes out from actualizar; each time the store
 * answers that the order changed, decidir_fusion turns that answer into a merged record, which is
 * written against the copy just reported, or into nothing, which ends the save. The helpers at the
 * top turn records and column positions into the short texts its dialogs show. Choosing to look at
 * the changes leads to ver_cambios, which puts the stored copy in the form and writes nothing.
 */
#include "desk/orden/conflicto_orden.h"

#include "desk/apoyo/dialogos.h"
#include "desk/apoyo/espera.h"
#include "desk/lista/panel_lista.h"
#include "desk/orden/formulario.h"
#include "desk/ventana/mesa.h"

#include "store/columnas.h"
#include "store/escritura.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {

// A value of 75 characters shows its first 60 and an ellipsis, 61 in all; one of exactly 60 shows
// whole.
constexpr qsizetype largo_maximo_valor = 60;

// Drops the last character of the column's label, so that callers put their own punctuation after
// the name. The label must exist and not be empty, as there would be nothing to cut.
QString nombre_campo(int posicion)
{
    return QString::fromUtf8(store::columnas[static_cast<std::size_t>(posicion)].etiqueta).chopped(1);
}

// A value on one line and briefly.
QString valor_breve(const store::Registro& registro, int posicion)
{
    // Line breaks and runs of blanks become single spaces, so a note of several lines cannot break
    // the one-line-per-field list. A value of blanks alone ends up empty and reads "(vacío)".
    QString valor = QString::fromStdString(store::texto_columna(registro, posicion)).simplified();
    if (valor.isEmpty())
        return QStringLiteral("(vacío)");
    if (valor.size() > largo_maximo_valor)
        valor = valor.left(largo_maximo_valor) + QChar(0x2026);
    return valor;
}

QString nombrar_campos(const std::vector<int>& posiciones)
{
    QStringList nombres;
    for (const int posicion : posiciones)
        nombres << nombre_campo(posicion);
    return nombres.join(QStringLiteral(", "));
}

// Each field the other desk changed by its label, with what is stored now, a line each; a field this
// desk changed too says what was typed here beside it.
QString describir_cambios(const store::Registro& leido, const store::Registro& guardado,
                          const store::Registro& cambiado, const std::vector<int>& en_disputa)
{
    QStringList lineas;
    for (const int posicion : store::columnas_distintas(leido, guardado)) {
        // nombre_campo needs a label to shorten, so a column without one is left out.
        if (!store::columnas[static_cast<std::size_t>(posicion)].etiqueta)
            continue;
        QString linea = nombre_campo(posicion) + QStringLiteral(": ") + valor_breve(guardado, posicion);
        // If 100 was read, 120 typed here and 150 saved by the other desk, the line gives 150 and
        // then "(usted escribió: 120)".
        if (std::find(en_disputa.begin(), en_disputa.end(), posicion) != en_disputa.end())
            linea += QStringLiteral(" (usted escribió: %1)").arg(valor_breve(cambiado, posicion));
        lineas << linea;
    }
    // The server's version moved, but whoever saved left every value as it was.
    if (lineas.isEmpty())
        lineas << QStringLiteral("(se guardó de nuevo, con los mismos datos)");
    return lineas.join(QLatin1Char('\n'));
}

} // namespace

ConflictoOrden::ConflictoOrden(Mesa& mesa)
    : mesa_(mesa), formulario_(mesa.formulario()), lista_(mesa.lista()), almacen_(mesa.almacen())
{}

ConflictoOrden::Sobrescritura ConflictoOrden::actualizar(const store::Registro& cambiado,
                                                         const std::function<void(std::stop_token)>& despues)
{
    const auto& cargado = formulario_.cargado();
    // The copy to compare with is the one the clerk edited from: the form's when it holds this
    // order, otherwise the list's. In the second case a row must be chosen, since fila_elegida is
    // dereferenced without a check.
    const store::Leida leida =
        cargado && cargado->id == cambiado.id ? cargado->leida : lista_.leida(*lista_.fila_elegida());
    const QString guardando = QStringLiteral("Guardando la orden #%1…").arg(cambiado.id);
    store::Escritura escritura;
    // The outcome comes back through the captured escritura, which is read only after esperar
    // returns. As a write that is done ends the loop below, `despues` runs at most once per call,
    // and not at all for a refused write.
    const auto escribir = [&](const store::Registro& registro, const store::Leida& sobre,
                              std::stop_token parar) {
        escritura = almacen_.actualizar_si_intacta(registro, sobre, parar);
        if (escritura.desenlace == store::Escritura::Desenlace::hecha && despues)
            despues(std::move(parar));
    };
    espera::esperar(
        guardando, [&](std::stop_token parar) { escribir(cambiado, leida, std::move(parar)); }, true);
    // Each write checks again: a change made while a box was open is asked about, never overwritten.
    while (escritura.desenlace == store::Escritura::Desenlace::cambiada) {
        // Every round merges again from the first copy read and the clerk's original typing, not
        // from the previous merge, so a further change by another desk asks about the disputed
        // fields anew.
        std::optional<store::Registro> fusionado =
            decidir_fusion(leida.registro, cambiado, escritura.guardada);
        if (!fusionado)
            return Sobrescritura::dejada;
        // Copied because escribir assigns to escritura. The merged record has to be checked
        // against the very copy it was merged with; if yet another save slips in, the store
        // answers cambiada and the loop goes round.
        const store::Leida guardada = escritura.guardada;
        espera::esperar(
            guardando, [&](std::stop_token parar) { escribir(*fusionado, guardada, std::move(parar)); },
            true);
    }
    // The loop has ruled out cambiada, so whatever is not hecha is told as an order that does not
    // exist.
    return escritura.desenlace == store::Escritura::Desenlace::hecha ? Sobrescritura::hecha
                                                                     : Sobrescritura::no_existe;
}

std::optional<store::Registro> ConflictoOrden::decidir_fusion(const store::Registro& leido,
                                                              const store::Registro& cambiado,
                                                              const store::Leida& guardada)
{
    // Three-way merge: what was read, what was typed and what is stored now. The positions in
    // en_disputa are the ones the clerk must settle one by one below.
    store::Fusion fusion = store::fusionar(leido, cambiado, guardada.registro);
    const QString ver = QStringLiteral("Ver cambios");
    const QString guardar_igual = QStringLiteral("Guardar de todos modos");
    const QString cancelar = QStringLiteral("Cancelar");
    QString consecuencia;
    if (fusion.en_disputa.empty())
        consecuencia = QStringLiteral("Si guarda de todos modos, se guardan los campos que usted cambió y lo "
                                      "demás queda como lo dejó el otro equipo.");
    else
        consecuencia =
            QStringLiteral("Los dos equipos cambiaron %1. Si guarda de todos modos, se guardan los "
                           "demás campos que usted cambió y se le pregunta qué queda en %2.")
                .arg(nombrar_campos(fusion.en_disputa), fusion.en_disputa.size() == 1
                                                            ? QStringLiteral("ese campo")
                                                            : QStringLiteral("cada uno"));
    // The two texts go in with a single arg call, which replaces both places at once; chained
    // calls would take a "%3" inside a stored value for a placeholder.
    const QString respuesta = dialogos::elegir(
        QStringLiteral("Orden modificada"),
        QStringLiteral(
            "Otro equipo modificó la orden #%1 después de que usted la eligiera. Ahora dice:\n%2\n\n%3")
            .arg(cambiado.id)
            .arg(describir_cambios(leido, guardada.registro, cambiado, fusion.en_disputa), consecuencia),
        {ver, guardar_igual, cancelar});
    if (respuesta == ver) {
        ver_cambios(guardada);
        return std::nullopt;
    }
    // Any answer but saving counts as cancelling, and the clerk is told that nothing was written.
    if (respuesta != guardar_igual) {
        mesa_.mostrar_mensaje(
            QStringLiteral("No se guardó la orden #%1: otro equipo la modificó.").arg(cambiado.id),
            Mesa::Aviso::nota);
        return std::nullopt;
    }
    const QString mio = QStringLiteral("Lo que escribí yo");
    const QString suyo = QStringLiteral("Lo del otro equipo");
    // The choices go only into the local fusion, so cancelling at the second disputed field also
    // drops the answer given for the first and leaves the store untouched.
    for (const int posicion : fusion.en_disputa) {
        const QString eleccion = dialogos::elegir(
            QStringLiteral("Cambiado en los dos equipos"),
            QStringLiteral("%1 de la orden #%2\nUsted escribió: %3\nEl otro equipo guardó: %4\n\n¿Qué queda?")
                .arg(nombre_campo(posicion))
                .arg(cambiado.id)
                .arg(valor_breve(cambiado, posicion), valor_breve(guardada.registro, posicion)),
            {mio, suyo, cancelar});
        // Only "mine" changes the merged record; "theirs" needs no step, as the merge is taken to
        // hold the stored value for a disputed field already.
        if (eleccion == mio) {
            store::tomar_mio(fusion.registro, cambiado, posicion);
        } else if (eleccion != suyo) {
            mesa_.mostrar_mensaje(
                QStringLiteral("No se guardó la orden #%1: otro equipo la modificó.").arg(cambiado.id),
                Mesa::Aviso::nota);
            return std::nullopt;
        }
    }
    return fusion.registro;
}

void ConflictoOrden::ver_cambios(const store::Leida& guardada)
{
    const std::int64_t id = guardada.registro.id;
    // The list's row says what the form will say, and the order stays chosen for the next save; the
    // search and the sort stay as they were.
    mesa_.refrescar_lista();
    lista_.restaurar_eleccion(id);
    mesa_.tomar_eleccion();
    // What the form was showing comes back if there was unsaved typing to keep. It is marked with
    // whether this order is the chosen one, which is why the choice is restored and taken before
    // this point, and then handed to the form for Ctrl+Z.
    auto descartados = formulario_.mostrar_guardada(guardada);
    if (descartados) {
        descartados->elegida = mesa_.elegida() == id;
        formulario_.guardar_descartados(std::move(*descartados));
    }
    mesa_.mostrar_mensaje(
        QStringLiteral("La orden #%1 muestra lo que guardó el otro equipo; Ctrl+Z recupera lo que "
                       "usted había escrito.")
            .arg(id),
        Mesa::Aviso::nota);
    mesa_.actualizar_estado();
}
