/*
 * Checks that an order number becomes a code padded to six digits, and that reading accepts no
 * looser spelling of it.
 */
#include "imprenta/codigo_etiqueta.h"

#include <gtest/gtest.h>

TEST(CodigoEtiqueta, TheNumberIsWrittenInAtLeastSixDigitsAndReadBack)
{
    const struct {
        std::int64_t id;
        const char* codigo;
    } casos[] = {{1, "000001"}, {42, "000042"}, {999999, "999999"}, {1234567, "1234567"}};
    for (const auto& caso : casos) {
        EXPECT_EQ(codigo_etiqueta(caso.id), caso.codigo);
        EXPECT_EQ(leer_codigo_etiqueta(caso.codigo), caso.id) << caso.codigo;
    }
}

TEST(CodigoEtiqueta, WhatNamesNoOrderIsRefused)
{
    // Five digits fall short of the padding, zero is no order, and the long run of nines overflows
    // 64 bits.
    for (const char* codigo : {"", "42", "00042", "000000", "0000-1", "+00042", "00004a", " 000042",
                               "000042 ", "99999999999999999999"})
        EXPECT_EQ(leer_codigo_etiqueta(codigo), std::nullopt) << '"' << codigo << '"';
}
