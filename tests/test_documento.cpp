#include "directorio_temporal.h"
#include "pdf_leido.h"
#include "visor_falso.h"

#include "document/monto.h"
#include "document/orden.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <functional>
#include <iterator>
#include <limits>
#include <optional>
#include <set>
#include <thread>

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A 16 x 8 grey JPEG, twice as wide as high, standing in for the shop's logo.
const char logo_jpeg[] =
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

std::string logo()
{
    return std::string(logo_jpeg, sizeof logo_jpeg - 1);
}

void escribir(const fs::path& archivo, const std::string& bytes)
{
    std::ofstream salida(archivo, std::ios::binary);
    salida << bytes;
}

std::string leer(const fs::path& archivo)
{
    std::ifstream entrada(archivo, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(entrada), std::istreambuf_iterator<char>());
}

std::string fecha_de_hoy()
{
    const std::time_t ahora = std::time(nullptr);
    std::tm local{};
    localtime_r(&ahora, &local);
    char texto[16];
    std::strftime(texto, sizeof texto, "%d/%m/%Y", &local);
    return texto;
}

std::set<std::string> entradas(const fs::path& carpeta)
{
    std::set<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(carpeta))
        nombres.insert(entrada.path().filename().string());
    return nombres;
}

// The immutable attribute stops even root, which file permissions do not; it needs
// CAP_LINUX_IMMUTABLE and a file system that has it.
bool marcar_inmutable(const fs::path& ruta, bool inmutable)
{
    const int descriptor = open(ruta.c_str(), O_RDONLY | O_NONBLOCK);
    if (descriptor < 0)
        return false;
    int marcas = 0;
    bool hecho = ioctl(descriptor, FS_IOC_GETFLAGS, &marcas) == 0;
    if (hecho) {
        marcas = inmutable ? (marcas | FS_IMMUTABLE_FL) : (marcas & ~FS_IMMUTABLE_FL);
        hecho = ioctl(descriptor, FS_IOC_SETFLAGS, &marcas) == 0;
    }
    close(descriptor);
    return hecho;
}

struct Orden {
    std::int64_t id = 12;
    std::string fecha = "05/03/2024";
    std::string nombre = "Juan Pérez";
    std::string producto = "Licuadora";
    std::string marca = "Oster 465";
    std::string falla = "No enciende";
    std::string reparacion = "Cambio de motor";
    Monto monto = 150.0;
    std::vector<std::string> lista_condiciones = condiciones;
};

void imprimir(const Orden& orden)
{
    crear_pdf_orden(orden.id, orden.fecha, orden.nombre, orden.producto, orden.marca, orden.falla,
                    orden.reparacion, orden.monto, orden.lista_condiciones);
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
    std::optional<std::string> esperar_visor(std::chrono::milliseconds limite) const
    {
        return visor.esperar(limite);
    }

    DirectorioTemporal directorio;
    VisorFalso visor{directorio.ruta() / "bin"};
    // Undoes what a test did to make writing fail, before the folder is removed.
    std::function<void()> deshacer_;
};

constexpr double tolerancia = 0.5;

} // namespace

