// Several desks saving at once through the store, each with a store of its own as another program
// would have: every save acknowledged is kept, and no save goes over another's unseen.
#include "directorio_temporal.h"
#include "servidor_postgres.h"

#include "comun/fallo.h"
#include "store/almacen.h"
#include "store/columnas.h"
#include "store/escritura.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdint>
#include <exception>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <thread>
#include <vector>

using namespace store;

namespace {

constexpr int ordenes_compartidas = 20;

struct Backend {
    const char* nombre;
    int escritores;
    int rondas; // per writer: a fixed count, ended early past `tiempo_maximo`
    std::function<std::string()> crear;
    std::function<std::optional<std::string>()> explicar_ausencia = [] { return std::nullopt; };
};

const Backend backends[] = {
    {"SQLite", 4, 50,
     [] {
         abrir_almacen("midata.db")->crear_si_falta({});
         return std::filesystem::absolute("midata.db").string();
     }},
    {"PostgreSQL", 8, 20,
     [] {
         const std::string ajuste = servidor_postgres::crear_base();
         abrir_almacen(ajuste)->crear_si_falta({});
         return ajuste;
     },
     servidor_postgres::explicar_ausencia},
};

void PrintTo(const Backend& backend, std::ostream* salida)
{
    *salida << backend.nombre;
}

// One save as its writer logged it. Every save writes a token of its own into the repair's text, so
// that the token read before it names the save it was meant to follow.
struct Guardado {
    std::int64_t id;
    std::string leida;   // the token read
    std::string escrita; // the token written
    Escritura::Desenlace desenlace;
    std::string guardada; // when changed meanwhile: the token the store said was there
};

struct Insertada {
    std::int64_t id;
    std::string nombre;
};

struct Bitacora {
    std::vector<Guardado> guardados;
    std::vector<Insertada> insertadas;
    std::vector<std::string> fallos;
};

Registro orden(const std::string& nombre, const std::string& reparacion)
{
    Registro registro;
    registro.nombre = nombre;
    registro.producto = "TV";
    registro.fecha = "2026-12-15";
    registro.marca = "Sony";
    registro.falla = "No enciende";
    registro.reparacion = reparacion;
    registro.estado = "POR REVISAR";
    registro.monto = std::string("150");
    return registro;
}

// The order as a desk's list holds it: the listing's own values and version.
std::optional<Leida> leer_listada(Almacen& almacen, std::int64_t id)
{
    std::optional<Leida> leida;
    almacen.listar({}, [&](const FilaLeida& fila) {
        if (fila.id != id)
            return;
        Registro& registro = leida.emplace().registro;
        registro.id = fila.id;
        for (int posicion = 0; posicion < columnas_registro; ++posicion)
            if (const auto campo = columnas[static_cast<std::size_t>(posicion)].texto)
                registro.*campo = fila.textos[static_cast<std::size_t>(posicion)];
        if (fila.monto.tipo == MontoLeido::Tipo::numero)
            registro.monto = fila.monto.numero;
        else if (fila.monto.tipo == MontoLeido::Tipo::texto)
            registro.monto = std::string(fila.monto.texto);
        leida->version = fila.version;
    });
    return leida;
}

// On a machine too busy for every round, the writers stop early: what they did is checked all the same.
constexpr auto tiempo_maximo = std::chrono::seconds(25);

void escribir(const std::string& ajuste, int escritor, int rondas,
              const std::vector<std::int64_t>& compartidas, std::chrono::steady_clock::time_point hasta,
              Bitacora& bitacora)
{
    const auto almacen = abrir_almacen(ajuste);
    std::mt19937 azar(static_cast<unsigned>(escritor) * 7919u + 1u);
    for (int ronda = 0; ronda < rondas && std::chrono::steady_clock::now() < hasta; ++ronda) {
        const std::string token = "w" + std::to_string(escritor) + "-r" + std::to_string(ronda);
        try {
            if (azar() % 5 == 0) {
                const std::int64_t id = almacen->insertar(orden(token, "nueva"));
                bitacora.insertadas.push_back({id, token});
                continue;
            }
            const std::int64_t id = compartidas[azar() % compartidas.size()];
            const std::optional<Leida> leida = leer_listada(*almacen, id);
            if (!leida) {
                bitacora.fallos.push_back(token + ": la orden #" + std::to_string(id) + " no se listó");
                continue;
            }
            // The clerk's typing takes a moment, in which another desk may save.
            std::this_thread::sleep_for(std::chrono::microseconds(azar() % 3000));
            Registro nueva = leida->registro;
            nueva.reparacion = token;
            nueva.estado = "REPARADO";
            const Escritura escritura = almacen->actualizar_si_intacta(nueva, *leida);
            bitacora.guardados.push_back({id, leida->registro.reparacion, token, escritura.desenlace,
                                          escritura.guardada.registro.reparacion});
        } catch (const std::exception& error) {
            bitacora.fallos.push_back(token + ": " + error.what());
        }
    }
}

class Carga : public testing::TestWithParam<Backend> {
protected:
    void SetUp() override
    {
        if (const auto ausencia = GetParam().explicar_ausencia()) {
            if (servidor_postgres::exigir_servidor())
                FAIL() << GetParam().nombre << ": " << *ausencia;
            GTEST_SKIP() << GetParam().nombre << ": " << *ausencia;
        }
        ajuste = GetParam().crear();
    }

