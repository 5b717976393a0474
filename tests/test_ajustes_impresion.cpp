/*
 * Exercises the print settings kept in taller.ini, both ways: text goes through leer_datos_taller
 * and is compared as a whole AjustesImpresion, then changed settings go through
 * guardar_datos_taller and are read back. The last test touches no file and checks how
 * es_dispositivo tells a device from a queue name.
 */
#include "documento_prueba.h"

#include "document/taller.h"

#include <gtest/gtest.h>

using namespace documento_prueba;

TEST(AjustesImpresion, WhatAHandWroteIsReadAsMeantAndTheRestAsTheDefault)
{
    DirectorioTemporal directorio;
    struct Caso {
        const char* que;
        std::string contenido;
        AjustesImpresion esperado;
    };
    AjustesImpresion todo;
    todo.destino = DestinoImpresion::ticket;
    todo.impresora = "Oficina";
    todo.copias = 2;
    todo.dos_copias = true;
    todo.ticketera = "/dev/usb/lp0";
    todo.columnas = 32;
    todo.codigos = PaginaCodigos::pc850;
    todo.numero_codigos = 2;
    // The file spells this key imagen and gives it as 1, while dos_copias is given as true, so
    // both forms have to read as true.
    todo.como_imagen = true;
    todo.etiquetadora = "Brother_QL";
    todo.etiqueta = FormatoEtiqueta::a4_tres_por_fila;
    // An expected value of {} is a freshly built AjustesImpresion, so these cases follow the
    // struct's own defaults instead of repeating them.
    const Caso casos[] = {
        {"a file of before the printers reads the defaults", "[taller]\nnombre=Sur\n", {}},
        {"every key given",
         "[impresion]\ndestino=ticket\nimpresora=Oficina\ncopias=2\ndos_copias=true\nticketera=/dev/usb/lp0\n"
         "columnas=32\ncodigos=pc850\nnumero_codigos=2\nimagen=1\netiquetadora=Brother_QL\netiqueta=a4x3\n",
         todo},
        {"values no choice offers are the defaults",
         "[impresion]\ndestino=fax\ncopias=0\ndos_copias=quizas\ncolumnas=40\ncodigos=PC437\nnumero_codigos="
         "300\n"
         "etiqueta=10x10\n",
         {}},
        {"ten copies are not one of the choices", "[impresion]\ncopias=10\n", {}},
    };
    for (const Caso& caso : casos) {
        escribir("taller.ini", caso.contenido);
        EXPECT_EQ(leer_datos_taller("taller.ini").impresion, caso.esperado) << caso.que;
    }
}

TEST(AjustesImpresion, ASaveWritesOnlyWhatChangedAndReadsBackTheSame)
{
    DirectorioTemporal directorio;
    escribir("taller.ini", "; a mano\n[taller]\nnombre=Sur\n[impresion]\ncolumnas=42\n");
    const LecturaTaller leida = leer_datos_taller("taller.ini");
    // Starting from what was read keeps columnas at 42; only destino and numero_codigos differ
    // from leida, so just those two lines may be added, after the existing ones.
    AjustesImpresion nuevos = leida.impresion;
    nuevos.destino = DestinoImpresion::impresora;
    nuevos.numero_codigos = 16;
    guardar_datos_taller("taller.ini", leida.datos, leida.avisos, nuevos, leida);
    EXPECT_EQ(
        leer("taller.ini"),
        "; a mano\n[taller]\nnombre=Sur\n[impresion]\ncolumnas=42\ndestino=impresora\nnumero_codigos=16\n");
    EXPECT_EQ(leer_datos_taller("taller.ini").impresion, nuevos);

    // Saving the details alone keeps the printers as they are.
    const LecturaTaller otra = leer_datos_taller("taller.ini");
    // otra was read after the first save, so it already carries destino=impresora and
    // numero_codigos=16, which leida lacks.
    DatosTaller datos = otra.datos;
    datos.nombre = "Norte";
    guardar_datos_taller("taller.ini", datos, otra);
    EXPECT_EQ(leer_datos_taller("taller.ini").impresion, nuevos);
}

TEST(AjustesImpresion, APathOrAPortIsADeviceAndANameIsAQueue)
{
    for (const char* dispositivo : {"/dev/usb/lp0", "/dev/ttyUSB0", "COM3", "LPT1", "\\\\.\\COM10"})
        EXPECT_TRUE(es_dispositivo(dispositivo)) << dispositivo;
    // COM without a number and COMPRAS show that the prefix alone does not make a port; an empty
    // name is no device either.
    for (const char* cola : {"", "EPSON_TM_T20", "COM", "COMPRAS", "Oficina"})
        EXPECT_FALSE(es_dispositivo(cola)) << cola;
}
