/*
 * Saves the chosen order when another machine may have changed it since it was read, and settles
 * the clash with the clerk. actualizar_elegida gives the store the new values along with the copy
 * they were based on; if the store answers that the order has changed, describir_cambios words the
 * differences and the clerk chooses to look, overwrite or leave it. ver_cambios brings list and
 * form to the stored version and keeps the typed text for Ctrl+Z.
 */
#include "dialogos.h"
#include "escritorio.h"
#include "formulario.h"
#include "panel_lista.h"
#include "vigia_cambios.h"

#include "store/columnas.h"
#include "store/escritura.h"

namespace {

constexpr qsizetype largo_maximo_valor = 60;

// Each changed field by its label, with what is stored now, a line each and briefly.
QString describir_cambios(const store::Registro& leido, const store::Registro& guardado)
{
    QStringList lineas;
    for (const int posicion : store::columnas_distintas(leido, guardado)) {
        const store::Columna& columna = store::columnas[static_cast<std::size_t>(posicion)];
        // A column without a label has no name to show the clerk; if only such columns differ, the
        // fallback line below is used.
        if (!columna.etiqueta)
            continue;
        QString valor = QString::fromStdString(store::texto_columna(guardado, posicion)).simplified();
        if (valor.isEmpty())
            valor = QStringLiteral("(vacío)");
        else if (valor.size() > largo_maximo_valor)
            valor = valor.left(largo_maximo_valor) + QChar(0x2026);
        // chopped(1) drops the label's last character before the separator goes in: "Abc:" with
        // the value "x" gives "Abc: x".
        lineas << QString::fromUtf8(columna.etiqueta).chopped(1) + QStringLiteral(": ") + valor;
    }
    // The server's version moved, but whoever saved left every value as it was.
    if (lineas.isEmpty())
        lineas << QStringLiteral("(se guardó de nuevo, con los mismos datos)");
    return lineas.join(QLatin1Char('\n'));
}

} // namespace

Escritorio::Sobrescritura Escritorio::actualizar_elegida(const store::Registro& cambiado)
{
    // The form's copy counts only when it holds this same order; otherwise the chosen row's copy
    // does, so a row must be chosen by then.
    const auto& cargado = formulario_->cargado();
    const store::Leida leida =
        cargado && cargado->id == cambiado.id ? cargado->leida : lista_->leida(*lista_->fila_elegida());
    const store::Escritura escritura = almacen_->actualizar_si_intacta(cambiado, leida);
    switch (escritura.desenlace) {
    case store::Escritura::Desenlace::hecha:
        return Sobrescritura::hecha;
    case store::Escritura::Desenlace::no_existe:
        return Sobrescritura::no_existe;
    case store::Escritura::Desenlace::cambiada:
        break;
    }
    const QString ver = QStringLiteral("Ver cambios");
    const QString guardar_igual = QStringLiteral("Guardar de todos modos");
    const QString cancelar = QStringLiteral("Cancelar");
    const QString respuesta = dialogos::elegir(
        QStringLiteral("Orden modificada"),
        QStringLiteral(
            "Otro equipo modificó la orden #%1 después de que usted la eligiera. Ahora dice:\n%2\n\n"
            "Si guarda de todos modos, lo que usted escribió reemplaza esos datos.")
            .arg(cambiado.id)
            .arg(describir_cambios(leida.registro, escritura.guardada.registro)),
        {ver, guardar_igual, cancelar});
    // This update passes no earlier copy to check against, so it is not stopped by the change just
    // described.
    if (respuesta == guardar_igual)
        return almacen_->actualizar(cambiado) ? Sobrescritura::hecha : Sobrescritura::no_existe;
    if (respuesta == ver)
        ver_cambios(escritura.guardada);
    else
        mostrar_mensaje(
            QStringLiteral("No se guardó la orden #%1: otro equipo la modificó.").arg(cambiado.id),
            Aviso::nota);
    return Sobrescritura::dejada;
}

void Escritorio::ver_cambios(const store::Leida& guardada)
{
    const std::int64_t id = guardada.registro.id;
    // The list's row says what the form will say, and the order stays chosen for the next save; the
    // search and the sort stay as they were.
    vigia_->dar_por_oido();
    lista_->refrescar();
    lista_->restaurar_eleccion(id);
    // restaurar_eleccion blocks the selection's signals, so elegida_ is set by hand; it ends empty
    // when the list does not show the order.
    elegida_ = lista_->id_elegido();
    auto descartados = formulario_->mostrar_guardada(guardada);
    if (descartados) {
        descartados->elegida = elegida_ == id;
        formulario_->guardar_descartados(std::move(*descartados));
    }
    mostrar_mensaje(
        QStringLiteral("La orden #%1 muestra lo que guardó el otro equipo; Ctrl+Z recupera lo que "
                       "usted había escrito.")
            .arg(id),
        Aviso::nota);
    actualizar_estado();
}
