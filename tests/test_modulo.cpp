// The boundary with the server's module: a module of another build is refused with one line before any of
// it is called, and what an operation of the module throws reaches the program as it was thrown.
#include "directorio_temporal.h"
#include "generador.h"
#include "servidor_postgres.h"

#include "comun/fallo.h"
#include "store/almacen.h"
#include "store/modulos.h"
#include "store/postgres/fallo_servidor.h"
#include "store/servidor.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <stdexcept>
#include <string>

using namespace store;

TEST(ModuloServidor, AModuleOfAnotherBuildIsRefusedWithOneLine)
{
    struct Caso {
        const char* descripcion;
        std::string archivo;
        std::optional<std::string> dicho; // none: loaded
    };
    const std::string otra_version = BRUVELA_MODULO_OTRA_VERSION;
    const std::string antiguo = BRUVELA_MODULO_ANTIGUO;
    const Caso casos[] = {
        {"a module of another version is refused, naming both versions", otra_version,
         "el módulo del servidor (" + otra_version + ") es de otra versión del programa (interfaz " +
             std::to_string(version_modulo_servidor + 1) + ", se esperaba " +
             std::to_string(version_modulo_servidor) + "): reinstale el programa"},
        {"a module from before the versioned entry is refused the same way", antiguo,
         "el módulo del servidor (" + antiguo +
             ") es de otra versión del programa (no tiene bruvela_modulo_postgres): reinstale el programa"},
        {"the program's own module answers the version the program was built with", BRUVELA_MODULO_POSTGRES,
         std::nullopt},
    };
    for (const Caso& caso : casos) {
        try {
            const ModuloServidor& modulo = cargar_modulo_desde(caso.archivo);
            EXPECT_FALSE(caso.dicho) << caso.descripcion << ": loaded";
            EXPECT_EQ(modulo.version, version_modulo_servidor) << caso.descripcion;
        } catch (const Fallo& fallo) {
            EXPECT_EQ(fallo.causa(), Causa::desconocida) << caso.descripcion;
            EXPECT_EQ(fallo.what(), caso.dicho.value_or("(loaded)")) << caso.descripcion;
        }
    }
}

namespace {

// What an action threw, told apart as the program's callers tell it apart.
struct Lanzado {
    std::string tipo;
    Causa causa = Causa::desconocida;
    std::string mensaje;
    std::string estado;
};

Lanzado lanzado_por(const std::function<void()>& accion)
{
    try {
        accion();
    } catch (const postgres::FalloServidor& fallo) {
        return {"FalloServidor", fallo.causa(), fallo.what(), fallo.estado()};
    } catch (const Fallo& fallo) {
        return {"Fallo", fallo.causa(), fallo.what(), {}};
    } catch (const LecturaInterrumpida& interrumpida) {
        return {"LecturaInterrumpida", Causa::desconocida, interrumpida.what(), {}};
    } catch (const std::exception& otra) {
        return {"std::exception", Causa::desconocida, otra.what(), {}};
    }
    return {"nothing", Causa::desconocida, {}, {}};
}

} // namespace

// Thrown inside the module, by its own code or by the program's code it calls back (the source store and
// the progress report), and thrown again on the program's side with the same type and content.
TEST(ModuloServidor, WhatTheModuleThrowsReachesTheProgramAsItWasThrown)
{
    EXIGIR_SERVIDOR_POSTGRES();
    DirectorioTemporal directorio;
    // Enough orders for the copy to report its progress at least once.
    generador::generar_base_datos("midata.db", 20000, 7);
    const auto origen = abrir_para_leer("midata.db");
    struct Caso {
        const char* descripcion;
        std::function<void(const std::string& destino)> preparar;
        AvanceCopia avance;
        Lanzado esperado;
    };
    const Caso casos[] = {
        {"the module's own failure comes as a Fallo with its cause",
         [](const std::string& destino) {
             servidor_postgres::ejecutar_sql(destino, "CREATE TABLE clientes (id int)");
         },
         {},
         {"Fallo", Causa::tabla_distinta, "tiene tablas de otro programa (clientes)", {}}},
        {"a statement the server refused comes as the server's failure with its SQLSTATE",
         [](const std::string& destino) {
             servidor_postgres::ejecutar_sql(destino, "CREATE TABLE registros (id bigint)");
         },
         {},
         {"FalloServidor", Causa::tabla_distinta, "PostgreSQL: ", "42703"}},
        {"a progress report that stops the copy stops it as a stopped reading",
         {},
         [](std::int64_t, std::int64_t) { throw LecturaInterrumpida(); },
         {"LecturaInterrumpida", Causa::desconocida, "lectura interrumpida", {}}},
        {"any other exception of the program's own code comes with its message",
         {},
         [](std::int64_t, std::int64_t) { throw std::runtime_error("el aviso de avance falló"); },
         {"std::exception", Causa::desconocida, "el aviso de avance falló", {}}},
    };
    for (const Caso& caso : casos) {
        const std::string destino = servidor_postgres::crear_base();
        if (caso.preparar)
            caso.preparar(destino);
        const Lanzado lanzado =
            lanzado_por([&] { copiar_a_servidor(*origen, std::nullopt, destino, caso.avance); });
        EXPECT_EQ(lanzado.tipo, caso.esperado.tipo) << caso.descripcion << ": " << lanzado.mensaje;
        EXPECT_EQ(lanzado.causa, caso.esperado.causa) << caso.descripcion;
        EXPECT_NE(lanzado.mensaje.find(caso.esperado.mensaje), std::string::npos)
            << caso.descripcion << ": " << lanzado.mensaje;
        EXPECT_EQ(lanzado.estado, caso.esperado.estado) << caso.descripcion;
    }
}
