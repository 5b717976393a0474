/*
 * Keeps an INI text as a list of lines with their endings, and beside it an index of which line
 * holds each key and each section header. The constructor splits the text and analizar builds the
 * index; lookups go through the index to a line and decode its value afresh each time. Edits
 * change the lines, never the index, so each edit ends by calling analizar again, since the old
 * positions may no longer hold. The helpers come in pairs, one decoding and one encoding, for keys
 * and for values, and a change to one side usually needs its match in the other.
 */
#include "archivo_ini.h"

#include "texto_pdf.h"

#include <fmt/format.h>

#include <algorithm>
#include <cstdint>

namespace {

bool es_espacio(char letra)
{
    return letra == ' ' || letra == '\t';
}

// The result is a view into the same text, so the string behind it must outlive it.
std::string_view recortar(std::string_view texto)
{
    while (!texto.empty() && (es_espacio(texto.front()) || texto.front() == '\r' || texto.front() == '\n'))
        texto.remove_prefix(1);
    while (!texto.empty() && (es_espacio(texto.back()) || texto.back() == '\r' || texto.back() == '\n'))
        texto.remove_suffix(1);
    return texto;
}

int valor_hexadecimal(char letra)
{
    if (letra >= '0' && letra <= '9')
        return letra - '0';
    if (letra >= 'a' && letra <= 'f')
        return letra - 'a' + 10;
    if (letra >= 'A' && letra <= 'F')
        return letra - 'A' + 10;
    return -1;
}

// "%UXXXX" is a UTF-16 unit and "%XX" a Latin-1 letter, as QSettings writes keys it cannot keep plain.
std::string leer_clave(std::string_view texto)
{
    std::string clave;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        // Looks at the letter after this one, which matters only when this one is '%': "%U00F1"
        // takes four digits from i + 2, "%F1" takes two from i + 1, and both give U+00F1. A '%'
        // without enough hexadecimal digits after it is kept as a plain letter.
        const std::size_t cifras = i + 1 < texto.size() && texto[i + 1] == 'U' ? 4 : 2;
        const std::size_t desde = cifras == 4 ? i + 2 : i + 1;
        std::uint32_t codigo = 0;
        bool escapada = texto[i] == '%' && desde + cifras <= texto.size();
        for (std::size_t j = 0; escapada && j < cifras; ++j) {
            const int cifra = valor_hexadecimal(texto[desde + j]);
            escapada = cifra >= 0;
            codigo = codigo * 16 + static_cast<std::uint32_t>(std::max(cifra, 0));
        }
        if (escapada) {
            clave += codificar_utf8(static_cast<char32_t>(codigo));
            // The loop's own ++i then lands just past the last digit.
            i = desde + cifras - 1;
        } else {
            clave += texto[i];
        }
    }
    return clave;
}

// A plain '=' would end the key too early when analizar splits the line at the first one, so "a=b"
// is written "a%3Db".
std::string escribir_clave(std::string_view clave)
{
    std::string salida;
    for (const char letra : clave) {
        const auto byte = static_cast<unsigned char>(letra);
        if (byte >= 0x80 || letra == '%' || letra == '=' || letra == ';' || letra == '[' || byte < 0x20)
            salida += fmt::format("%{:02X}", byte);
        else
            salida += letra;
    }
    return salida;
}

// The text is decoded, so its length says nothing about the raw line. `comentario` is a position
// in the raw text given to leer_valor, which lets poner cut there.
struct ValorLeido {
    std::string texto;
    // Where an unquoted ";" starts a comment after the value, or the end.
    std::size_t comentario;
};

