/*
 * Streams a zip archive to an output function in a single forward pass. The bytes go out through
 * volcar, whose running count escritos_ supplies the offsets that the directories need later. Data
 * given to escribir passes through the deflater, which calls back into volcar_comprimido so that
 * the compressed bytes are charged to the last entry of partes_. The expected order is
 * empezar_parte, escribir as often as needed, then terminar; beginning another part or finishing
 * the archive closes the open one. What partes_ has gathered by then becomes the central
 * directory.
 */
#include "zip_escritor.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace {

// The central directory goes out in pieces of about this size.
constexpr std::size_t tamano_bloque = 256 * 1024;

constexpr std::uint32_t firma_local = 0x04034b50;
constexpr std::uint32_t firma_descriptor = 0x08074b50;
constexpr std::uint32_t firma_central = 0x02014b50;
constexpr std::uint32_t firma_fin64 = 0x06064b50;
constexpr std::uint32_t firma_localizador64 = 0x07064b50;
constexpr std::uint32_t firma_fin = 0x06054b50;

// Zip versions are written in tenths: 20 is 2.0, enough for deflate, and 45 is 4.5, the first with
// ZIP64.
constexpr std::uint16_t version_deflate = 20;
constexpr std::uint16_t version_zip64 = 45;
// Bit 3: the CRC and sizes come after the data, in a data descriptor.
constexpr std::uint16_t marcas = 0x0008;
constexpr std::uint16_t metodo_deflate = 8;
// 1980-01-01 00:00, the earliest an MS-DOS date says, as Excel dates its own parts: the same
// workbook makes the same bytes.
constexpr std::uint16_t hora_dos = 0;
// The day sits in bits 0 to 4, the month from bit 5 and the years since 1980 from bit 9, so
// January 1, 1980 is 32 + 1 = 33.
constexpr std::uint16_t fecha_dos = (1 << 5) | 1;
constexpr std::uint16_t campo_zip64 = 0x0001;

// A classic field filled with ones tells the reader to take the real figure from the ZIP64
// records, so a real figure equal to it must go there too; pasa compares with >= for that reason.
constexpr std::uint32_t lleno32 = 0xFFFF'FFFF;
constexpr std::uint16_t lleno16 = 0xFFFF;

// Zip figures are little-endian whatever the machine: 0x1234 is appended as 34 12.
void poner16(std::string& salida, std::uint16_t cifra)
{
    salida.push_back(static_cast<char>(cifra & 0xFF));
    salida.push_back(static_cast<char>(cifra >> 8));
}

// The low half goes first, so firma_local comes out as 50 4b 03 04, which begins with "PK".
void poner32(std::string& salida, std::uint32_t cifra)
{
    poner16(salida, static_cast<std::uint16_t>(cifra & 0xFFFF));
    poner16(salida, static_cast<std::uint16_t>(cifra >> 16));
}

