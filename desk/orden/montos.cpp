/*
 * Compares an amount as typed with what the store would keep for it, and words the difference.
 * store::monto_guardado gives the stored value; miles_con_punto catches the "15.000" kind, which
 * is a number but not the one a reader sees, and sugerir_monto looks for a spelling the store
 * would read as a number. leer_monto_dudoso returns both readings as text to store, while
 * avisar_monto builds a sentence from the number in words, the stored value and what the total
 * adds.
 */
#include "desk/orden/montos.h"

#include "store/numeros.h"
#include "store/suma.h"

#include <QRegularExpression>

#include <array>
#include <cmath>
#include <string>

namespace {

QString texto_numero(double numero)
{
    // Infinity is worded here, with its sign, and does not reach the store's formatter.
    if (std::isinf(numero))
        return numero > 0 ? QStringLiteral("infinito") : QStringLiteral("menos infinito");
    return QString::fromStdString(store::texto_numero(numero));
}

// 0 to 999, as a number standing alone ("uno", "veintiuno").
QString escribir_centenas(int numero)
{
    // Indexed by the number itself, so the order of the entries matters. Up to 29 each number is a
    // single word; from 30 on the name is put together from two tables.
    static const std::array<const char*, 30> hasta_treinta = {
        "cero",         "uno",         "dos",        "tres",        "cuatro",     "cinco",
        "seis",         "siete",       "ocho",       "nueve",       "diez",       "once",
        "doce",         "trece",       "catorce",    "quince",      "dieciséis",  "diecisiete",
        "dieciocho",    "diecinueve",  "veinte",     "veintiuno",   "veintidós",  "veintitrés",
        "veinticuatro", "veinticinco", "veintiséis", "veintisiete", "veintiocho", "veintinueve"};
    // The first three entries only fill their places: a remainder below 30 comes from the table
    // above, so the index used here is 3 or more.
    static const std::array<const char*, 10> decenas = {
        "", "", "", "treinta", "cuarenta", "cincuenta", "sesenta", "setenta", "ochenta", "noventa"};
    static const std::array<const char*, 10> centenas = {
        "",           "ciento",      "doscientos",  "trescientos", "cuatrocientos",
        "quinientos", "seiscientos", "setecientos", "ochocientos", "novecientos"};
    // 100 alone is "cien", while the table's "ciento" serves 101 to 199, so this case has to leave
    // before the split.
    if (numero == 100)
        return QStringLiteral("cien");
    QStringList partes;
    if (numero >= 100)
        partes << QString::fromUtf8(centenas[static_cast<std::size_t>(numero / 100)]);
    const int resto = numero % 100;
    // Zero is spoken only when it is the whole number: 0 gives "cero", but 200 stops at
    // "doscientos". 45 goes to the other branch and joins "cuarenta" and "cinco" with "y".
    if (resto < 30 && (resto > 0 || numero < 100))
        partes << QString::fromUtf8(hasta_treinta[static_cast<std::size_t>(resto)]);
    else if (resto >= 30)
        partes << (resto % 10 == 0
                       ? QString::fromUtf8(decenas[static_cast<std::size_t>(resto / 10)])
                       : QStringLiteral("%1 y %2").arg(
                             QString::fromUtf8(decenas[static_cast<std::size_t>(resto / 10)]),
                             QString::fromUtf8(hasta_treinta[static_cast<std::size_t>(resto % 10)])));
    return partes.join(QLatin1Char(' '));
}

// Before "mil" or "millones" the number shortens its "uno": "veintiún mil", "un millón".
QString escribir_delante(int numero)
{
    QString texto = escribir_centenas(numero);
    // Tested before the plain "uno", which "veintiuno" also ends in: chopping its last letter
    // would leave it without the accent. 31 takes the second test and gives "treinta y un".
    if (texto.endsWith(QStringLiteral("veintiuno")))
        texto.replace(texto.size() - 9, 9, QStringLiteral("veintiún"));
    else if (texto.endsWith(QStringLiteral("uno")))
        texto.chop(1);
    return texto;
}

// 0 to 999,999; `delante` when "mil" or "millones" follows, so that its "uno" shortens.
QString escribir_miles(int numero, bool delante = false)
{
    const int miles = numero / 1000;
    const int resto = numero % 1000;
    QStringList partes;
    // A single thousand has no number before it: 1500 is "mil quinientos", while 21000 is
    // "veintiún mil".
    if (miles == 1)
        partes << QStringLiteral("mil");
    else if (miles > 1)
        partes << escribir_delante(miles) + QStringLiteral(" mil");
    // With no thousands the rest is written even if it is zero, so 0 still gives "cero". Only this
    // part depends on `delante`; the count of thousands is shortened in any case.
    if (resto > 0 || miles == 0)
        partes << (delante ? escribir_delante(resto) : escribir_centenas(resto));
    return partes.join(QLatin1Char(' '));
}

QString agrupar_miles(std::int64_t numero)
{
    // Negated as unsigned, because the lowest 64-bit value has no positive counterpart in the
    // signed type and negating it there would overflow.
    QString cifras = QString::number(numero < 0 ? -static_cast<std::uint64_t>(numero)
                                                : static_cast<std::uint64_t>(numero));
    // Works from the right, so a dot put in does not shift the places still to come: 1234567 gets
    // its dots at 4 and then at 1. The sign is added afterwards and stays out of the count.
    for (qsizetype i = cifras.size() - 3; i > 0; i -= 3)
        cifras.insert(i, QLatin1Char('.'));
    return numero < 0 ? QLatin1Char('-') + cifras : cifras;
}

} // namespace