// As QSettings: quoted parts kept whole, escapes taken in and out of quotes, the unquoted ends of every
// part trimmed, the parts of a list joined with ", ", "@@" for "@" and "@String(...)" for its text.
ValorLeido leer_valor(std::string_view texto)
{
    std::vector<std::string> partes(1);
    std::size_t fijo = 0; // what of the current part no trimming may take
    bool entre_comillas = false;
    std::size_t i = 0;
    const auto cerrar_parte = [&] {
        std::string& parte = partes.back();
        while (parte.size() > fijo && es_espacio(parte.back()))
            parte.pop_back();
    };
    const auto fijar = [&] { fijo = partes.back().size(); };
    for (; i < texto.size(); ++i) {
        const char letra = texto[i];
        std::string& parte = partes.back();
        if (letra == '"') {
            // Either quote fixes what stands before it. In `"a ", b` the closing one sets `fijo`
            // to 2, so the space survives the trimming at the comma and the list reads "a , b".
            entre_comillas = !entre_comillas;
            fijar();
        } else if (letra == '\\' && i + 1 < texto.size()) {
            const char siguiente = texto[++i];
            switch (siguiente) {
            case 'a':
                parte += '\a';
                break;
            case 'b':
                parte += '\b';
                break;
            case 'f':
                parte += '\f';
                break;
            case 'n':
                parte += '\n';
                break;
            case 'r':
                parte += '\r';
                break;
            case 't':
                parte += '\t';
                break;
            case 'v':
                parte += '\v';
                break;
            case 'x': {
                std::uint32_t codigo = 0;
                std::size_t cifras = 0;
                while (cifras < 4 && i + 1 < texto.size() && valor_hexadecimal(texto[i + 1]) >= 0) {
                    codigo = codigo * 16 + static_cast<std::uint32_t>(valor_hexadecimal(texto[++i]));
                    ++cifras;
                }
                parte += codificar_utf8(static_cast<char32_t>(codigo));
                break;
            }
            case '0': {
                std::uint32_t codigo = 0;
                std::size_t cifras = 0;
                // The 0 is already taken, so up to three more digits count: \0101 reads 1, 0, 1 as
                // 64 + 0 + 1 = 65, the letter A.
                while (cifras < 3 && i + 1 < texto.size() && texto[i + 1] >= '0' && texto[i + 1] <= '7') {
                    codigo = codigo * 8 + static_cast<std::uint32_t>(texto[++i] - '0');
                    ++cifras;
                }
                parte += codificar_utf8(static_cast<char32_t>(codigo));
                break;
            }
            default:
                parte += siguiente;
            }
            fijar();
        } else if (!entre_comillas && letra == ';') {
            break;
        } else if (!entre_comillas && letra == ',') {
            cerrar_parte();
            partes.emplace_back();
            fijo = 0;
        } else if (!entre_comillas && es_espacio(letra) && parte.size() == fijo && fijo == 0) {
            // The spaces before a part.
        } else {
            parte += letra;
        }
    }
    cerrar_parte();
    std::string unido;
    for (std::size_t j = 0; j < partes.size(); ++j)
        unido += (j == 0 ? "" : ", ") + partes[j];
    // Runs only for a single part, so a list that starts with "@" is left as it is. "@String("
    // takes 8 letters and ")" one more: "@String(abc)" has 12, and 12 - 9 = 3 are kept from
    // position 8.
    if (partes.size() == 1 && unido.starts_with('@')) {
        if (unido.starts_with("@@"))
            unido.erase(0, 1);
        else if (unido.starts_with("@String(") && unido.ends_with(')'))
            unido = unido.substr(8, unido.size() - 9);
        else if (unido == "@Invalid()")
            unido.clear();
    }
    // This trimming also takes spaces at the ends that quotes had kept, so poner trims its new
    // value too before comparing.
    return {std::string(recortar(unido)), i};
}

// What QSettings reads back as the same text: quoted when a comma, a semicolon, a quote, a backslash,
// a control letter or a space at either end would change it.
std::string escribir_valor(std::string_view valor)
{
    // Doubling the "@" keeps the text from being taken for a marker: "@Invalid()" written plain
    // would be read back as empty.
    std::string texto = valor.starts_with('@') ? "@" + std::string(valor) : std::string(valor);
    const bool con_comillas =
        !texto.empty() && (es_espacio(texto.front()) || es_espacio(texto.back()) ||
                           std::any_of(texto.begin(), texto.end(), [](char letra) {
                               return letra == ',' || letra == ';' || letra == '"' || letra == '\\' ||
                                      static_cast<unsigned char>(letra) < 0x20 || letra == 0x7F;
                           }));
    if (!con_comillas)
        return texto;
    std::string salida = "\"";
    // Control letters without a short escape get exactly four digits, the most leer_valor takes:
    // byte 1 followed by "2" is written \x00012, where a shorter \x12 would be read as one letter.
    for (const char letra : texto) {
        if (letra == '"' || letra == '\\')
            (salida += '\\') += letra;
        else if (letra == '\n')
            salida += "\\n";
        else if (letra == '\t')
            salida += "\\t";
        else if (letra == '\r')
            salida += "\\r";
        else if (static_cast<unsigned char>(letra) < 0x20 || letra == 0x7F)
            salida += fmt::format("\\x{:04x}", static_cast<unsigned char>(letra));
        else
            salida += letra;
    }
    // The closing quote also keeps a value that ends in a backslash from ending the line with it,
    // which would join the next line on.
    return salida + "\"";
}

