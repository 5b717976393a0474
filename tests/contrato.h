#pragma once

// The store's contract: the fixture every backend's table of cases runs in. The backends themselves are
// listed once, beside the suite's instantiation in test_contrato_almacen.cpp.
#include "directorio_temporal.h"
#include "servidor_postgres.h"

#include "store/almacen.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <ostream>
#include <string>

// A backend under test: how to open a fresh, empty store of it in the test's own directory, and how
// another program would write to it behind the desk's back; and, for one that needs a server, why
// there is none to test against.
struct Backend {
    const char* nombre;
    std::function<std::unique_ptr<store::Almacen>()> abrir_vacio;
    std::function<void(const std::string& sql)> ejecutar_por_fuera;
    // Another program holds the store's write lock, from before this returns until what it returns goes.
    std::function<std::shared_ptr<void>()> retener;
    std::function<std::optional<std::string>()> explicar_ausencia = [] { return std::nullopt; };
};

inline void PrintTo(const Backend& backend, std::ostream* salida)
{
    *salida << backend.nombre;
}

// A plain order, as the form would send it.
inline store::Registro orden(const std::string& nombre, const std::string& monto = "0",
                             const std::string& producto = "TV", const std::string& estado = "POR REVISAR")
{
    store::Registro registro;
    registro.nombre = nombre;
    registro.producto = producto;
    registro.fecha = "2026-12-15";
    registro.marca = "Sony";
    registro.falla = "No enciende";
    registro.reparacion = "";
    registro.estado = estado;
    registro.monto = monto;
    return registro;
}

class Contrato : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (const auto ausencia = GetParam().explicar_ausencia()) {
            if (servidor_postgres::exigir_servidor())
                FAIL() << GetParam().nombre << ": " << *ausencia;
            GTEST_SKIP() << GetParam().nombre << ": " << *ausencia;
        }
        almacen = GetParam().abrir_vacio();
    }

    // Another program's statement about one order; "#" stands for its Id, and an empty one is none.
    static void por_fuera(std::string sql, std::int64_t id)
    {
        if (sql.empty())
            return;
        sql.replace(sql.find('#'), 1, std::to_string(id));
        GetParam().ejecutar_por_fuera(sql);
    }

    DirectorioTemporal directorio;
    std::unique_ptr<store::Almacen> almacen;
};
