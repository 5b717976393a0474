/*
 * Reads and writes the one text that says where the orders are kept, either a file path or a libpq
 * connection. The text is stored as given and parsed anew on each question, so nothing cached can
 * disagree with it. Whether it names a server is decided first, since the other readings depend on
 * that; a URI then goes through its own host reader and keywords through a parser that yields a
 * map or nothing. Text built from the dialog's fields is quoted so that this parser gives the same
 * values back.
 */
#include "ajuste.h"

#include "almacen.h"

#include <cctype>
#include <utility>

namespace store {

namespace {

// The cast to unsigned char is needed because std::isspace is undefined for negative values, which
// the bytes of accented UTF-8 letters can be. Text made only of spaces comes back empty.
std::string recortar(const std::string& texto)
{
    std::size_t inicio = 0;
    std::size_t fin = texto.size();
    while (inicio < fin && std::isspace(static_cast<unsigned char>(texto[inicio])))
        ++inicio;
    while (fin > inicio && std::isspace(static_cast<unsigned char>(texto[fin - 1])))
        --fin;
    return texto.substr(inicio, fin - inicio);
}

// Quotes and backslashes get a backslash before them, which claves() takes off again: a'b becomes
// 'a\'b'. An empty value becomes '', still a value to the parser.
std::string citar(const std::string& valor)
{
    std::string citado = "'";
    for (const char letra : valor) {
        if (letra == '\'' || letra == '\\')
            citado += '\\';
        citado += letra;
    }
    return citado + "'";
}

bool es_uri(const std::string& texto)
{
    return texto.starts_with("postgresql://") || texto.starts_with("postgres://");
}

} // namespace

Ajuste::Ajuste(std::string texto) : texto_(std::move(texto)) {}

// Host "mostrador", port 5433 and base "taller" give host='mostrador' port=5433 dbname='taller'.
Ajuste Ajuste::de_servidor(const Servidor& servidor)
{
    std::string texto = "host=" + citar(recortar(servidor.host));
    if (servidor.puerto != 5432)
        texto += " port=" + std::to_string(servidor.puerto);
    texto += " dbname=" + citar(recortar(servidor.base));
    if (const std::string usuario = recortar(servidor.usuario); !usuario.empty())
        texto += " user=" + citar(usuario);
    return Ajuste(std::move(texto));
}

bool Ajuste::es_servidor() const
{
    // Keywords ("host=... dbname=...", "service=...") are what a file name of the program's own never has.
    return es_uri(texto_) || texto_.find('=') != std::string::npos;
}

std::optional<Ajuste::Servidor> Ajuste::servidor() const
{
    if (!es_servidor() || es_uri(texto_))
        return std::nullopt;
    const auto leidas = claves();
    if (!leidas)
        return std::nullopt;
    Servidor servidor;
    for (const auto& [clave, valor] : *leidas) {
        if (clave == "host") {
            servidor.host = valor;
        } else if (clave == "port") {
            // Five digits at most keep std::stoi from throwing; a list of ports such as
            // "5432,5433" is refused here too.
            if (valor.empty() || valor.size() > 5 ||
                valor.find_first_not_of("0123456789") != std::string::npos)
                return std::nullopt;
            servidor.puerto = std::stoi(valor);
        } else if (clave == "dbname") {
            servidor.base = valor;
        } else if (clave == "user") {
            servidor.usuario = valor;
        } else {
            // One unknown keyword, such as sslmode, rejects the whole setting, because de_servidor
            // would lose it when writing the fields back.
            return std::nullopt;
        }
    }
    return servidor;
}

std::string Ajuste::describir() const
{
    if (!es_servidor())
        return archivo().filename().string();
    std::string host;
    if (es_uri(texto_)) {
        host = host_de_uri();
    } else if (const auto leidas = claves()) {
        // A service is named ahead of a host when both are given.
        if (const auto servicio = leidas->find("service"); servicio != leidas->end())
            return "servidor del taller (" + servicio->second + ")";
        if (const auto hallado = leidas->find("host"); hallado != leidas->end())
            host = hallado->second;
    }
    return host.empty() ? "servidor del taller" : "servidor del taller en " + host;
}

// Spaces around "=" are allowed and a repeated keyword keeps its last value: "port=1 port = 2"
// gives port "2". Empty text gives an empty map, not a failure.
std::optional<std::map<std::string, std::string>> Ajuste::claves() const
{
    const std::string& texto = texto_;
    std::map<std::string, std::string> leidas;
    std::size_t i = 0;
    const auto saltar_espacios = [&] {
        while (i < texto.size() && std::isspace(static_cast<unsigned char>(texto[i])))
            ++i;
    };
    for (saltar_espacios(); i < texto.size(); saltar_espacios()) {
        const std::size_t igual = texto.find('=', i);
        if (igual == std::string::npos)
            return std::nullopt;
        std::string clave = texto.substr(i, igual - i);
        while (!clave.empty() && std::isspace(static_cast<unsigned char>(clave.back())))
            clave.pop_back();
        i = igual + 1;
        saltar_espacios();
        std::string valor;
        if (i < texto.size() && texto[i] == '\'') {
            // A backslash takes the next character as it is, so \' does not close the value;
            // running out of text before the closing quote fails the whole reading. The break
            // leaves i on that quote, to be stepped over below.
            for (++i;; ++i) {
                if (i >= texto.size())
                    return std::nullopt;
                if (texto[i] == '\\' && i + 1 < texto.size())
                    valor += texto[++i];
                else if (texto[i] == '\'')
                    break;
                else
                    valor += texto[i];
            }
            ++i;
        } else {
            for (; i < texto.size() && !std::isspace(static_cast<unsigned char>(texto[i])); ++i) {
                if (texto[i] == '\\' && i + 1 < texto.size())
                    ++i;
                valor += texto[i];
            }
        }
        if (clave.empty())
            return std::nullopt;
        leidas[clave] = valor;
    }
    return leidas;
}

// Needs a text that es_uri accepts, since it counts on finding "://".
std::string Ajuste::host_de_uri() const
{
    // postgresql://[usuario[:clave]@][host][:puerto][/base][?parámetros]
    std::string resto = texto_.substr(texto_.find("://") + 3);
    resto = resto.substr(0, resto.find_first_of("/?"));
    if (const std::size_t arroba = resto.rfind('@'); arroba != std::string::npos)
        resto = resto.substr(arroba + 1);
    // Several hosts: the first names it.
    resto = resto.substr(0, resto.find(','));
    // An IPv6 host stands in brackets and has colons of its own, so it must be taken out before
    // the cut at the port's colon.
    if (resto.starts_with('['))
        return resto.substr(1, resto.find(']') - 1);
    return resto.substr(0, resto.find(':'));
}

bool es_servidor(const std::string& ajuste)
{
    return Ajuste(ajuste).es_servidor();
}

} // namespace store