TEST_F(OrdenPrueba, CadaRenglonDeLaHojaEstaEnSuLugar)
{
    imprimir(Orden{});
    const PdfLeido pdf("orden_12.pdf");
    constexpr double centrado = -1;
    struct Renglon {
        const char* que;
        double arriba;
        double alto;
        std::string texto;
        double izquierda;
    };
    const std::vector<Renglon> renglones = {
        {"el nombre de la empresa", 10, 10, "Nombre de la Empresa", centrado},
        {"la fecha de hoy", 20, 10, "Fecha: " + fecha_de_hoy(), centrado},
        {"la primera fila", 35, 5, "Numero de Orden: #12 Fecha recibido: 05/03/2024", 11},
        {"la etiqueta del cliente", 45, 5, "Nombre Cliente:", 11},
        {"el cliente", 50, 5, "Juan Pérez", 11},
        {"la etiqueta del producto", 60, 5, "Tipo de Producto:", 11},
        {"el producto", 65, 5, "Licuadora", 11},
        {"la etiqueta de la marca", 75, 5, "Marca y Modelo:", 11},
        {"la marca", 80, 5, "Oster 465", 11},
        {"la etiqueta de la falla", 90, 5, "Falla del Producto:", 11},
        {"la falla", 95, 5, "No enciende", 11},
        {"la etiqueta de la reparación", 105, 5, "Reparación Aplicada:", 11},
        {"la reparación", 110, 5, "Cambio de motor", 11},
        {"la etiqueta del monto", 125, 5, "Monto a Pagar:", 11},
        {"el monto", 130, 5, "$150.00", 11},
        {"el título de las condiciones", 140, 5, "Condiciones:", 11},
        {"la primera condición", 145, 5, "1.- linea uno de condición", 11},
        {"la segunda condición", 150, 5, "2.- esta es la linea 2", 11},
        {"la tercera condición", 155, 5, "3.- linea tres", 11},
        {"la firma, donde acaba el cuerpo", 170, 5, "Firma: ______________________", 11},
        {"el número de página", 282, 10, "Página 1", centrado},
    };
    std::size_t palabras_vistas = 0;
    for (const Renglon& renglon : renglones) {
        SCOPED_TRACE(renglon.que);
        const auto palabras = pdf.palabras_entre(0, renglon.arriba, renglon.arriba + renglon.alto);
        ASSERT_FALSE(palabras.empty());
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
    EXPECT_EQ(pdf.palabras(0).size(), palabras_vistas) << "la hoja tiene texto fuera de sus renglones";

    const auto numero = pdf.buscar(0, "#12");
    const auto etiqueta = pdf.buscar(0, "recibido:");
    const auto recibido = pdf.buscar(0, "05/03/2024");
    ASSERT_TRUE(numero && etiqueta && recibido);
    EXPECT_NEAR(numero->izquierda, 51, tolerancia);
    EXPECT_LE(numero->derecha, 100);
    EXPECT_NEAR(etiqueta->izquierda, 111 + 6 * 2.54, tolerancia);
    EXPECT_NEAR(recibido->izquierda, 151, tolerancia);
}

TEST_F(OrdenPrueba, LaHojaEsUnaPaginaA4EnLasFuentesCourierSinIncrustar)
{
    imprimir(Orden{});
    const PdfLeido pdf("orden_12.pdf");
    ASSERT_EQ(pdf.paginas(), 1);
    EXPECT_NEAR(pdf.tamano(0).first, 210, tolerancia);
    EXPECT_NEAR(pdf.tamano(0).second, 297, tolerancia);

    std::set<std::string> nombres;
    for (const FuentePdf& fuente : pdf.fuentes()) {
        nombres.insert(fuente.nombre);
        EXPECT_FALSE(fuente.incrustada) << fuente.nombre;
    }
    EXPECT_EQ(nombres, (std::set<std::string>{"Courier", "Courier-Bold", "Courier-Oblique"}));

    struct Uso {
        const char* palabra;
        const char* fuente;
        double tamano;
    };
    for (const Uso& uso : {Uso{"Empresa", "Courier-Bold", 22}, Uso{"Fecha:", "Courier-Bold", 12},
                           Uso{"Cliente:", "Courier", 12}, Uso{"Firma:", "Courier", 12},
                           Uso{"Página", "Courier-Oblique", 8}}) {
        const auto palabra = pdf.buscar(0, uso.palabra);
        ASSERT_TRUE(palabra) << uso.palabra;
        EXPECT_EQ(palabra->fuente, uso.fuente) << uso.palabra;
        EXPECT_NEAR(palabra->tamano, uso.tamano, 0.01) << uso.palabra;
    }
}

// A label runs on past its cell at full size when nothing follows it on its row; one that the order
// number follows keeps inside its own cell, so that the two never run together.
TEST_F(OrdenPrueba, UnaEtiquetaMasAnchaQueSuCeldaSoloInvadeUnEspacioLibre)
{
    imprimir(Orden{});
    const PdfLeido pdf("orden_12.pdf");
    const auto aplicada = pdf.buscar(0, "Aplicada:");
    ASSERT_TRUE(aplicada);
    EXPECT_NEAR(aplicada->derecha, 11 + 20 * 2.54, tolerancia);
    EXPECT_NEAR(aplicada->tamano, 12, 0.01);

    const auto orden = pdf.buscar(0, "Orden:");
    ASSERT_TRUE(orden);
    EXPECT_LE(orden->derecha, 50 + 0.01);
    EXPECT_GE(orden->tamano, 11);
    EXPECT_LT(orden->tamano, 12);
}

TEST_F(OrdenPrueba, AlTerminarAnunciaLaHojaYSeLaPasaAlVisor)
{
    testing::internal::CaptureStdout();
    imprimir(Orden{});
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "PDF generado: orden_12.pdf\n");
    // The name is relative: the viewer runs in the folder where the sheet was written.
    EXPECT_EQ(esperar_visor(10s), directorio.ruta().string() + "\n1\norden_12.pdf\n");
}