void poner64(std::string& salida, std::uint64_t cifra)
{
    poner32(salida, static_cast<std::uint32_t>(cifra & 0xFFFF'FFFF));
    poner32(salida, static_cast<std::uint32_t>(cifra >> 32));
}

} // namespace

EscritorZip::EscritorZip(Salida salida) : EscritorZip(std::move(salida), Opciones{}) {}

// The deflater's callback holds this object's address, so the writer has to stay where it was
// built; the deleted copy operations, which also rule out moving, ensure that.
EscritorZip::EscritorZip(Salida salida, Opciones opciones)
    : salida_(std::move(salida)), opciones_(opciones),
      deflate_([this](const void* datos, std::size_t largo) { volcar_comprimido(datos, largo); })
{}

// The count advances after salida_ returns, so a write that throws is not counted.
void EscritorZip::volcar(const void* datos, std::size_t largo)
{
    salida_(datos, largo);
    escritos_ += largo;
}

// Headers and descriptors go straight to volcar instead, which keeps them out of the part's
// compressed size.
void EscritorZip::volcar_comprimido(const void* datos, std::size_t largo)
{
    volcar(datos, largo);
    partes_.back().comprimido += largo;
}

void EscritorZip::empezar_parte(std::string nombre)
{
    if (terminado_)
        throw std::logic_error("el zip ya está terminado");
    if (parte_abierta_)
        cerrar_parte();
    Parte parte;
    parte.nombre = std::move(nombre);
    // Read after cerrar_parte, whose descriptor also moves escritos_; taken earlier, the offset
    // would point at the previous part's descriptor instead of this header.
    parte.desplazamiento = escritos_;
    // Sizes and CRC are not known yet: zero here, in the data descriptor after the data.
    std::string cabecera;
    poner32(cabecera, firma_local);
    poner16(cabecera, version_deflate);
    poner16(cabecera, marcas);
    poner16(cabecera, metodo_deflate);
    poner16(cabecera, hora_dos);
    poner16(cabecera, fecha_dos);
    poner32(cabecera, 0);
    poner32(cabecera, 0);
    poner32(cabecera, 0);
    poner16(cabecera, static_cast<std::uint16_t>(parte.nombre.size()));
    poner16(cabecera, 0);
    cabecera += parte.nombre;
    volcar(cabecera.data(), cabecera.size());
    // The part must be in the list before any data is deflated, because volcar_comprimido and
    // cerrar_parte work on partes_.back().
    partes_.push_back(std::move(parte));
    parte_abierta_ = true;
}

// Throws a logic_error before the first part and after terminar, since no part is open at either
// time.
void EscritorZip::escribir(std::string_view datos)
{
    if (!parte_abierta_)
        throw std::logic_error("no hay ninguna parte empezada en el zip");
    deflate_.escribir(datos);
}

// The part stays open afterwards, so a later escribir still adds to it until the next part or
// terminar closes it.
void EscritorZip::agregar_parte(std::string nombre, std::string_view datos)
{
    empezar_parte(std::move(nombre));
    escribir(datos);
}

void EscritorZip::cerrar_parte()
{
    // The deflater finishes first: any bytes it still hands over are added to comprimido and
    // precede the descriptor in the archive.
    const DeflateIsal::Resumen resumen = deflate_.terminar();
    parte_abierta_ = false;
    Parte& parte = partes_.back();
    parte.crc = resumen.crc;
    parte.original = resumen.largo;
    // Eight-byte sizes where either size needs them, as readers of such a part expect, though its
    // local header, written before the sizes were known, has no ZIP64 field.
    std::string descriptor;
    poner32(descriptor, firma_descriptor);
    poner32(descriptor, parte.crc);
    if (pasa(parte.comprimido) || pasa(parte.original)) {
        poner64(descriptor, parte.comprimido);
        poner64(descriptor, parte.original);
    } else {
        poner32(descriptor, static_cast<std::uint32_t>(parte.comprimido));
        poner32(descriptor, static_cast<std::uint32_t>(parte.original));
    }
    volcar(descriptor.data(), descriptor.size());
}

void EscritorZip::terminar()
{
    if (terminado_)
        throw std::logic_error("el zip ya está terminado");
    if (parte_abierta_)
        cerrar_parte();
    const std::uint64_t inicio = escritos_;
    std::string central;
    for (const Parte& parte : partes_) {
        // The ZIP64 field holds, in this order, only the figures its classic fields cannot.
        std::string extra;
        // For example, with the default limit, a part of 5 GiB deflated to 1 GiB at offset 0 puts
        // just its original size here: extra is 8 bytes long, the classic original size is
        // lleno32, and the other two figures stay in their classic fields.
        if (pasa(parte.original))
            poner64(extra, parte.original);
        if (pasa(parte.comprimido))
            poner64(extra, parte.comprimido);
        if (pasa(parte.desplazamiento))
            poner64(extra, parte.desplazamiento);
        const auto clasico = [&](std::uint64_t cifra) {
            return pasa(cifra) ? lleno32 : static_cast<std::uint32_t>(cifra);
        };
        const std::uint16_t version = extra.empty() ? version_deflate : version_zip64;
        poner32(central, firma_central);
        poner16(central, version);
        poner16(central, version);
        poner16(central, marcas);
        poner16(central, metodo_deflate);
        poner16(central, hora_dos);
        poner16(central, fecha_dos);
        poner32(central, parte.crc);
        poner32(central, clasico(parte.comprimido));
        poner32(central, clasico(parte.original));
        poner16(central, static_cast<std::uint16_t>(parte.nombre.size()));
        // The 4 covers the field's own tag and length, two bytes each, so all three figures make 4
        // + 24 = 28.
        poner16(central, static_cast<std::uint16_t>(extra.empty() ? 0 : 4 + extra.size()));
        poner16(central, 0); // comment
        poner16(central, 0); // disk
        poner16(central, 0); // internal attributes
        poner32(central, 0); // external attributes
        poner32(central, clasico(parte.desplazamiento));
        central += parte.nombre;
        if (!extra.empty()) {
            poner16(central, campo_zip64);
            poner16(central, static_cast<std::uint16_t>(extra.size()));
            central += extra;
        }
        // Emptying the buffer between entries is harmless to the totals, because the directory's
        // size is computed from escritos_ and not from this string.
        if (central.size() >= tamano_bloque) {
            volcar(central.data(), central.size());
            central.clear();
        }
    }
    volcar(central.data(), central.size());
    const std::uint64_t tamano = escritos_ - inicio;
    const std::uint64_t cuenta = partes_.size();
    // The count's classic field has 16 bits, so 65535 parts already need ZIP64; a lower
    // limite_zip64 brings that down with it.
    const bool cuenta_pasa = cuenta >= std::min<std::uint64_t>(lleno16, opciones_.limite_zip64);

    std::string fin;
    if (cuenta_pasa || pasa(tamano) || pasa(inicio)) {
        // The ZIP64 end record is the first thing in fin, so its offset is the count before fin is
        // written; the locator below points back to it.
        const std::uint64_t desplazamiento_fin64 = escritos_;
        poner32(fin, firma_fin64);
        // Two versions of 2 bytes, two disks of 4 and four figures of 8: 4 + 8 + 32 = 44.
        poner64(fin, 44); // what follows this figure
        poner16(fin, version_zip64);
        poner16(fin, version_zip64);
        poner32(fin, 0); // this disk
        poner32(fin, 0); // the central directory's disk
        poner64(fin, cuenta);
        poner64(fin, cuenta);
        poner64(fin, tamano);
        poner64(fin, inicio);
        poner32(fin, firma_localizador64);
        poner32(fin, 0);
        poner64(fin, desplazamiento_fin64);
        poner32(fin, 1); // disks
    }
    poner32(fin, firma_fin);
    poner16(fin, 0);
    poner16(fin, 0);
    poner16(fin, cuenta_pasa ? lleno16 : static_cast<std::uint16_t>(cuenta));
    poner16(fin, cuenta_pasa ? lleno16 : static_cast<std::uint16_t>(cuenta));
    poner32(fin, pasa(tamano) ? lleno32 : static_cast<std::uint32_t>(tamano));
    poner32(fin, pasa(inicio) ? lleno32 : static_cast<std::uint32_t>(inicio));
    poner16(fin, 0); // comment
    volcar(fin.data(), fin.size());
    terminado_ = true;
}
