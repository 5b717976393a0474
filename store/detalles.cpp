/*
 * Compares, normalises and prepares the details that go with an order. `preparar_guardado` clears
 * the code of a delivered order and only then has `notas_cambios` list what differs from before.
 * Searches rest on two normal forms, digits alone for numbers and an unaccented lower-case key for
 * names; `pedido_clientes` chooses which one a typed text calls for. Nothing here reaches the
 * database or keeps state between calls.
 */
#include "detalles.h"

#include <algorithm>
#include <cstring>

namespace store {

namespace {

// No guarantee gives an empty text and zero days gives "0", so going from one to the other is
// noted as a change.
std::string texto_garantia(const std::optional<int>& dias)
{
    return dias ? std::to_string(*dias) : std::string();
}

// An id of 0 stands for no order.
std::string texto_orden(std::int64_t id)
{
    return id ? "#" + std::to_string(id) : std::string();
}

void anotar(std::vector<NotaDetalle>& notas, const char* campo, const std::string& antes,
            const std::string& despues)
{
    // The order's id stays 0, since the comparison is not told which order it is about.
    if (antes != despues)
        notas.push_back({0, 0, {}, {}, campo, antes, despues});
}

// The plain letter of a Spanish accented one, given its two bytes of UTF-8; none for any other.
char letra_sin_acento(unsigned char primero, unsigned char segundo)
{
    // In UTF-8 this byte leads the letters from U+00C0 to U+00FF: "é" is C3 A9 and gives 'e'.
    // Capitals give the small letter as well.
    if (primero != 0xC3)
        return 0;
    static constexpr struct {
        unsigned char segundo;
        char letra;
    } tabla[] = {{0xA1, 'a'}, {0x81, 'a'}, {0xA9, 'e'}, {0x89, 'e'}, {0xAD, 'i'}, {0x8D, 'i'},
                 {0xB3, 'o'}, {0x93, 'o'}, {0xBA, 'u'}, {0x9A, 'u'}, {0xBC, 'u'}, {0x9C, 'u'},
                 {0xB1, 'n'}, {0x91, 'n'}, {0xA0, 'a'}, {0x80, 'a'}, {0xA8, 'e'}, {0x88, 'e'},
                 {0xA7, 'c'}, {0x87, 'c'}, {0xB6, 'o'}, {0x96, 'o'}, {0xA4, 'a'}, {0x84, 'a'}};
    for (const auto& fila : tabla)
        if (fila.segundo == segundo)
            return fila.letra;
    return 0;
}

} // namespace

std::vector<NotaDetalle> notas_cambios(const Detalles& antes, const Detalles& despues)
{
    std::vector<NotaDetalle> notas;
    anotar(notas, "telefono", antes.telefono, despues.telefono);
    anotar(notas, "telefono2", antes.telefono2, despues.telefono2);
    anotar(notas, "correo", antes.correo, despues.correo);
    anotar(notas, "imei", antes.imei, despues.imei);
    // The note says that the code changed but not what it was or is, which keeps it out of the
    // history. A change of kind alone counts too.
    if (antes.codigo != despues.codigo || antes.tipo_codigo != despues.tipo_codigo)
        anotar(notas, "codigo", "", despues.codigo.empty() ? "borrado" : "cambiado");
    anotar(notas, "accesorios", texto_accesorios(antes.accesorios, antes.otros_accesorios),
           texto_accesorios(despues.accesorios, despues.otros_accesorios));
    anotar(notas, "condicion", antes.condicion, despues.condicion);
    anotar(notas, "prometida", antes.prometida, despues.prometida);
    anotar(notas, "garantia", texto_garantia(antes.dias_garantia), texto_garantia(despues.dias_garantia));
    anotar(notas, "garantia_de", texto_orden(antes.garantia_de), texto_orden(despues.garantia_de));
    return notas;
}

std::string texto_accesorios(std::uint32_t accesorios, std::string_view otros)
{
    std::string texto;
    // The names come in the table's order, so equal sets give equal texts, as the comparison in
    // `notas_cambios` needs.
    for (const NombreAccesorio& nombre : nombres_accesorios)
        if (accesorios & nombre.accesorio)
            texto += (texto.empty() ? "" : ", ") + std::string(nombre.nombre);
    if (!otros.empty())
        texto += (texto.empty() ? "" : ", ") + std::string(otros);
    return texto;
}

std::string solo_digitos(std::string_view texto)
{
    std::string digitos;
    for (const char letra : texto)
        if (letra >= '0' && letra <= '9')
            digitos += letra;
    return digitos;
}

bool mismos_digitos(std::string_view tecleado, std::string_view guardado)
{
    constexpr std::size_t minimo = 6;
    const std::string buscado = solo_digitos(tecleado);
    const std::string numero = solo_digitos(guardado);
    // A few digits would turn up inside many unrelated numbers, so fewer than six on either side
    // match nothing.
    if (buscado.size() < minimo || numero.size() < minimo)
        return false;
    // A trunk "0" typed at intake is no part of the number as written from abroad.
    const std::string_view sin_ceros =
        std::string_view(numero).substr(std::min(numero.find_first_not_of('0'), numero.size()));
    // A typed "234567" is found inside the stored "011234567". A typed "+54 11 234567" is longer
    // and ends in "11234567", the stored one without its zero. The size test matters for a number
    // of zeros alone: its rest is empty, and every text ends with an empty one.
    return numero.find(buscado) != std::string::npos || buscado.ends_with(numero) ||
           (sin_ceros.size() >= minimo && buscado.ends_with(sin_ceros));
}

std::string clave_nombre(std::string_view nombre)
{
    std::string clave;
    bool espacio = false;
    for (std::size_t i = 0; i < nombre.size(); ++i) {
        const auto letra = static_cast<unsigned char>(nombre[i]);
        if (letra == ' ' || letra == '\t') {
            // Only remembered here and written before the next letter, so runs shrink to one space
            // and those at either end vanish: "  José   Pérez " gives "jose perez".
            espacio = !clave.empty();
            continue;
        }
        if (espacio)
            clave += ' ';
        espacio = false;
        if (i + 1 < nombre.size())
            if (const char sin_acento = letra_sin_acento(letra, static_cast<unsigned char>(nombre[i + 1]))) {
                clave += sin_acento;
                // The accented letter took two bytes; this passes over the second.
                ++i;
                continue;
            }
        // Only A to Z are lowered; bytes of letters outside the table pass unchanged, so their
        // UTF-8 stays whole.
        clave +=
            letra >= 'A' && letra <= 'Z' ? static_cast<char>(letra - 'A' + 'a') : static_cast<char>(letra);
    }
    return clave;
}

std::string texto_aviso(std::string_view via, std::string_view estado)
{
    return std::string(via) + " · " + std::string(estado);
}

PedidoClientes pedido_clientes(std::string_view texto)
{
    PedidoClientes pedido;
    const bool solo_marcas = std::all_of(texto.begin(), texto.end(), [](char letra) {
        // strchr also finds the terminator of its list, so a zero byte has to be ruled out first.
        return (letra >= '0' && letra <= '9') || (letra != 0 && std::strchr(" +-()./", letra));
    });
    if (solo_marcas) {
        pedido.digitos = solo_digitos(texto);
        // One or two digits ask for nothing: both fields stay empty, as they do for an empty text.
        if (pedido.digitos.size() < 3)
            pedido.digitos.clear();
    } else {
        pedido.clave = clave_nombre(texto);
    }
    return pedido;
}

// Gives the upper end of a range that starts at the prefix: compared byte by byte, "jose" falls
// between "jos" and this.
std::string fin_de_prefijo(std::string_view prefijo)
{
    // U+10FFFF, the last code point: above every letter that may follow the prefix, and valid UTF-8.
    return std::string(prefijo) + "\xF4\x8F\xBF\xBF";
}

void agregar_cliente(std::vector<ClienteConocido>& clientes, ClienteConocido cliente)
{
    // Name and phone are compared exactly as written; when both agree the first client met stays,
    // and one name with two phones gives two entries.
    const bool ya_esta = std::any_of(clientes.begin(), clientes.end(), [&](const ClienteConocido& otro) {
        return otro.nombre == cliente.nombre && otro.telefono == cliente.telefono;
    });
    if (!ya_esta)
        clientes.push_back(std::move(cliente));
}

GuardadoDetalles preparar_guardado(std::string_view estado, const Detalles& detalles,
                                   const std::optional<DetallesGuardados>& antes)
{
    GuardadoDetalles guardado{detalles, {}, estado == estado_entregado};
    // Done before the comparison, so that losing an earlier code is noted as "borrado", while one
    // typed in on delivery with none before is neither kept nor noted.
    if (guardado.entregada) {
        guardado.nuevos.codigo.clear();
        guardado.nuevos.tipo_codigo = TipoCodigo::ninguno;
    }
    // With nothing saved before, the comparison is against default details, so the fields filled
    // in for the first time get their notes.
    guardado.notas = notas_cambios(antes ? antes->detalles : Detalles{}, guardado.nuevos);
    return guardado;
}

NotaDetalle nota_aviso(std::int64_t id, std::string_view via, std::string_view estado)
{
    return {0, id, {}, {}, "aviso", "", texto_aviso(via, estado)};
}

std::optional<NotaDetalle> nota_codigo_entregado(std::int64_t id, const Detalles& detalles)
{
    // A kind without a code still counts as something to delete, in line with the two fields that
    // `preparar_guardado` clears.
    if (detalles.codigo.empty() && detalles.tipo_codigo == TipoCodigo::ninguno)
        return std::nullopt;
    return NotaDetalle{0, id, {}, {}, "codigo", "", "borrado al entregar"};
}

} // namespace store
