/*
 * Checks the phrase explicar_problemas makes from a queue's two flags and its list of reasons,
 * which is empty when nothing keeps it from printing. Each row of one table goes through the same
 * call and comparison. Reasons that only warn add nothing, two reasons with one meaning are said
 * once, and several problems are joined with commas and a final "y".
 */
#include "imprenta/razones_impresora.h"

#include <gtest/gtest.h>

// What CUPS says of a queue, read as the counter would say it; the reasons a printer sends cannot be
// made on the test server's queues, so they are given here as CUPS gives them.
TEST(RazonesImpresora, WhatKeepsAQueueFromPrintingIsSaidInTheUsersWords)
{
    // In each estado the first flag marks a stopped queue and the second one that accepts jobs. A
    // stopped queue is "detenida" only when no reason explains it, and an unknown error is quoted
    // without its "-error" ending.
    const struct {
        const char* caso;
        EstadoCola estado;
        const char* problema;
    } casos[] = {
        {"a ready queue", {false, true, {"none"}}, ""},
        {"a queue still reaching its printer", {false, true, {"connecting-to-device"}}, ""},
        {"low paper and toner only warn", {false, true, {"media-low-warning", "toner-low-report"}}, ""},
        {"one tray reported empty while another feeds", {false, true, {"media-empty-report"}}, ""},
        {"a paused queue", {true, true, {"paused"}}, "está en pausa"},
        {"a queue stopped with nothing said", {true, true, {"none"}}, "está detenida"},
        {"a queue that refuses jobs", {false, false, {"none"}}, "no acepta trabajos"},
        {"out of paper", {false, true, {"media-empty-error"}}, "no tiene papel"},
        {"out of paper, said twice", {false, true, {"media-empty-error", "media-needed"}}, "no tiene papel"},
        {"a printer switched off, as the usb backend reports it",
         {false, true, {"offline-report"}},
         "está apagada o desconectada"},
        {"the cover open", {false, true, {"cover-open-error"}}, "tiene la tapa abierta"},
        {"the ribbon run out", {false, true, {"marker-supply-empty-error"}}, "se quedó sin tinta o cinta"},
        {"two problems",
         {false, true, {"media-jam-error", "door-open"}},
         "tiene papel atascado y tiene la tapa abierta"},
        {"three problems",
         {true, false, {"paused", "media-empty-error"}},
         "no acepta trabajos, está en pausa y no tiene papel"},
        {"an error no one named",
         {false, true, {"fuser-over-temp-error"}},
         "avisa de un fallo («fuser-over-temp»)"},
    };
    for (const auto& caso : casos)
        EXPECT_EQ(explicar_problemas(caso.estado), caso.problema) << caso.caso;
}