    DirectorioTemporal directorio;
    std::string ajuste;
};

} // namespace

TEST_P(Carga, EverySaveAcknowledgedIsKeptAndNoneGoesOverAnotherUnseen)
{
    const auto almacen = abrir_almacen(ajuste);
    std::vector<std::int64_t> compartidas;
    for (int i = 0; i < ordenes_compartidas; ++i)
        compartidas.push_back(almacen->insertar(orden("Compartida " + std::to_string(i), "inicial")));

    std::vector<Bitacora> bitacoras(static_cast<std::size_t>(GetParam().escritores));
    const auto hasta = std::chrono::steady_clock::now() + tiempo_maximo;
    {
        std::vector<std::jthread> escritores;
        for (int escritor = 0; escritor < GetParam().escritores; ++escritor)
            escritores.emplace_back([&, escritor] {
                escribir(ajuste, escritor, GetParam().rondas, compartidas, hasta,
                         bitacoras[static_cast<std::size_t>(escritor)]);
            });
    }

    std::map<std::int64_t, Registro> guardadas;
    std::set<std::int64_t> vistas;
    almacen->listar({}, [&](const FilaLeida& fila) {
        EXPECT_TRUE(vistas.insert(fila.id).second) << "Id listed twice: " << fila.id;
        guardadas[fila.id] = almacen->leer(fila.id).value_or(Registro{});
    });

    std::set<std::int64_t> insertadas;
    std::map<std::int64_t, std::vector<Guardado>> hechas; // per order, the saves acknowledged
    std::set<std::string> tokens_escritos = {"inicial"};
    int cambiadas = 0;
    for (const Bitacora& bitacora : bitacoras) {
        for (const std::string& fallo : bitacora.fallos)
            ADD_FAILURE() << "a save failed instead of waiting: " << fallo;
        for (const Insertada& insertada : bitacora.insertadas) {
            EXPECT_TRUE(insertadas.insert(insertada.id).second) << "Id given twice: " << insertada.id;
            EXPECT_EQ(guardadas[insertada.id].nombre, insertada.nombre) << "insert #" << insertada.id;
        }
        for (const Guardado& guardado : bitacora.guardados)
            if (guardado.desenlace == Escritura::Desenlace::hecha) {
                hechas[guardado.id].push_back(guardado);
                tokens_escritos.insert(guardado.escrita);
            }
    }
    for (const Bitacora& bitacora : bitacoras)
        for (const Guardado& guardado : bitacora.guardados) {
            EXPECT_NE(guardado.desenlace, Escritura::Desenlace::no_existe) << guardado.escrita;
            if (guardado.desenlace != Escritura::Desenlace::cambiada)
                continue;
            ++cambiadas;
            // A real change, and one some save really stored.
            EXPECT_NE(guardado.guardada, guardado.leida) << guardado.escrita << ": a false conflict";
            EXPECT_TRUE(tokens_escritos.contains(guardado.guardada)) << guardado.escrita;
        }

    // Replayed per order, the saves acknowledged form one chain from the first text to the stored one:
    // two that followed the same text mean one went over the other unseen.
    for (const std::int64_t id : compartidas) {
        std::map<std::string, std::string> siguiente;
        for (const Guardado& guardado : hechas[id])
            EXPECT_TRUE(siguiente.emplace(guardado.leida, guardado.escrita).second)
                << "order #" << id << ": " << guardado.escrita << " went over a save unseen, after "
                << guardado.leida;
        std::string ultimo = "inicial";
        std::size_t pasos = 0;
        for (auto paso = siguiente.find(ultimo); paso != siguiente.end() && pasos <= siguiente.size();
             paso = siguiente.find(ultimo), ++pasos)
            ultimo = paso->second;
        EXPECT_EQ(pasos, hechas[id].size()) << "order #" << id << ": a save acknowledged is not in the chain";
        EXPECT_EQ(guardadas[id].reparacion, ultimo) << "order #" << id;
    }
    // Writers that never met prove nothing about conflicts.
    EXPECT_GT(cambiadas, 0);
}

INSTANTIATE_TEST_SUITE_P(Backends, Carga, testing::ValuesIn(backends),
                         [](const testing::TestParamInfo<Backend>& caso) { return caso.param.nombre; });