QString sugerir_monto(const QString& escrito)
{
    // This form also turns full-width dots, commas and "$" into plain ones and a no-break space
    // into an ordinary one, so it has to come before the removals and searches below.
    QString texto = escrito.normalized(QString::NormalizationForm_KC).trimmed();
    texto.remove(QLatin1Char(' '));
    texto.remove(QLatin1Char('$'));
    const qsizetype punto = texto.lastIndexOf(QLatin1Char('.'));
    const qsizetype coma = texto.lastIndexOf(QLatin1Char(','));
    // The mark further right decides: "1.234,50" becomes "1234.50" here, and "1,234.50" loses its
    // comma in the other branch. With neither mark both positions are -1 and the text stays as it
    // is.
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
    // The rewritten text is put to the store's own reading. Unless a finite number comes back the
    // result is empty, which the callers take as having nothing to suggest.
    const store::Valor valor = store::monto_guardado(texto.toStdString());
    const auto* numero = std::get_if<double>(&valor);
    return numero && std::isfinite(*numero) && !texto.isEmpty() ? texto : QString();
}

QString texto_sumado(const store::Valor& guardado)
{
    if (const auto* numero = std::get_if<double>(&guardado))
        return texto_numero(*numero);
    if (const auto* entero = std::get_if<std::int64_t>(&guardado))
        return QString::number(*entero);
    // valores_en_suma gives the value counted for the text and a second pass words it, so the
    // recursion ends only if that value is not text again.
    if (const auto* texto = std::get_if<std::string>(&guardado))
        return texto_sumado(store::valores_en_suma({*texto}).front());
    return QStringLiteral("0");
}

QString escribir_en_palabras(std::int64_t numero)
{
    // Up to a million millions less one; past that nobody reads an amount in words.
    constexpr std::int64_t millon = 1'000'000;
    // The bound also keeps both halves below a million, which is the range of escribir_miles and
    // fits an int. Negative numbers leave here as digits too.
    if (numero < 0 || numero >= millon * millon)
        return agrupar_miles(numero);
    const auto millones = static_cast<int>(numero / millon);
    const auto resto = static_cast<int>(numero % millon);
    QStringList partes;
    if (millones == 1)
        partes << QStringLiteral("un millón");
    else if (millones > 1)
        partes << escribir_miles(millones, true) + QStringLiteral(" millones");
    // A round million stops at "un millón"; 15000 has no millions and is only its rest, "quince
    // mil"; 0 comes through here for its "cero".
    if (resto > 0 || millones == 0)
        partes << escribir_miles(resto);
    return partes.join(QLatin1Char(' '));
}

std::optional<std::int64_t> miles_con_punto(const QString& escrito)
{
    // Anchored at both ends around a single dot, so "1.234.567", "0.500" and "-15.000" do not
    // match.
    static const QRegularExpression miles(QStringLiteral("^\\s*([1-9][0-9]{0,2})\\.([0-9]{3})\\s*$"));
    const QRegularExpressionMatch encontrado = miles.match(escrito);
    if (!encontrado.hasMatch())
        return std::nullopt;
    // Joins "15" and "000" into 15000; six digits at most, so the conversion cannot overflow.
    return (encontrado.captured(1) + encontrado.captured(2)).toLongLong();
}

std::optional<LecturasMonto> leer_monto_dudoso(const QString& escrito)
{
    // Asked first, because the store keeps such text as a number and the check for text further
    // down would drop it. std::get throws for anything but a double, so the pattern must admit
    // only text that monto_guardado reads as one.
    if (const auto miles = miles_con_punto(escrito)) {
        const store::Valor valor = store::monto_guardado(escrito.toStdString());
        return LecturasMonto{QString::number(*miles), texto_numero(std::get<double>(valor)), false};
    }
    const store::Valor valor = store::monto_guardado(escrito.toStdString());
    // The leading text of a long one is no amount anybody meant to type.
    constexpr qsizetype largo_maximo = 40;
    if (!std::holds_alternative<std::string>(valor) || escrito.size() > largo_maximo)
        return std::nullopt;
    const QString sugerencia = sugerir_monto(escrito);
    // A suggestion equal to the typed text offers no second reading. "8500,50" gives "8500.50", so
    // both are returned.
    if (sugerencia.isEmpty() || sugerencia == escrito.trimmed())
        return std::nullopt;
    return LecturasMonto{sugerencia, escrito, true};
}

std::optional<QString> avisar_monto(const QString& escrito)
{
    if (escrito.isEmpty())
        return std::nullopt; // a price not known yet
    const store::Valor valor = store::monto_guardado(escrito.toStdString());
    const auto* numero = std::get_if<double>(&valor);
    // A finite number counts as it reads and gets no warning, unless it looks like thousands.
    if (numero && std::isfinite(*numero)) {
        const auto miles = miles_con_punto(escrito);
        if (!miles)
            return std::nullopt;
        QString palabras = escribir_en_palabras(*miles);
        // There is a first letter to raise in any case, since the pattern admits nothing below
        // 1000.
        palabras[0] = palabras[0].toUpper();
        const QString guardado = texto_numero(*numero);
        return QStringLiteral("¿%1? Escriba %2; se guardará como %3 y el total lo suma como %3.")
            .arg(palabras, QString::number(*miles), guardado);
    }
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
    // Here and below the texts go in through a single arg call, which fills the markers in one
    // pass: a "%2" typed by the clerk stays as typed inside the quotation.
    if (numero)
        return QStringLiteral("El monto «%1» es demasiado grande: se guardará como infinito y el total lo "
                              "suma como infinito. %2")
            .arg(citado, como);
    return QStringLiteral(
               "El monto «%1» no es un número: se guardará como texto y el total lo suma como %2. %3")
        .arg(citado, texto_sumado(valor), como);
}