// The line as read: a final backslash joins the next one.
std::string unir_renglon(std::string_view texto)
{
    std::string unido;
    for (std::size_t i = 0; i < texto.size(); ++i) {
        if (texto[i] == '\\' && i + 1 < texto.size() && (texto[i + 1] == '\n' || texto[i + 1] == '\r')) {
            // Together with the loop's ++i this passes the backslash and the whole line ending,
            // three characters for "\r\n" and two otherwise.
            i += texto[i + 1] == '\r' && i + 2 < texto.size() && texto[i + 2] == '\n' ? 2 : 1;
            continue;
        }
        unido += texto[i];
    }
    return unido;
}

} // namespace

// Takes one line and its ending at a time, so only the last line can be left with an empty `fin`.
// A text that ends in a line ending gets no extra empty line after it.
ArchivoIni::ArchivoIni(std::string_view texto)
{
    std::size_t inicio = 0;
    while (inicio < texto.size()) {
        std::size_t fin = texto.find_first_of("\r\n", inicio);
        Renglon renglon;
        if (fin == std::string_view::npos) {
            renglon.texto = texto.substr(inicio);
            inicio = texto.size();
        } else {
            renglon.texto = texto.substr(inicio, fin - inicio);
            renglon.fin = texto.substr(fin, texto.compare(fin, 2, "\r\n") == 0 ? 2 : 1);
            inicio = fin + renglon.fin.size();
        }
        // The ending between joined lines is kept inside `texto`, so that writing the file out
        // gives the same bytes. The joined line may itself end in a backslash and take in yet
        // another one.
        if (!renglones_.empty() && renglones_.back().texto.ends_with('\\') &&
            !renglones_.back().fin.empty()) {
            Renglon& anterior = renglones_.back();
            anterior.texto += anterior.fin + renglon.texto;
            anterior.fin = renglon.fin;
        } else {
            renglones_.push_back(std::move(renglon));
        }
    }
    analizar();
}

// Entries store positions in `renglones_`, so this must run after any change to the lines. Keys
// before the first header go under an empty section name.
void ArchivoIni::analizar()
{
    entradas_.clear();
    secciones_.clear();
    danado_ = false;
    std::string seccion;
    for (std::size_t i = 0; i < renglones_.size(); ++i) {
        const std::string unido = unir_renglon(renglones_[i].texto);
        const std::string_view linea = recortar(unido);
        if (linea.empty() || linea.front() == ';' || linea.front() == '#')
            continue;
        if (linea.front() == '[') {
            // A header without "]" marks the file as damaged but still opens a section named by
            // the rest of the line, so the keys below it do not fall into the section before.
            const std::size_t cierre = linea.find(']');
            danado_ = danado_ || cierre == std::string_view::npos;
            seccion = leer_clave(
                recortar(linea.substr(1, cierre == std::string_view::npos ? linea.npos : cierre - 1)));
            secciones_.emplace_back(seccion, i);
            continue;
        }
        const std::size_t igual = linea.find('=');
        if (igual == std::string_view::npos) {
            danado_ = true;
            continue;
        }
        entradas_.push_back({seccion, leer_clave(recortar(linea.substr(0, igual))), i});
    }
}

// Searches from the end, so that with a=1 and later a=2 in the same section the second line is the
// one read and rewritten.
std::optional<std::size_t> ArchivoIni::ultima(std::string_view seccion, std::string_view clave) const
{
    for (auto entrada = entradas_.rbegin(); entrada != entradas_.rend(); ++entrada)
        if (entrada->seccion == seccion && entrada->clave == clave)
            return entrada->renglon;
    return std::nullopt;
}

std::optional<std::string> ArchivoIni::valor(std::string_view seccion, std::string_view clave) const
{
    const std::optional<std::size_t> renglon = ultima(seccion, clave);
    if (!renglon)
        return std::nullopt;
    const std::string unido = unir_renglon(renglones_[*renglon].texto);
    // The find cannot fail, since analizar records only lines that have an '=', and it splits at
    // the same first one.
    return leer_valor(std::string_view(unido).substr(unido.find('=') + 1)).texto;
}

