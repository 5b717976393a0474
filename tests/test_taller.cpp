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
        {"los escapes que escribe QSettings",
         "[taller]\nnombre=@@Taller\nlinea1=\"  Calle \\\"A\\\"  \"\nlinea2=Pe\\x00f1\\x0061\n",
         {"@Taller", {"Calle \"A\"", "Peña", ""}, {}}},
        {"lo que escribía QSettings",
         "[condiciones]\n1=\"a,b\"\n\n[taller]\nlinea1=@@arroba\nlinea2=\"  espacios  \"\nlinea3=tab\\there\n"
         "nombre=\"Taller Peña; Ωmega, S.A. \\\"x\\\" \\\\ 李記\"\n",
         {"Taller Peña; Ωmega, S.A. \"x\" \\ 李記", {"@arroba", "espacios", "tab\there"}, {"a,b"}}},
        {"una línea de comentario con numeral",
         "# hecho a mano\n[taller]\nnombre=Taller Uno\n",
         {"Taller Uno", {}, {}}},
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

namespace {

enum class Forma {
    archivo,
    enlace,       // taller.ini links to real/taller.ini
    solo_lectura, // permissions 444
    carpeta,      // a folder named taller.ini
    cambiado,     // another program adds a line after the read
    cambiado_aun, // the same, saved anyway
};

struct Vuelta {
    const char* caso;
    std::string antes;
    std::string despues; // the file (the link's target) after the name is changed to "Taller Nuevo"
    Forma forma = Forma::archivo;
    std::optional<FalloTaller::Motivo> fallo = std::nullopt;
    LecturaTaller::Codificacion codificacion = LecturaTaller::Codificacion::utf8;
};

void PrintTo(const Vuelta& fila, std::ostream* salida)
{
    *salida << fila.caso;
}

const std::string linea_larga(95, 'x');
const std::string linea_otro_programa = "nota=agregada por otro programa\n";

class IdaYVueltaTaller : public testing::TestWithParam<Vuelta> {};

TEST_P(IdaYVueltaTaller, GuardarElNombreCambiaSoloSuLinea)
{
    const Vuelta& fila = GetParam();
    DirectorioTemporal directorio;
    fs::path destino = "taller.ini";
    if (fila.forma == Forma::enlace) {
        fs::create_directory("real");
        destino = "real/taller.ini";
        fs::create_symlink(destino, "taller.ini");
    }
    if (fila.forma == Forma::carpeta)
        fs::create_directory("taller.ini");
    else
        escribir(destino, fila.antes);
    if (fila.forma == Forma::solo_lectura)
        fs::permissions(destino, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);

    const LecturaTaller leida = leer_datos_taller("taller.ini");
    if (fila.forma != Forma::carpeta) {
        EXPECT_EQ(leida.codificacion, fila.codificacion);
    }
    if (fila.forma == Forma::cambiado || fila.forma == Forma::cambiado_aun)
        escribir(destino, fila.antes + linea_otro_programa);
    DatosTaller datos = leida.datos;
    datos.nombre = "Taller Nuevo";
    try {
        guardar_datos_taller("taller.ini", datos, leida, fila.forma == Forma::cambiado_aun);
        EXPECT_FALSE(fila.fallo) << "guardó";
    } catch (const FalloTaller& fallo) {
        ASSERT_TRUE(fila.fallo) << fallo.what();
        EXPECT_EQ(fallo.motivo(), *fila.fallo) << fallo.explicacion();
    }
    if (fila.forma != Forma::carpeta) {
        EXPECT_EQ(leer(destino), fila.despues);
    }
    if (fila.forma == Forma::enlace) {
        EXPECT_TRUE(fs::is_symlink("taller.ini"));
    }
    if (!fila.fallo) {
        const LecturaTaller vuelta = leer_datos_taller("taller.ini");
        EXPECT_EQ(vuelta.estado, LecturaTaller::Estado::leido);
        EXPECT_EQ(vuelta.datos.nombre, "Taller Nuevo");
        EXPECT_EQ(vuelta.datos.lineas, datos.lineas);
        EXPECT_EQ(vuelta.datos.condiciones, datos.condiciones);
        EXPECT_EQ(entradas(fila.forma == Forma::enlace ? "real" : "."),
                  (std::set<std::string>{"taller.ini"}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Archivos, IdaYVueltaTaller,
    testing::Values(
        Vuelta{"una_linea_larga_queda_entera", "[taller]\nnombre=Viejo\nlinea1=" + linea_larga + "\n",
               "[taller]\nnombre=Taller Nuevo\nlinea1=" + linea_larga + "\n"},
        Vuelta{"comentarios_claves_desconocidas_y_otras_secciones_quedan",
               "; hecho a mano\n[general]\nidioma=es\n\n[taller]\n# nombre comercial\nnombre=Viejo ; el de "
               "siempre\nweb=taller.com\n[condiciones]\n1=Una.\n2=\"Dos; y más\"\n",
               "; hecho a mano\n[general]\nidioma=es\n\n[taller]\n# nombre comercial\nnombre=Taller Nuevo ; "
               "el de siempre\nweb=taller.com\n[condiciones]\n1=Una.\n2=\"Dos; y más\"\n"},
        Vuelta{"los_finales_de_linea_de_windows_quedan", "[taller]\r\nlinea1=Calle 1\r\n[otra]\r\nx=1",
               "[taller]\r\nlinea1=Calle 1\r\nnombre=Taller Nuevo\r\n[otra]\r\nx=1"},
        Vuelta{"un_archivo_vacio_recibe_solo_el_nombre", "", "[taller]\nnombre=Taller Nuevo\n"},
        Vuelta{"un_enlace_se_escribe_en_su_destino_y_sigue_siendo_enlace", "[taller]\nnombre=Viejo\n",
               "[taller]\nnombre=Taller Nuevo\n", Forma::enlace},
        Vuelta{"con_marca_de_orden_de_bytes_se_lee_y_la_marca_queda", "\xEF\xBB\xBF[taller]\nnombre=Viejo\n",
               "\xEF\xBB\xBF[taller]\nnombre=Taller Nuevo\n", Forma::archivo, std::nullopt,
               LecturaTaller::Codificacion::utf8_con_bom},
        Vuelta{"en_latin1_se_lee_y_se_guarda_en_utf8",
               "[taller]\nnombre=Viejo\nlinea1=Calle Pe\xF1"
               "a \x80 5\n",
               "[taller]\nnombre=Taller Nuevo\nlinea1=Calle Peña € 5\n", Forma::archivo, std::nullopt,
               LecturaTaller::Codificacion::latin1},
        Vuelta{"un_archivo_de_solo_lectura_se_rechaza", "[taller]\nnombre=Viejo\n",
               "[taller]\nnombre=Viejo\n", Forma::solo_lectura, FalloTaller::Motivo::solo_lectura},
        Vuelta{"un_cambio_de_otro_programa_no_se_pisa_en_silencio", "[taller]\nnombre=Viejo\n",
               "[taller]\nnombre=Viejo\n" + linea_otro_programa, Forma::cambiado,
               FalloTaller::Motivo::cambiado},
        Vuelta{"guardado_aun_asi_conserva_lo_del_otro_programa", "[taller]\nnombre=Viejo\n",
               "[taller]\nnombre=Taller Nuevo\n" + linea_otro_programa, Forma::cambiado_aun},
        Vuelta{"una_carpeta_llamada_taller_ini_se_dice_como_tal", "", "", Forma::carpeta,
               FalloTaller::Motivo::carpeta}),
    [](const auto& fila) { return std::string(fila.param.caso); });

} // namespace
