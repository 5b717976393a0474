/*
 * Tells whether the form holds unsaved typing, says so in the line about the current order, puts
 * dropped typing back, and judges the typed price. The shared reference is cargado_, the loaded
 * order's id and texts: hay_cambios compares the form with it, or with a blank form when nothing
 * is loaded. Changes in the fields call actualizar_estado, and those in the price also
 * comprobar_monto, even when code rather than the user sets the text.
 */
#include "escritorio.h"

#include "campo_fecha.h"
#include "formulario.h"
#include "modelo_registros.h"

#include "store/columnas.h"
#include "store/numeros.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QStyle>
#include <QTableView>

#include <cmath>

QStringList Escritorio::textos_formulario() const
{
    QStringList textos;
    for (const auto& valor : store::parametros_valores(valores()))
        textos << QString::fromStdString(std::get<std::string>(valor));
    return textos;
}

// Whether the form holds typing that "Nuevo" or choosing a row would throw away.
bool Escritorio::hay_cambios() const
{
    // These texts were read back from the fields after loading, so whatever a field does to a
    // stored text does not count as typing.
    if (cargado_)
        return textos_formulario() != cargado_->textos;
    // Must match, in order and number, what textos_formulario returns, and the state
    // limpiar_campos leaves; one entry too few and a blank form would always count as changed.
    const QStringList vacio = {fecha_actual_.toString(QString::fromLatin1(CampoFecha::patron)),
                               {},
                               {},
                               {},
                               {},
                               {},
                               estado_opciones.front(),
                               {}};
    return textos_formulario() != vacio;
}

void Escritorio::actualizar_estado()
{
    QString texto;
    const auto fila = fila_elegida();
    if (fila) {
        const std::int64_t id = modelo->id(*fila);
        texto = QStringLiteral("Orden #%1").arg(id);
        // While another order's texts are being put in, cargado_ still names the former one, and
        // the ids differ.
        if (cargado_ && cargado_->id == id && hay_cambios())
            texto += QStringLiteral(" · cambios sin guardar");
    } else if (cargado_) {
        // A reload left nothing chosen: "Guardar" stores these texts as a new order.
        texto = QStringLiteral("Nueva orden · con los datos de #%1").arg(cargado_->id);
    } else {
        texto = QStringLiteral("Nueva orden");
    }
    orden_actual_label->setText(texto);
}

void Escritorio::recuperar_descartados()
{
    if (!descartados_)
        return;
    const Descartados recuperados = *descartados_;
    // Emptied first, so the same typing is recovered only once.
    descartados_.reset();
    // Blocked until the end, so that nothing listening to the selection reacts to it; the view is
    // not told either, hence the explicit repaint below.
    const QSignalBlocker sin_aviso(tree->selectionModel());
    tree->selectionModel()->clearSelection();
    // elegida is set only when origen holds an order. If that order is no longer listed, no row is
    // chosen and the form counts as a new order with its data.
    if (recuperados.elegida)
        if (const auto fila = modelo->fila_de_id(recuperados.origen->id)) {
            const QModelIndex indice = modelo->index(*fila, 0);
            tree->selectionModel()->select(indice,
                                           QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            tree->selectionModel()->setCurrentIndex(indice, QItemSelectionModel::NoUpdate);
            tree->scrollTo(indice);
        }
    // The reference is what was loaded, not the recovered texts, so these still count as unsaved.
    cargado_ = recuperados.origen;
    for (int i = 0; i < store::columnas_valores; ++i)
        poner_texto(store::orden_valores[static_cast<std::size_t>(i)], recuperados.textos[i]);
    tree->viewport()->update();
    // Comes after the texts, since putting the price back runs comprobar_monto, which may write on
    // the same line.
    mostrar_mensaje(QStringLiteral("Se recuperaron los cambios sin guardar."), Aviso::nota);
    actualizar_estado();
}

QString sugerir_monto(const QString& escrito)
{
    // Normalizing comes first because it also turns no-break spaces into the plain ones removed
    // next.
    QString texto = escrito.normalized(QString::NormalizationForm_KC).trimmed();
    texto.remove(QLatin1Char(' '));
    texto.remove(QLatin1Char('$'));
    const qsizetype punto = texto.lastIndexOf(QLatin1Char('.'));
    const qsizetype coma = texto.lastIndexOf(QLatin1Char(','));
    // "1.234,50" has its comma last and gives "1234.50"; "1,234,567" gives "1234567"; "1,234.50"
    // takes the other branch and also gives "1234.50".
    if (coma > punto) {
        texto.remove(QLatin1Char('.'));
        // One comma is the decimal point; several are only grouping.
        if (texto.count(QLatin1Char(',')) == 1)
            texto.replace(QLatin1Char(','), QLatin1Char('.'));
        else
            texto.remove(QLatin1Char(','));
    } else {
        texto.remove(QLatin1Char(','));
    }
    // Tried with the same conversion aviso_monto uses, so a suggestion never draws the warning
    // again.
    const store::Valor valor = store::monto_guardado(texto.toStdString());
    const auto* numero = std::get_if<double>(&valor);
    return numero && std::isfinite(*numero) && !texto.isEmpty() ? texto : QString();
}

std::optional<QString> Escritorio::aviso_monto(const QString& escrito) const
{
    if (escrito.isEmpty())
        return std::nullopt; // a price not known yet
    const store::Valor valor = store::monto_guardado(escrito.toStdString());
    if (const auto* numero = std::get_if<double>(&valor); numero && std::isfinite(*numero))
        return std::nullopt;
    // No amount is longer than a few dozen characters: a longer text is no number, and the line quotes
    // only its start (a stored megabyte would take seconds to lay out there).
    constexpr qsizetype largo_citado = 40;
    const QString citado =
        escrito.size() > largo_citado ? escrito.left(largo_citado) + QChar(0x2026) : escrito;
    const QString sugerencia = escrito.size() > largo_citado ? QString() : sugerir_monto(escrito);
    const QString como =
        sugerencia.isEmpty()
            ? QStringLiteral("Escriba solo cifras, con un punto para los decimales (como 12.50)")
            : QStringLiteral("Escriba %1").arg(sugerencia);
    if (std::holds_alternative<double>(valor))
        return QStringLiteral("El monto «%1» es demasiado grande: se guardará como infinito y el total no "
                              "tendrá sentido. %2")
            .arg(citado, como);
    // Both places are filled in one pass, so a typed "%2" is quoted as it stands.
    return QStringLiteral("El monto «%1» no es un número: se guardará como texto y el total no lo sumará. %2")
        .arg(citado, como);
}

void Escritorio::comprobar_monto()
{
    if (!mensaje_label)
        return;
    auto* monto = static_cast<QLineEdit*>(campos[store::Monto]);
    const auto aviso = aviso_monto(monto->text());
    // Said the moment it happens; nothing stored changes because of it.
    if (monto->property("invalido").toBool() != aviso.has_value()) {
        // A style rule that depends on a property is applied again only after unpolish and polish;
        // doing it just on a change spares the work at every key.
        monto->setProperty("invalido", aviso.has_value());
        monto->style()->unpolish(monto);
        monto->style()->polish(monto);
    }
    // Only this check's own message is cleared, known by its first words, which must stay the same
    // as in aviso_monto.
    if (aviso)
        mostrar_mensaje(*aviso, Aviso::error);
    else if (mensaje_label->text().startsWith(QStringLiteral("El monto «")))
        limpiar_mensaje();
}
