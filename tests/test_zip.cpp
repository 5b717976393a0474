#include "directorio_temporal.h"

#include "document/zip_escritor.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <fstream>
#include <ostream>
#include <random>
#include <string>
#include <vector>

namespace {

// Each part as Python's zipfile reads it: its name, size and CRC, whether its central record has a
// ZIP64 field, and whether the data descriptor after its data says the same, in four or eight bytes a
// size as the limit calls for; then any part whose data does not match its CRC.
constexpr const char* leer_zip = R"(
import struct, sys, zipfile
ruta, limite = sys.argv[1], int(sys.argv[2])
crudo = open(ruta, 'rb').read()
with zipfile.ZipFile(ruta) as archivo:
    for parte in archivo.infolist():
        tipos, i = [], 0
        while i + 4 <= len(parte.extra):
            tipo, largo = struct.unpack('<HH', parte.extra[i:i + 4])
            tipos.append(tipo)
            i += 4 + largo
        nombre, extra = struct.unpack('<HH', crudo[parte.header_offset + 26:parte.header_offset + 30])
        fin = parte.header_offset + 30 + nombre + extra + parte.compress_size
        ancho = 'Q' if max(parte.file_size, parte.compress_size) >= limite else 'I'
        firma, crc, comprimido, original = struct.unpack_from('<II' + 2 * ancho, crudo, fin)
        descriptor = (firma, crc, comprimido, original) == (0x08074b50, parte.CRC, parte.compress_size,
                                                           parte.file_size)
        print(parte.filename, parte.file_size, format(parte.CRC, '08x'),
              'zip64' if 1 in tipos else '-', 'descriptor' if descriptor else 'DESCRIPTOR MALO')
    print('malo:', archivo.testzip())
)";

std::string ejecutar(const std::string& orden)
{
    std::string salida;
    if (std::FILE* tubo = popen(orden.c_str(), "r")) {
        char bloque[4096];
        for (std::size_t leidos; (leidos = std::fread(bloque, 1, sizeof bloque, tubo)) > 0;)
            salida.append(bloque, leidos);
        EXPECT_EQ(pclose(tubo), 0) << orden;
    }
    return salida;
}

struct Parte {
    std::string nombre;
    std::string datos;
    std::size_t trozo; // written in pieces of this size; 0 for all at once
};

// An empty part, a short one, one of many deflate blocks written in uneven pieces whose repeats reach
// back across the blocks' edges, and one that does not compress.
std::vector<Parte> partes_de_prueba()
{
    std::string xml;
    for (int fila = 1; xml.size() < 3'500'000; ++fila)
        xml += "<row r=\"" + std::to_string(fila) + "\"><c t=\"inlineStr\"><is><t>Orden " +
               std::to_string(fila % 977) + "</t></is></c></row>";
    std::mt19937 azar(7);
    std::string ruido(1'500'000, '\0');
    for (char& letra : ruido)
        letra = static_cast<char>(azar());
    return {{"vacia.txt", "", 0},
            {"corta.txt", "hola", 0},
            {"xl/worksheets/sheet1.xml", xml, 3'333},
            {"ruido.bin", ruido, 0}};
}

struct CasoZip {
    const char* caso;
    std::uint64_t limite_zip64;
};

void PrintTo(const CasoZip& caso, std::ostream* salida)
{
    *salida << caso.caso;
}

class Zip : public testing::TestWithParam<CasoZip> {
protected:
    DirectorioTemporal directorio;
};

TEST_P(Zip, PythonLeeCadaParteEnteraConSuCrcYSusRegistros)
{
    const CasoZip& caso = GetParam();
    const std::vector<Parte> partes = partes_de_prueba();
    {
        std::ofstream archivo("prueba.zip", std::ios::binary);
        EscritorZip::Opciones opciones;
        opciones.limite_zip64 = caso.limite_zip64;
        EscritorZip zip(
            [&](const void* datos, std::size_t largo) {
                archivo.write(static_cast<const char*>(datos), static_cast<std::streamsize>(largo));
            },
            opciones);
        for (const Parte& parte : partes) {
            if (parte.trozo == 0) {
                zip.agregar_parte(parte.nombre, parte.datos);
                continue;
            }
            zip.empezar_parte(parte.nombre);
            for (std::size_t desde = 0; desde < parte.datos.size(); desde += parte.trozo)
                zip.escribir(std::string_view(parte.datos).substr(desde, parte.trozo));
        }
        zip.terminar();
    }
    const bool zip64 = caso.limite_zip64 == 0;
    std::string esperado;
    for (const Parte& parte : partes) {
        char crc[16];
        std::snprintf(crc, sizeof crc, "%08lx",
                      crc32(0, reinterpret_cast<const Bytef*>(parte.datos.data()),
                            static_cast<uInt>(parte.datos.size())));
        esperado += parte.nombre + " " + std::to_string(parte.datos.size()) + " " + crc +
                    (zip64 ? " zip64" : " -") + " descriptor\n";
    }
    esperado += "malo: None\n";
    {
        std::ofstream guion("leer_zip.py");
        guion << leer_zip;
    }
    EXPECT_EQ(ejecutar(std::string(BRUVELA_PYTHON3) + " leer_zip.py prueba.zip " +
                       std::to_string(caso.limite_zip64)),
              esperado);

    // The end records: the ZIP64 ones only where the classic ones cannot say the count or the offsets.
    std::ifstream entrada("prueba.zip", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(entrada)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes.find(std::string("PK\x06\x06", 4)) != std::string::npos, zip64);
    EXPECT_EQ(bytes.find(std::string("PK\x06\x07", 4)) != std::string::npos, zip64);
}

INSTANTIATE_TEST_SUITE_P(Casos, Zip,
                         testing::Values(CasoZip{"un_zip_corriente_no_lleva_registros_zip64", 0xFFFF'FFFF},
                                         CasoZip{"cada_tamano_y_desplazamiento_pasado_el_limite_va_en_zip64",
                                                 0}),
                         [](const auto& fila) { return std::string(fila.param.caso); });

} // namespace
