#include "document/deflate_isal.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstdint>
#include <ostream>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace {

std::string ruido(std::size_t largo)
{
    std::mt19937 azar(11);
    std::string datos(largo, '\0');
    for (char& letra : datos)
        letra = static_cast<char>(azar());
    return datos;
}

// A sheet's rows: long repeats, near and far back.
std::string filas(std::size_t largo)
{
    std::string datos;
    for (int fila = 1; datos.size() < largo; ++fila)
        datos += "<row r=\"" + std::to_string(fila) + "\"><c r=\"A" + std::to_string(fila) +
                 "\" t=\"inlineStr\"><is><t>Orden " + std::to_string(fila % 977) + "</t></is></c></row>";
    return datos;
}

// The whole stream inflated as a zip reader does: it must end with its last block, exactly where the
// bytes end.
std::string inflar(const std::string& comprimido)
{
    z_stream z{};
    EXPECT_EQ(inflateInit2(&z, -MAX_WBITS), Z_OK);
    std::string salida;
    char bloque[64 * 1024];
    z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(comprimido.data()));
    z.avail_in = static_cast<uInt>(comprimido.size());
    int codigo = Z_OK;
    while (codigo == Z_OK) {
        z.next_out = reinterpret_cast<Bytef*>(bloque);
        z.avail_out = sizeof bloque;
        codigo = inflate(&z, Z_NO_FLUSH);
        salida.append(bloque, sizeof bloque - z.avail_out);
        if (codigo == Z_BUF_ERROR && z.avail_out != 0)
            break; // the input ran out before the stream's end
    }
    EXPECT_EQ(codigo, Z_STREAM_END) << "el flujo no termina";
    EXPECT_EQ(z.avail_in, 0u) << "sobran bytes tras el final del flujo";
    inflateEnd(&z);
    return salida;
}

struct CasoDeflate {
    const char* caso;
    std::string datos;
    std::vector<std::size_t> trozos; // written in pieces of these sizes in turn; none for all at once
};

void PrintTo(const CasoDeflate& caso, std::ostream* salida)
{
    *salida << caso.caso;
}

class Deflate : public testing::TestWithParam<CasoDeflate> {};

// Two streams in a row from one compressor, as the zip's parts are: each inflates by itself to what
// was written, and its CRC and size are zlib's own.
TEST_P(Deflate, CadaFlujoSeInflaConZlibYSuCrcEsElDeZlib)
{
    const CasoDeflate& caso = GetParam();
    std::string comprimido;
    DeflateIsal deflate([&](const void* datos, std::size_t largo) {
        comprimido.append(static_cast<const char*>(datos), largo);
    });
    const auto crc_zlib = static_cast<std::uint32_t>(
        crc32_z(0, reinterpret_cast<const Bytef*>(caso.datos.data()), caso.datos.size()));
    for (int flujo = 1; flujo <= 2; ++flujo) {
        SCOPED_TRACE("flujo " + std::to_string(flujo));
        comprimido.clear();
        std::string_view resto = caso.datos;
        for (std::size_t i = 0; !resto.empty(); ++i) {
            const std::size_t trozo =
                caso.trozos.empty() ? resto.size() : caso.trozos[i % caso.trozos.size()];
            deflate.escribir(resto.substr(0, trozo));
            resto.remove_prefix(std::min(trozo, resto.size()));
        }
        const DeflateIsal::Resumen resumen = deflate.terminar();
        EXPECT_EQ(resumen.crc, crc_zlib);
        EXPECT_EQ(resumen.largo, caso.datos.size());
        EXPECT_TRUE(inflar(comprimido) == caso.datos) << "lo inflado no es lo escrito";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Casos, Deflate,
    testing::Values(CasoDeflate{"un_flujo_vacio_es_un_flujo_completo", "", {}},
                    CasoDeflate{"unos_pocos_bytes", "hola, taller", {}},
                    CasoDeflate{"varios_mib_de_ruido_que_no_se_comprime", ruido(5'000'000), {}},
                    CasoDeflate{"varios_mib_de_filas_repetidas_se_comprimen", filas(6'000'000), {}},
                    CasoDeflate{"trozos_de_tamano_impar_forman_un_solo_flujo",
                                filas(6'000'000),
                                {1, 7, 4'099, 65'537, 333'333}},
                    CasoDeflate{"ruido_en_trozos_de_tamano_impar", ruido(3'000'000), {3, 1'000'003, 777}}),
    [](const auto& fila) { return std::string(fila.param.caso); });

} // namespace
