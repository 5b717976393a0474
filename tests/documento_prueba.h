#pragma once

#include "directorio_temporal.h"
#include "pdf_leido.h"
#include "visor_falso.h"

#include "document/orden.h"
#include "store/numeros.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// Shared by the document's tests: a small logo, an order to print and the fixture around it.
namespace documento_prueba {

// A 16 x 8 grey JPEG, twice as wide as high, standing in for the shop's logo.
inline const char logo_jpeg[] =
    "\xff\xd8\xff\xe0\x00\x10\x4a\x46\x49\x46\x00\x01\x01\x01\x00\x64\x00\x64\x00\x00\xff\xdb\x00\x43\x00"
    "\x10\x0b\x0c\x0e\x0c\x0a\x10\x0e\x0d\x0e\x12\x11\x10\x13\x18\x28\x1a\x18\x16\x16\x18\x31\x23\x25\x1d"
    "\x28\x3a\x33\x3d\x3c\x39\x33\x38\x37\x40\x48\x5c\x4e\x40\x44\x57\x45\x37\x38\x50\x6d\x51\x57\x5f\x62"
    "\x67\x68\x67\x3e\x4d\x71\x79\x70\x64\x78\x5c\x65\x67\x63\xff\xc0\x00\x0b\x08\x00\x08\x00\x10\x01\x01"
    "\x11\x00\xff\xc4\x00\x1f\x00\x00\x01\x05\x01\x01\x01\x01\x01\x01\x00\x00\x00\x00\x00\x00\x00\x00\x01"
    "\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\xff\xc4\x00\xb5\x10\x00\x02\x01\x03\x03\x02\x04\x03\x05\x05"
    "\x04\x04\x00\x00\x01\x7d\x01\x02\x03\x00\x04\x11\x05\x12\x21\x31\x41\x06\x13\x51\x61\x07\x22\x71\x14"
    "\x32\x81\x91\xa1\x08\x23\x42\xb1\xc1\x15\x52\xd1\xf0\x24\x33\x62\x72\x82\x09\x0a\x16\x17\x18\x19\x1a"
    "\x25\x26\x27\x28\x29\x2a\x34\x35\x36\x37\x38\x39\x3a\x43\x44\x45\x46\x47\x48\x49\x4a\x53\x54\x55\x56"
    "\x57\x58\x59\x5a\x63\x64\x65\x66\x67\x68\x69\x6a\x73\x74\x75\x76\x77\x78\x79\x7a\x83\x84\x85\x86\x87"
    "\x88\x89\x8a\x92\x93\x94\x95\x96\x97\x98\x99\x9a\xa2\xa3\xa4\xa5\xa6\xa7\xa8\xa9\xaa\xb2\xb3\xb4\xb5"
    "\xb6\xb7\xb8\xb9\xba\xc2\xc3\xc4\xc5\xc6\xc7\xc8\xc9\xca\xd2\xd3\xd4\xd5\xd6\xd7\xd8\xd9\xda\xe1\xe2"
    "\xe3\xe4\xe5\xe6\xe7\xe8\xe9\xea\xf1\xf2\xf3\xf4\xf5\xf6\xf7\xf8\xf9\xfa\xff\xda\x00\x08\x01\x01\x00"
    "\x00\x3f\x00\xe4\xeb\xd4\x2b\xff\xd9";

inline std::string logo()
{
    return std::string(logo_jpeg, sizeof logo_jpeg - 1);
}

inline void escribir(const fs::path& archivo, const std::string& bytes)
{
    std::ofstream salida(archivo, std::ios::binary);
    salida << bytes;
}

inline std::string leer(const fs::path& archivo)
{
    std::ifstream entrada(archivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

inline std::string fecha_de_hoy()
{
    const std::time_t ahora = std::time(nullptr);
    std::tm local{};
    localtime_r(&ahora, &local);
    char texto[16];
    std::strftime(texto, sizeof texto, "%d/%m/%Y", &local);
    return texto;
}

inline std::set<std::string> entradas(const fs::path& carpeta)
{
    std::set<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(carpeta))
        nombres.insert(entrada.path().filename().string());
    return nombres;
}

// Puts a descriptor in place of one of the process's standard streams while alive. What stdio holds
// is flushed on each change, so that it lands where it was written to.
class FlujoSustituido {
public:
    FlujoSustituido(int flujo, int descriptor) : flujo_(flujo), anterior_(dup(flujo))
    {
        vaciar();
        dup2(descriptor, flujo_);
    }
    ~FlujoSustituido()
    {
        vaciar();
        dup2(anterior_, flujo_);
        close(anterior_);
    }
    FlujoSustituido(const FlujoSustituido&) = delete;
    FlujoSustituido& operator=(const FlujoSustituido&) = delete;

private:
    static void vaciar()
    {
        std::fflush(stdout);
        std::fflush(stderr);
    }
    int flujo_;
    int anterior_;
};

using Monto = store::Valor;
using store::texto_dos_decimales;
using store::texto_monto;

struct Orden {
    std::int64_t id = 12;
    std::string fecha = "05/03/2024";
    std::string nombre = "Juan Pérez";
    std::string producto = "Licuadora";
    std::string marca = "Oster 465";
    std::string falla = "No enciende";
    std::string reparacion = "Cambio de motor";
    Monto monto = 150.0;
    DatosTaller taller = datos_de_ejemplo();
};

inline store::Registro registro_de(const Orden& orden)
{
    store::Registro registro;
    registro.id = orden.id;
    registro.fecha = orden.fecha;
    registro.nombre = orden.nombre;
    registro.producto = orden.producto;
    registro.marca = orden.marca;
    registro.falla = orden.falla;
    registro.reparacion = orden.reparacion;
    registro.monto = orden.monto;
    return registro;
}

// Composes the order's sheet, then publishes it, as the desk does; whether the viewer could be started.
inline bool imprimir(const Orden& orden)
{
    return publicar_pdf_orden(orden.id, componer_pdf_orden(registro_de(orden), orden.taller));
}

// Each test prints in its own empty folder holding the logo, with a stand-in for the viewer.
class OrdenPrueba : public testing::Test {
protected:
    void SetUp() override
    {
        fs::create_directory("imagenes");
        escribir("imagenes/logo.jpg", logo());
    }

    void TearDown() override
    {
        if (deshacer_)
            deshacer_();
    }

    fs::path registro_visor() const { return visor.registro(); }
    fs::path registro_flujos_visor() const { return visor.registro_flujos(); }
    std::optional<std::string> esperar_visor(std::chrono::milliseconds limite) const
    {
        return visor.esperar(limite);
    }

    DirectorioTemporal directorio;
    VisorFalso visor{directorio.ruta() / "bin"};
    // Undoes what a test did to make writing fail, before the folder is removed.
    std::function<void()> deshacer_;
};

inline constexpr double tolerancia = 0.5;

// A line's expected place on the page: its text, its top and height, and its left edge, or
// `centrado` for a line centred across the page.
inline constexpr double centrado = -1;

// Checks that each line stands where it should, word by word, and returns how many words it saw.
template <typename Renglones> std::size_t comprobar_renglones(const PdfLeido& pdf, const Renglones& renglones)
{
    std::size_t palabras_vistas = 0;
    for (const auto& renglon : renglones) {
        SCOPED_TRACE(renglon.texto);
        const auto palabras = pdf.palabras_entre(0, renglon.arriba, renglon.arriba + renglon.alto);
        EXPECT_FALSE(palabras.empty());
        if (palabras.empty())
            continue;
        EXPECT_EQ(pdf.texto_entre(0, renglon.arriba, renglon.arriba + renglon.alto), renglon.texto);
        for (const PalabraPdf& palabra : palabras)
            EXPECT_NEAR((palabra.arriba + palabra.abajo) / 2, renglon.arriba + renglon.alto / 2, tolerancia)
                << palabra.texto;
        if (renglon.izquierda == centrado)
            EXPECT_NEAR((palabras.front().izquierda + palabras.back().derecha) / 2, 105, tolerancia);
        else
            EXPECT_NEAR(palabras.front().izquierda, renglon.izquierda, tolerancia);
        palabras_vistas += palabras.size();
    }
    return palabras_vistas;
}

} // namespace documento_prueba