TEST_F(OrdenPrueba, ImprimirOtraVezReemplazaLaHoja)
{
    Orden orden;
    orden.nombre = "Ana Uno";
    imprimir(orden);
    orden.nombre = "Berta Dos";
    imprimir(orden);
    EXPECT_EQ(PdfLeido("orden_12.pdf").texto_entre(0, 50, 55), "Berta Dos");
    EXPECT_EQ(entradas("."), (std::set<std::string>{"bin", "imagenes", "orden_12.pdf"}));
}

// Past the footer's line, the conditions go on on a new page with its own header and number.
TEST_F(OrdenPrueba, UnaListaLargaDeCondicionesSigueEnOtraPagina)
{
    Orden orden;
    orden.lista_condiciones.clear();
    for (int i = 1; i <= 60; ++i)
        orden.lista_condiciones.push_back("condición " + std::to_string(i));
    imprimir(orden);

    const PdfLeido pdf("orden_12.pdf");
    ASSERT_EQ(pdf.paginas(), 2);
    for (int pagina = 0; pagina < 2; ++pagina) {
        SCOPED_TRACE(pagina + 1);
        EXPECT_EQ(pdf.texto_entre(pagina, 10, 20), "Nombre de la Empresa");
        EXPECT_EQ(pdf.texto_entre(pagina, 282, 292), "Página " + std::to_string(pagina + 1));
        for (const PalabraPdf& palabra : pdf.palabras_entre(pagina, 35, 282))
            EXPECT_LE(palabra.abajo, 282) << palabra.texto;
    }
    EXPECT_EQ(pdf.texto_entre(0, 275, 280), "27.- condición 27");
    EXPECT_EQ(pdf.texto_entre(1, 35, 40), "28.- condición 28");
    // The body's font survives the header and footer in between.
    const auto primera = pdf.buscar(1, "28.-");
    ASSERT_TRUE(primera);
    EXPECT_EQ(primera->fuente, "Courier");
    EXPECT_EQ(pdf.texto_entre(1, 195, 200), "60.- condición 60");
    EXPECT_EQ(pdf.texto_entre(1, 210, 215), "Firma: ______________________");
}

struct MontoImpreso {
    const char* caso;
    Monto monto;
    const char* impreso;
};

