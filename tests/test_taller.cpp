#include "documento_prueba.h"

#include "comun/fallo.h"

#include <gtest/gtest.h>

using namespace documento_prueba;

namespace {

// One printed line: where it sits, what it says, where it starts (or centred on the page).
struct Renglon {
    double arriba;
    double alto;
    std::string texto;
    double izquierda = 11;
};

const std::string ini_completo = "[taller]\n"
                                 "nombre=Taller Ejemplo\n"
                                 "linea1=Av. Siempre Viva 742\n"
                                 "linea2=Tel. 555-1234\n"
                                 "linea3=\n"
                                 "[condiciones]\n"
                                 "1=La garantía cubre solo la reparación aplicada.\n"
                                 "2=Equipos no retirados en 90 días se consideran abandonados.\n";

// The sheet as it has always printed: the sample name and its three conditions.
std::vector<Renglon> hoja_de_ejemplo()
{
    return {
        {10, 10, "Nombre de la Empresa", centrado},
        {20, 10, "Fecha: " + fecha_de_hoy(), centrado},
        {35, 5, "Numero de Orden: #12 Fecha recibido: 05/03/2024"},
        {140, 5, "Condiciones:"},
        {145, 5, "1.- linea uno de condición"},
        {150, 5, "2.- esta es la linea 2"},
        {155, 5, "3.- linea tres"},
        {170, 5, "Firma: ______________________"},
        {282, 10, "Página 1", centrado},
    };
}

struct ArchivoTaller {
    const char* caso;
    std::optional<std::string> contenido; // none: no file
    bool carpeta = false;                 // a folder where the file should be
    LecturaTaller::Estado estado;
    std::vector<Renglon> renglones;
};

void PrintTo(const ArchivoTaller& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

class ImpresionConArchivoTaller : public OrdenPrueba, public testing::WithParamInterface<ArchivoTaller> {};

TEST_P(ImpresionConArchivoTaller, ElEncabezadoYLasCondicionesSalenDondeDeben)
{
    const ArchivoTaller& fila = GetParam();
    if (fila.contenido)
        escribir("taller.ini", *fila.contenido);
    if (fila.carpeta)
        fs::create_directory("taller.ini");

    const LecturaTaller lectura = leer_datos_taller(ruta_datos_taller("midata.db"));
    EXPECT_EQ(lectura.estado, fila.estado);
    Orden orden;
    orden.taller = lectura.datos;
    imprimir(orden);

    const PdfLeido pdf("orden_12.pdf");
    ASSERT_EQ(pdf.paginas(), 1);
    std::size_t palabras_vistas = comprobar_renglones(pdf, fila.renglones);
    // Between the heading and the conditions only the order's own rows: nothing else moved in.
    const auto donde = [&](std::string_view inicio) {
        return std::find_if(fila.renglones.begin(), fila.renglones.end(),
                            [&](const Renglon& renglon) { return renglon.texto.starts_with(inicio); })
            ->arriba;
    };
    palabras_vistas += pdf.palabras_entre(0, donde("Numero de Orden") + 5, donde("Condiciones:")).size();
    EXPECT_EQ(pdf.palabras(0).size(), palabras_vistas) << "la hoja tiene texto fuera de sus renglones";
}

INSTANTIATE_TEST_SUITE_P(
    Archivos, ImpresionConArchivoTaller,
    testing::Values(
        ArchivoTaller{"sin_archivo_la_hoja_sale_como_siempre", std::nullopt, false,
                      LecturaTaller::Estado::sin_archivo, hoja_de_ejemplo()},
        ArchivoTaller{"con_archivo_salen_el_nombre_sus_lineas_y_sus_condiciones",
                      ini_completo,
                      false,
                      LecturaTaller::Estado::leido,
                      {
                          {10, 10, "Taller Ejemplo", centrado},
                          {20, 5, "Av. Siempre Viva 742", centrado},
                          {25, 5, "Tel. 555-1234", centrado},
                          {30, 10, "Fecha: " + fecha_de_hoy(), centrado},
                          {45, 5, "Numero de Orden: #12 Fecha recibido: 05/03/2024"},
                          {150, 5, "Condiciones:"},
                          {155, 5, "1.- La garantía cubre solo la reparación aplicada."},
                          {160, 5, "2.- Equipos no retirados en 90 días se consideran abandonados."},
                          {175, 5, "Firma: ______________________"},
                          {282, 10, "Página 1", centrado},
                      }},
        ArchivoTaller{"una_linea_suelta_sube_bajo_el_nombre",
                      "[taller]\nnombre=Taller Uno\nlinea3=CUIT 20-12345678-9\n[condiciones]\n1=Única.\n",
                      false,
                      LecturaTaller::Estado::leido,
                      {
                          {10, 10, "Taller Uno", centrado},
                          {20, 5, "CUIT 20-12345678-9", centrado},
                          {25, 10, "Fecha: " + fecha_de_hoy(), centrado},
                          {40, 5, "Numero de Orden: #12 Fecha recibido: 05/03/2024"},
                          {145, 5, "Condiciones:"},
                          {150, 5, "1.- Única."},
                          {165, 5, "Firma: ______________________"},
                          {282, 10, "Página 1", centrado},
                      }},
        ArchivoTaller{"un_archivo_danado_deja_la_hoja_de_ejemplo", "\x01\x02 esto no es un INI\n[taller\n",
                      false, LecturaTaller::Estado::danado, hoja_de_ejemplo()},
        ArchivoTaller{"un_archivo_ilegible_deja_la_hoja_de_ejemplo", std::nullopt, true,
                      LecturaTaller::Estado::ilegible, hoja_de_ejemplo()}),
    [](const auto& fila) { return std::string(fila.param.caso); });

struct LecturaEsperada {
    const char* que;
    std::string contenido;
    DatosTaller datos;
};

} // namespace

void PrintTo(const DatosTaller& datos, std::ostream* salida)
{
    *salida << '"' << datos.nombre << "\" [";
    for (const std::string& linea : datos.lineas)
        *salida << '"' << linea << "\" ";
    *salida << "] {";
    for (const std::string& condicion : datos.condiciones)
        *salida << '"' << condicion << "\" ";
    *salida << '}';
}

// What a hand may write in the file, and what prints from it.
TEST(DatosTaller, UnArchivoEscritoAManoSeLeeComoQuienLoEscribioQuiso)
{
    DirectorioTemporal directorio;
    const std::vector<LecturaEsperada> casos = {
        {"una coma sin comillas no parte el texto",
         "[taller]\nnombre=Taller Sur, S.A.\n[condiciones]\n1=Se cobra el diagnóstico, aunque no se "
         "repare.\n",
         {"Taller Sur, S.A.", {}, {"Se cobra el diagnóstico, aunque no se repare."}}},
        {"entre comillas cabe un punto y coma",
         "[taller]\nnombre=\"Taller; Norte\"\n",
         {"Taller; Norte", {}, {}}},
        {"las condiciones van en el orden de sus números",
         "[condiciones]\n10=diez\n2=dos\n1=uno\n",
         {"Nombre de la Empresa", {}, {"uno", "dos", "diez"}}},
        {"una condición en blanco no se numera",
         "[condiciones]\n1=uno\n2=\n3=  \n4=cuatro\n",
         {"Nombre de la Empresa", {}, {"uno", "cuatro"}}},
        {"sin nombre sale el de ejemplo y sin condiciones ninguna",
         "[taller]\nnombre=\nlinea1=Calle 1\n",
         {"Nombre de la Empresa", {"Calle 1", "", ""}, {}}},
        {"letras de cualquier alfabeto",
         "[taller]\nnombre=Ωmega Ltd\nlinea2=Дмитрий\n",
         {"Ωmega Ltd", {"", "Дмитрий", ""}, {}}},
    };
    for (const LecturaEsperada& caso : casos) {
        SCOPED_TRACE(caso.que);
        escribir("taller.ini", caso.contenido);
        const LecturaTaller lectura = leer_datos_taller("taller.ini");
        EXPECT_EQ(lectura.estado, LecturaTaller::Estado::leido);
        EXPECT_EQ(lectura.datos, caso.datos);
        fs::remove("taller.ini");
    }
}

TEST(DatosTaller, LoGuardadoQuedaConLasClavesDelArchivoYSeLeeIgual)
{
    DirectorioTemporal directorio;
    escribir("taller.ini", "\x01 dañado\n[taller\n");
    const DatosTaller datos{
        "Taller Ωmega, S.A.; Ltda.",
        {"Av. Siempre Viva 742", "Tel. 555-1234", ""},
        {"La garantía cubre solo la reparación aplicada.", "Con \"comillas\", comas; y más."}};
    guardar_datos_taller("taller.ini", datos);

    const std::string texto = leer("taller.ini");
    for (const char* clave :
         {"[taller]\n", "\nlinea1=Av. Siempre Viva 742\n", "\nlinea2=Tel. 555-1234\n", "\nlinea3=\n",
          "[condiciones]\n", "\n1=La garantía cubre solo la reparación aplicada.\n"})
        EXPECT_NE(texto.find(clave), std::string::npos) << clave << " en:\n" << texto;
    EXPECT_EQ(texto.find("dañado"), std::string::npos) << texto;
    const LecturaTaller lectura = leer_datos_taller("taller.ini");
    EXPECT_EQ(lectura.estado, LecturaTaller::Estado::leido);
    EXPECT_EQ(lectura.datos, datos);
    EXPECT_EQ(entradas("."), (std::set<std::string>{"taller.ini"}));
}

TEST(DatosTaller, UnaEscrituraFallidaDejaElArchivoAnterior)
{
    DirectorioTemporal directorio;
    escribir("taller.ini", ini_completo);
    // Where the new file would be written first stands a folder that cannot be removed.
    fs::create_directories(".taller.ini.tmp/ocupado");
    try {
        guardar_datos_taller("taller.ini", DatosTaller{"Otro", {}, {}});
        ADD_FAILURE() << "guardó sin poder escribir";
    } catch (const Fallo& fallo) {
        EXPECT_EQ(fallo.causa(), Causa::archivo_no_escribible);
    }
    EXPECT_EQ(leer("taller.ini"), ini_completo);
}
