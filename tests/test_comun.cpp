/*
 * Checks two compact containers: a column of integers that widens its storage as larger values
 * arrive, and a text store that hands out a number for each text. Both are filled completely
 * before being read back, so entries added early are checked after later growth.
 */
#include "comun/enteros_compactos.h"
#include "comun/textos_unicos.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

// Every value pushed reads back unchanged, whatever widths the column went through on the way.
TEST(EnterosCompactos, KeepsEveryValueAcrossWidening)
{
    struct Caso {
        const char* descripcion;
        std::vector<std::uint64_t> valores;
    };
    // The conversion wraps modulo 2^64, so -3 becomes 2^64 - 3 and needs the full 64 bits.
    const auto negativo = [](std::int64_t v) { return static_cast<std::uint64_t>(v); };
    // The values sit on the limits: 65535 is the last to fit 16 bits, 65536 the first to need 32,
    // and 0x1'0000'0000 the first to need 64.
    const Caso casos[] = {
        {"16 bits only", {0, 1, 65535, 7}},
        {"16 to 32 bits", {3, 65535, 65536, 0xffffffff, 2}},
        {"16 straight to 64 bits", {9, 0x1'0000'0000, 5}},
        {"16 to 32 to 64 bits", {1, 70000, 0x1'0000'0000, UINT64_MAX, 4}},
        {"a negative Id is a huge unsigned number", {negativo(-3), 12, negativo(INT64_MIN)}},
        {"a huge Id", {negativo(INT64_MAX), 1}},
    };
    for (const Caso& caso : casos) {
        EnterosCompactos columna;
        // Less than most cases hold, so the column also has to grow beyond what was reserved.
        columna.reserve(2);
        for (const auto v : caso.valores)
            columna.push_back(v);
        for (std::size_t i = 0; i < caso.valores.size(); ++i)
            EXPECT_EQ(columna[i], caso.valores[i]) << caso.descripcion << ", value " << i;

        // Cleared, it keeps its width and takes narrower values as they are.
        columna.clear();
        columna.push_back(42);
        EXPECT_EQ(columna[0], 42u) << caso.descripcion;
    }
}

std::string texto_numero(std::size_t i)
{
    return "cliente " + std::to_string(i);
}

TEST(TextosUnicos, NumbersReadBackTheirTextsBeforeAndAfterTheCutOff)
{
    struct Caso {
        const char* descripcion;
        std::size_t agregados;
        std::size_t distintos;  // texts cycle through this many
        bool repetidos_iguales; // whether a repeat gets the number of its first appearance
    };
    const Caso casos[] = {
        {"few distinct texts are each kept once", 200000, 5, true},
        {"up to the cut-off every repeat is found", 65536, 65536, true},
        {"past the cut-off with mostly new texts, texts are just appended", 140000, 140000, false},
        {"past the cut-off with many repeats, repeats are still found", 140000, 1000, true},
    };
    for (const Caso& caso : casos) {
        TextosUnicos textos;
        std::vector<std::uint32_t> numeros;
        for (std::size_t i = 0; i < caso.agregados; ++i)
            numeros.push_back(textos.agregar(texto_numero(i % caso.distintos)));
        for (std::size_t i = 0; i < caso.agregados; ++i) {
            ASSERT_EQ(textos.texto(numeros[i]), texto_numero(i % caso.distintos))
                << caso.descripcion << ", text " << i;
        }
        // With as many additions as distinct texts there is no repeat, and numeros[caso.distintos]
        // would lie past the end. With 5 distinct texts, entry 5 is the first repeat of entry 0.
        if (caso.repetidos_iguales && caso.agregados > caso.distintos) {
            EXPECT_EQ(numeros[caso.distintos], numeros[0]) << caso.descripcion;
        }
        // A repeat added now, after the cut-off or not, still reads back right.
        EXPECT_EQ(textos.texto(textos.agregar(texto_numero(0))), texto_numero(0)) << caso.descripcion;
    }
}

TEST(TextosUnicos, EmptyAndBinaryTextsAndClearing)
{
    TextosUnicos textos;
    // The explicit length keeps the zero byte and the "b", which a plain C string would drop.
    const std::string con_nulo("a\0b", 3);
    const auto vacio = textos.agregar("");
    const auto binario = textos.agregar(con_nulo);
    EXPECT_EQ(textos.texto(vacio), "");
    EXPECT_EQ(textos.texto(binario), con_nulo);
    EXPECT_EQ(textos.agregar(""), vacio);

    textos.limpiar();
    // Clearing also restarts the numbering, so numbers handed out earlier must not be used
    // afterwards.
    EXPECT_EQ(textos.agregar("nuevo"), 0u);
    EXPECT_EQ(textos.texto(0), "nuevo");
}

} // namespace