std::vector<std::string> ArchivoIni::claves(std::string_view seccion) const
{
    std::vector<std::string> vistas;
    for (const Entrada& entrada : entradas_)
        if (entrada.seccion == seccion &&
            std::find(vistas.begin(), vistas.end(), entrada.clave) == vistas.end())
            vistas.push_back(entrada.clave);
    return vistas;
}

// Added lines follow the first ending found, so a "\r\n" file gets "\r\n"; a text without endings
// gets "\n".
std::string ArchivoIni::fin_nuevo() const
{
    for (const Renglon& renglon : renglones_)
        if (!renglon.fin.empty())
            return renglon.fin;
    return "\n";
}

void ArchivoIni::poner(std::string_view seccion, std::string_view clave, std::string_view valor_nuevo)
{
    // A missing key has no value, which differs even from empty text, so setting it to nothing
    // still adds a line.
    if (valor(seccion, clave) == std::string(recortar(valor_nuevo)))
        return;
    if (const std::optional<std::size_t> renglon = ultima(seccion, clave)) {
        // The key as it was written, and a comment after the value, stay.
        const std::string unido = unir_renglon(renglones_[*renglon].texto);
        std::size_t inicio = unido.find('=') + 1;
        while (inicio < unido.size() && es_espacio(unido[inicio]))
            ++inicio;
        const std::string_view viejo = std::string_view(unido).substr(inicio);
        std::size_t comentario = leer_valor(viejo).comentario;
        // Steps back over the gap before the comment so that it stays too. In `copias = 1  ; nota`
        // the old part is `1  ; nota`, `comentario` goes from 3 to 1, and setting 2 gives `copias
        // = 2  ; nota`.
        while (comentario > 0 && comentario < viejo.size() && es_espacio(viejo[comentario - 1]))
            --comentario;
        // Built from the joined text, so a value spread over several lines by backslashes ends up
        // on one.
        renglones_[*renglon].texto = unido.substr(0, inicio) + escribir_valor(valor_nuevo) +
                                     std::string(viejo.substr(std::min(comentario, viejo.size())));
        analizar();
        return;
    }

    Renglon linea{escribir_clave(clave) + "=" + escribir_valor(valor_nuevo), fin_nuevo()};
    // Becomes the line to insert after: the section's last header, or its last key if that is
    // further down. Blank lines and comments after the last key thus stay below the new one.
    std::optional<std::size_t> despues;
    for (const auto& [nombre, renglon] : secciones_)
        if (nombre == seccion)
            despues = renglon;
    for (const Entrada& entrada : entradas_)
        if (entrada.seccion == seccion)
            despues = despues ? std::max(*despues, entrada.renglon) : entrada.renglon;
    // The file's last line gets its end only when a line comes after it.
    if (!renglones_.empty() && renglones_.back().fin.empty() &&
        (!despues || *despues + 1 == renglones_.size()))
        renglones_.back().fin = fin_nuevo();
    if (despues) {
        renglones_.insert(renglones_.begin() + static_cast<std::ptrdiff_t>(*despues + 1), std::move(linea));
    } else {
        // Sets the new section apart with a blank line, unless the text is empty or already ends
        // in one.
        if (!renglones_.empty() && !recortar(renglones_.back().texto).empty())
            renglones_.push_back({"", fin_nuevo()});
        renglones_.push_back({"[" + escribir_clave(seccion) + "]", fin_nuevo()});
        renglones_.push_back(std::move(linea));
    }
    analizar();
}

void ArchivoIni::quitar(std::string_view seccion, std::string_view clave)
{
    // Goes from the bottom up because erasing a line shifts those after it; the positions still to
    // be visited lie above and stay right. The section's header remains even when its last key
    // goes.
    for (auto entrada = entradas_.rbegin(); entrada != entradas_.rend(); ++entrada)
        if (entrada->seccion == seccion && entrada->clave == clave)
            renglones_.erase(renglones_.begin() + static_cast<std::ptrdiff_t>(entrada->renglon));
    analizar();
}

// With no edits this gives back exactly the text the constructor received.
std::string ArchivoIni::texto() const
{
    std::string salida;
    for (const Renglon& renglon : renglones_)
        salida += renglon.texto + renglon.fin;
    return salida;
}
