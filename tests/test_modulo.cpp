// The boundary with the server's module: what an operation of the module throws reaches the program as it
// was thrown. (A module of another build is refused in the contract table's file.)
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