void PrintTo(const MontoImpreso& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class ImpresionDelMonto : public OrdenPrueba, public testing::WithParamInterface<MontoImpreso> {};

TEST_P(ImpresionDelMonto, SaleConSignoYDosDecimales)
{
    Orden orden;
    orden.monto = GetParam().monto;
    imprimir(orden);
    EXPECT_EQ(PdfLeido("orden_12.pdf").texto_entre(0, 130, 135), GetParam().impreso);
}

INSTANTIATE_TEST_SUITE_P(
    Montos, ImpresionDelMonto,
    testing::Values(MontoImpreso{"medio_peso", 99.5, "$99.50"},
                    MontoImpreso{"empate_exacto_baja_al_par", 0.125, "$0.12"},
                    MontoImpreso{"empate_exacto_sube_al_par", 0.375, "$0.38"},
                    MontoImpreso{"guardado_apenas_por_debajo_redondea_abajo", 2.675, "$2.67"},
                    MontoImpreso{"monto_negativo", -20.0, "$-20.00"},
                    MontoImpreso{"entero_guardado_como_real", 150.0, "$150.00"},
                    MontoImpreso{"entero_guardado_como_entero", std::int64_t{150}, "$150.00"},
                    MontoImpreso{"texto_sale_tal_cual", std::string("12,50"), "$12,50"},
                    MontoImpreso{"sin_monto_queda_solo_el_signo", Monto{}, "$"}),
    [](const auto& fila) { return std::string(fila.param.caso); });

struct TextoImpreso {
    const char* caso;
    std::string escrito;
    std::string leido;
};

void PrintTo(const TextoImpreso& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class ImpresionDelTexto : public OrdenPrueba, public testing::WithParamInterface<TextoImpreso> {};

TEST_P(ImpresionDelTexto, SeLeeComoSeEscribioODeLaFormaMasParecida)
{
    Orden orden;
    orden.nombre = GetParam().escrito;
    imprimir(orden);
    EXPECT_EQ(PdfLeido("orden_12.pdf").texto_entre(0, 50, 55), GetParam().leido);
}

INSTANTIATE_TEST_SUITE_P(
    Textos, ImpresionDelTexto,
    testing::Values(TextoImpreso{"acentos_y_enes", "José Ñúñez Güemes", "José Ñúñez Güemes"},
                    TextoImpreso{"signos_de_apertura_y_grados", "¿Sí? ¡No! 90°", "¿Sí? ¡No! 90°"},
                    TextoImpreso{"signos_propios_de_cp1252", "€5 —x “y” ‘z’ … • ™ Š Œ Ÿ ž",
                                 "€5 —x “y” ‘z’ … • ™ Š Œ Ÿ ž"},
                    TextoImpreso{"letra_ajena_a_cp1252_pasa_a_su_letra_base", "Łódź Őrs Đuro Ştefan",
                                 "Lódz Ors Duro Stefan"},
                    TextoImpreso{"acento_combinado_se_une_a_su_letra", "Jose\u0301 Mun\u0303oz",
                                 "José Muñoz"},
                    TextoImpreso{"ideograma_sale_como_interrogacion", "漢字 ok", "?? ok"},
                    TextoImpreso{"emoji_sale_como_interrogacion", "café 😀 sí", "café ? sí"},
                    TextoImpreso{"cada_byte_que_no_es_utf8_sale_como_interrogacion",
                                 "a\xff\xfe"
                                 "b \xe2\x82",
                                 "a??b ??"},
                    TextoImpreso{"salto_de_linea_se_lee_como_espacio", "uno\ndos", "uno dos"}),
    [](const auto& fila) { return std::string(fila.param.caso); });

// The value fills its line at a smaller size, down to half; past that it is cut with "…". Either way it
// stays on its one line, inside the right margin, and what prints can be read.
TEST_F(OrdenPrueba, UnValorMuyLargoQuedaEnSuLineaDentroDeLaPagina)
{
    struct Caso {
        const char* que;
        int palabras;
        bool entero;
    };
    for (const Caso& caso : {Caso{"un poco más largo que la línea se achica", 15, true},
                             Caso{"más del doble de la línea se corta", 60, false}}) {
        SCOPED_TRACE(caso.que);
        Orden orden;
        orden.falla.clear();
        for (int i = 0; i < caso.palabras; ++i)
            orden.falla += (i ? " palabra" : "palabra") + std::to_string(i % 10);
        imprimir(orden);

        const PdfLeido pdf("orden_12.pdf");
        ASSERT_EQ(pdf.paginas(), 1);
        const auto palabras = pdf.palabras_entre(0, 95, 100);
        ASSERT_FALSE(palabras.empty());
        EXPECT_NEAR(palabras.front().izquierda, 11, tolerancia);
        for (const PalabraPdf& palabra : palabras) {
            EXPECT_LE(palabra.derecha, 200) << palabra.texto;
            EXPECT_GE(palabra.tamano, 6) << palabra.texto;
            EXPECT_LT(palabra.tamano, 12) << palabra.texto;
        }
        const std::string leido = pdf.texto_entre(0, 95, 100);
        if (caso.entero) {
            EXPECT_EQ(leido, orden.falla);
        } else {
            EXPECT_EQ(leido.substr(0, 40), orden.falla.substr(0, 40));
            EXPECT_EQ(leido.substr(leido.size() - 3), "…");
        }
        // The rows around it are untouched.
        EXPECT_EQ(pdf.texto_entre(0, 90, 95), "Falla del Producto:");
        EXPECT_EQ(pdf.texto_entre(0, 105, 110), "Reparación Aplicada:");
    }
}

using Deshacer = std::function<void()>;

// Stops writes to a file or folder; nothing when this machine cannot.
std::optional<Deshacer> impedir_escritura(const fs::path& ruta)
{
    if (marcar_inmutable(ruta, true))
        return [ruta] { marcar_inmutable(ruta, false); };
    // Without the attribute only a folder can still be closed, and only to a user other than root.
    if (geteuid() == 0 || !fs::is_directory(ruta))
        return std::nullopt;
    fs::permissions(ruta, fs::perms::owner_write, fs::perm_options::remove);
    return [ruta] { fs::permissions(ruta, fs::perms::owner_write, fs::perm_options::add); };
}

std::optional<Deshacer> llenar_el_disco_al_primer_kilobyte(const fs::path&)
{
    rlimit anterior{};
    getrlimit(RLIMIT_FSIZE, &anterior);
    // Past the limit a write fails with EFBIG instead of ending the process.
    const auto senal = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limite = anterior;
    limite.rlim_cur = 1024;
    setrlimit(RLIMIT_FSIZE, &limite);
    return [anterior, senal] {
        setrlimit(RLIMIT_FSIZE, &anterior);
        std::signal(SIGXFSZ, senal);
    };
}

std::optional<Deshacer> cambiar_logo(const std::string& bytes)
{
    escribir("imagenes/logo.jpg", bytes);
    return Deshacer([] {});
}

std::optional<Deshacer> quitar_logo(const fs::path&)
{
    fs::remove("imagenes/logo.jpg");
    return Deshacer([] {});
}

struct Fallo {
    const char* caso;
    bool hoja_anterior; // a sheet from an earlier print is already there
    const char* en_el_mensaje;
    std::function<std::optional<Deshacer>(const fs::path& carpeta)> preparar;
};

void PrintTo(const Fallo& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class FalloAlImprimir : public OrdenPrueba, public testing::WithParamInterface<Fallo> {};

TEST_P(FalloAlImprimir, NoCambiaNingunArchivoNiAnunciaNadaNiAbreElVisor)
{
    const Fallo& fallo = GetParam();
    std::string anterior;
    if (fallo.hoja_anterior) {
        testing::internal::CaptureStdout();
        imprimir(Orden{});
        testing::internal::GetCapturedStdout();
        ASSERT_TRUE(esperar_visor(10s));
        fs::remove(registro_visor());
        anterior = leer("orden_12.pdf");
    }
    const std::optional<Deshacer> deshacer = fallo.preparar(directorio.ruta());
    if (!deshacer)
        GTEST_SKIP() << "aquí no se puede impedir la escritura: hace falta el atributo inmutable (chattr +i, "
                        "CAP_LINUX_IMMUTABLE en ext4 o similar) o correr como un usuario que no sea root";
    deshacer_ = *deshacer;

    Orden otra;
    otra.nombre = "Otro Cliente";
    std::string mensaje = "no lanzó ninguna excepción";
    testing::internal::CaptureStdout();
    try {
        imprimir(otra);
    } catch (const std::exception& error) {
        mensaje = error.what();
    }
    deshacer_();
    deshacer_ = nullptr;

    EXPECT_EQ(testing::internal::GetCapturedStdout(), "");
    EXPECT_NE(mensaje.find(fallo.en_el_mensaje), std::string::npos) << mensaje;
    std::set<std::string> quedan = {"bin", "imagenes"};
    if (fallo.hoja_anterior) {
        EXPECT_TRUE(leer("orden_12.pdf") == anterior) << "la hoja anterior debía quedar entera";
        quedan.insert("orden_12.pdf");
    }
    EXPECT_EQ(entradas("."), quedan) << "no debe quedar ningún archivo a medias";
    // Had the viewer been started, its record would be there well within this time.
    EXPECT_FALSE(esperar_visor(300ms)) << "el visor no debía abrirse";
}

INSTANTIATE_TEST_SUITE_P(
    Fallos, FalloAlImprimir,
    testing::Values(Fallo{"falta_el_logo", false, "logo.jpg", quitar_logo},
                    Fallo{"falta_el_logo_y_la_hoja_anterior_queda", true, "logo.jpg", quitar_logo},
                    Fallo{"el_logo_no_es_un_jpeg", false, "no es un JPEG completo",
                          [](const fs::path&) { return cambiar_logo("GIF89a, un logo en otro formato"); }},
                    Fallo{"el_logo_esta_cortado", false, "no es un JPEG completo",
                          [](const fs::path&) { return cambiar_logo(logo().substr(0, 200)); }},
                    Fallo{"el_logo_solo_empieza_y_acaba_como_un_jpeg", false, "error 0x1063",
                          [](const fs::path&) { return cambiar_logo("\xff\xd8 nada de imagen \xff\xd9"); }},
                    Fallo{"la_carpeta_no_admite_escritura", false, "orden_12.pdf", impedir_escritura},
                    Fallo{"la_carpeta_no_admite_escritura_y_la_hoja_anterior_queda", true, "orden_12.pdf",
                          impedir_escritura},
                    Fallo{
                        "la_hoja_anterior_no_se_puede_reemplazar", true, "orden_12.pdf",
                        [](const fs::path& carpeta) { return impedir_escritura(carpeta / "orden_12.pdf"); }},
                    Fallo{"el_disco_se_llena_a_mitad_de_la_escritura", true, "orden_12.pdf",
                          llenar_el_disco_al_primer_kilobyte}),
    [](const auto& fila) { return std::string(fila.param.caso); });

TEST(TextoDosDecimales, RedondeaElValorGuardadoAlCentesimoConLosEmpatesAlPar)
{
    struct Caso {
        double valor;
        const char* texto;
    };
    for (const Caso& caso :
         {Caso{0.125, "0.12"}, Caso{0.375, "0.38"}, Caso{-0.125, "-0.12"}, Caso{2.675, "2.67"},
          Caso{1.005, "1.00"}, Caso{0.005, "0.01"}, Caso{99.5, "99.50"}, Caso{0, "0.00"}, Caso{-20, "-20.00"},
          Caso{-0.001, "-0.00"}, Caso{1000, "1000.00"}, Caso{1234567.891, "1234567.89"},
          Caso{1e20, "100000000000000000000.00"}})
        EXPECT_EQ(texto_dos_decimales(caso.valor), caso.texto) << caso.valor;
}

TEST(TextoMonto, DaLoQueSigueAlSigno)
{
    struct Caso {
        const char* que;
        Monto monto;
        const char* texto;
    };
    for (const Caso& caso :
         {Caso{"nulo", Monto{}, ""}, Caso{"texto vacío", std::string(), ""},
          Caso{"texto con coma", std::string("12,50"), "12,50"}, Caso{"real", 2.675, "2.67"},
          Caso{"el mayor entero, sin pasar por double", std::numeric_limits<std::int64_t>::max(),
               "9223372036854775807.00"}})
        EXPECT_EQ(texto_monto(caso.monto), caso.texto) << caso.que;
}
