#include "documento_prueba.h"

#include "document/taller.h"

#include <QLocale>

#include <gtest/gtest.h>

using namespace documento_prueba;

namespace {

const std::string ini_viejo = "; hecho a mano\n"
                              "[taller]\n"
                              "nombre=Taller Sur\n"
                              "linea1=Calle 1\n"
                              "[condiciones]\n"
                              "1=Una.\n";

// The settings a file of before the notices reads: the defaults, the country the system's.
TEST(AvisosTaller, AFileWithoutThemReadsTheDefaults)
{
    DirectorioTemporal directorio;
    escribir("taller.ini", ini_viejo);
    const LecturaTaller lectura = leer_datos_taller("taller.ini");
    EXPECT_EQ(lectura.estado, LecturaTaller::Estado::leido);
    EXPECT_EQ(lectura.avisos, avisos_predeterminados());
    EXPECT_EQ(lectura.avisos.pais, contacto::pais_de_locale(QLocale::system().name().toStdString()));
    EXPECT_EQ(lectura.avisos.telefono_taller, "");
    EXPECT_EQ(lectura.avisos.dias_garantia, std::nullopt);
    EXPECT_TRUE(lectura.avisos.plantillas.empty());
    EXPECT_EQ(contacto::plantilla_para(lectura.avisos.plantillas, "REPARADO"),
              contacto::plantilla_predeterminada("REPARADO"));

    // Saving the details alone adds none of them.
    DatosTaller datos = lectura.datos;
    datos.nombre = "Taller Norte";
    guardar_datos_taller("taller.ini", datos, lectura);
    EXPECT_EQ(leer("taller.ini"),
              "; hecho a mano\n[taller]\nnombre=Taller Norte\nlinea1=Calle 1\n[condiciones]\n1=Una.\n");
}

TEST(AvisosTaller, WhatAHandWroteIsReadAsMeant)
{
    DirectorioTemporal directorio;
    struct Caso {
        const char* que;
        std::string contenido;
        std::string pais;
        std::optional<int> dias;
    };
    const std::string del_sistema = avisos_predeterminados().pais;
    const Caso casos[] = {
        {"a country in lower case", "[avisos]\npais=mx\ngarantia=90\n", "MX", 90},
        {"a country not offered but a country still", "[avisos]\npais=FR\ngarantia=0\n", "FR", 0},
        {"a country of three letters is the system's", "[avisos]\npais=ARG\n", del_sistema, std::nullopt},
        {"a warranty in words is none", "[avisos]\ngarantia=noventa\n", del_sistema, std::nullopt},
        {"a negative warranty is none", "[avisos]\ngarantia=-5\n", del_sistema, std::nullopt},
        {"an empty warranty is none", "[avisos]\ngarantia=\n", del_sistema, std::nullopt},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        escribir("taller.ini", caso.contenido);
        const LecturaTaller lectura = leer_datos_taller("taller.ini");
        EXPECT_EQ(lectura.avisos.pais, caso.pais);
        EXPECT_EQ(lectura.avisos.dias_garantia, caso.dias);
    }
}

// What the ⚙ dialog saves reads back the same; keys it did not change stay byte for byte.
TEST(AvisosTaller, SavedSettingsReadBackAndUntouchedKeysStay)
{
    DirectorioTemporal directorio;
    const std::string antes = "[taller]\r\n"
                              "nombre=Taller Sur\r\n"
                              "[avisos]\r\n"
                              "pais=CL ; Santiago\r\n"
                              "telefono=2 2123 4567\r\n"
                              "garantia=30\r\n"
                              "[mensajes]\r\n"
                              "REPARADO=Listo {cliente}: pasá cuando quieras.\r\n"
                              "EN ESPERA=Esperamos el repuesto, {cliente}.\r\n"
                              "ENTREGADO=\"Gracias, {cliente}.\\nHasta pronto.\"\r\n";
    escribir("taller.ini", antes);
    const LecturaTaller leida = leer_datos_taller("taller.ini");
    EXPECT_EQ(leida.avisos.pais, "CL");
    EXPECT_EQ(leida.avisos.telefono_taller, "2 2123 4567");
    EXPECT_EQ(leida.avisos.dias_garantia, 30);
    EXPECT_EQ(leida.avisos.plantillas,
              (contacto::Plantillas{{"REPARADO", "Listo {cliente}: pasá cuando quieras."},
                                    {"EN ESPERA", "Esperamos el repuesto, {cliente}."},
                                    {"ENTREGADO", "Gracias, {cliente}.\nHasta pronto."}}));

    contacto::AjustesAviso nuevos = leida.avisos;
    nuevos.dias_garantia = 90;
    nuevos.plantillas["REVISADO"] = "Presupuesto: {monto}, a tu nombre, \"{cliente}\".\nSaludos";
    nuevos.plantillas["ENTREGADO"] = contacto::plantilla_predeterminada("ENTREGADO");
    guardar_datos_taller("taller.ini", leida.datos, nuevos, leida);
    EXPECT_EQ(leer("taller.ini"),
              "[taller]\r\n"
              "nombre=Taller Sur\r\n"
              "[avisos]\r\n"
              "pais=CL ; Santiago\r\n"
              "telefono=2 2123 4567\r\n"
              "garantia=90\r\n"
              "[mensajes]\r\n"
              "REPARADO=Listo {cliente}: pasá cuando quieras.\r\n"
              "EN ESPERA=Esperamos el repuesto, {cliente}.\r\n"
              "REVISADO=\"Presupuesto: {monto}, a tu nombre, \\\"{cliente}\\\".\\nSaludos\"\r\n");
    nuevos.plantillas.erase("ENTREGADO");
    const LecturaTaller vuelta = leer_datos_taller("taller.ini");
    EXPECT_EQ(vuelta.avisos, nuevos);
    EXPECT_EQ(vuelta.datos, leida.datos);

    // Saving it unchanged writes nothing.
    const std::string guardado = leer("taller.ini");
    guardar_datos_taller("taller.ini", vuelta.datos, vuelta.avisos, vuelta);
    EXPECT_EQ(leer("taller.ini"), guardado);
}

TEST(AvisosTaller, AFileWrittenAnewKeepsOnlyWhatDiffersFromTheDefaults)
{
    DirectorioTemporal directorio;
    escribir("taller.ini", "\x01 dañado\n[taller\n");
    const LecturaTaller leida = leer_datos_taller("taller.ini");
    ASSERT_EQ(leida.estado, LecturaTaller::Estado::danado);
    contacto::AjustesAviso nuevos = leida.avisos;
    nuevos.pais = nuevos.pais == "PE" ? "UY" : "PE";
    nuevos.plantillas["REPARADO"] = "Ya está {cliente}.";
    nuevos.plantillas["ENTREGADO"] = contacto::plantilla_predeterminada("ENTREGADO");
    guardar_datos_taller("taller.ini", leida.datos, nuevos, leida);
    const std::string texto = leer("taller.ini");
    EXPECT_NE(texto.find("[avisos]\npais=" + nuevos.pais + "\n"), std::string::npos) << texto;
    EXPECT_NE(texto.find("[mensajes]\nREPARADO=Ya está {cliente}.\n"), std::string::npos) << texto;
    for (const char* ausente : {"telefono=", "garantia=", "ENTREGADO"})
        EXPECT_EQ(texto.find(ausente), std::string::npos) << ausente << " en:\n" << texto;
    nuevos.plantillas.erase("ENTREGADO");
    EXPECT_EQ(leer_datos_taller("taller.ini").avisos, nuevos);
}

} // namespace
