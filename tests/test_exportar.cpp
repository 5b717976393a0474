/*
 * Drives the window's export of the order list to a workbook and to CSV, and its copy to the
 * clipboard, then reads the results back with Python scripts rather than with the program's own
 * code. A test first stores orders in midata.db, then starts the window, scripts the file dialog's
 * answer and presses the shortcut; the message line and the files are checked afterwards. Orders
 * get ids from 1 in the order they are stored, and row 0 of a file is the headings, so case i is
 * usually found in row i + 1. The tests also cover exports that are cancelled or fail, the
 * details' columns, and times across clock changes.
 */
#include "escritorio_prueba.h"
#include "variable_entorno.h"

#include "store/almacen.h"
#include "store/detalles.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QDateTime>
#include <QFile>
#include <QGuiApplication>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QTimeZone>

#include <sys/resource.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// Each cell as "type:value", as openpyxl reads it: a date as yyyy-mm-dd, a number as Python writes it.
// Besides, each text by its cell as Excel reads it, _xHHHH_ being the letter it names (openpyxl leaves
// such escapes as they are), and whether every part of the zip matches its CRC.
constexpr const char* leer_xlsx = R"(
import datetime, json, re, sys, zipfile, openpyxl
from openpyxl.utils import column_index_from_string, get_column_letter
from xml.etree import ElementTree
libro = openpyxl.load_workbook(sys.argv[1])
hoja = libro.active
def celda(c):
    v = c.value
    if isinstance(v, datetime.datetime):
        return 'fecha:' + v.strftime('%Y-%m-%d')
    if v is None:
        return 'vacia:'
    return type(v).__name__ + ':' + str(v)
filas = [[celda(c) for c in fila] for fila in hoja.iter_rows()]
with zipfile.ZipFile(sys.argv[1]) as archivo:
    zip_correcto = archivo.testzip() is None
    hoja_xml = ElementTree.fromstring(archivo.read('xl/worksheets/sheet1.xml'))
principal = '{http://schemas.openxmlformats.org/spreadsheetml/2006/main}'
escape = re.compile('_x([0-9A-Fa-f]{4})_')
textos = {}
for fila in hoja_xml.iter(principal + 'row'):
    columna = 0
    for c in fila.iter(principal + 'c'):
        # A cell without a reference goes right after the one before.
        referencia = c.get('r') or get_column_letter(columna + 1) + fila.get('r')
        columna = column_index_from_string(referencia.rstrip('0123456789'))
        if c.get('t') == 'inlineStr':
            textos[referencia] = escape.sub(lambda m: chr(int(m.group(1), 16)),
                                            ''.join(t.text or '' for t in c.iter(principal + 't')))
print(json.dumps({'hoja': hoja.title, 'filas': filas, 'textos': textos, 'zip_correcto': zip_correcto}))
)";

// Every part of the workbook as the XML it is once unzipped, by name.
constexpr const char* leer_partes_xlsx = R"(
import json, sys, zipfile
with zipfile.ZipFile(sys.argv[1]) as archivo:
    print(json.dumps({'partes': {n: archivo.read(n).decode('utf-8') for n in archivo.namelist()}}))
)";

// What a user sees of the workbook besides its values: the pane kept in view, the bold headings, the
// columns' widths and the cells' number formats, a row a line.
constexpr const char* leer_aspecto_xlsx = R"(
import json, sys, openpyxl
hoja = openpyxl.load_workbook(sys.argv[1]).active
print(json.dumps({
    'congelada': hoja.freeze_panes,
    'anchos': [hoja.column_dimensions[c].width for c in 'ABCDEFGHIJKLMNOPQRST'],
    'negrita': [[bool(c.font.b) for c in fila] for fila in hoja.iter_rows()],
    'formatos': [[c.number_format for c in fila] for fila in hoja.iter_rows()],
}))
)";

// The fields as Python's csv module reads them with ';', and what the bytes begin and end lines with.
constexpr const char* leer_csv = R"(
import csv, io, json, sys
crudo = open(sys.argv[1], 'rb').read()
texto = crudo.decode('utf-8')
bom = texto.startswith('\ufeff')
filas = list(csv.reader(io.StringIO(texto[1:] if bom else texto, newline=''), delimiter=';'))
sueltos = crudo.replace(b'\r\n', b'').count(b'\n') - sum(f.count('\n') for fila in filas for f in fila)
print(json.dumps({'bom': bom, 'saltos_sin_cr': sueltos, 'filas': filas}))
)";

// The clipboard's rows as a spreadsheet splits pasted text: a tab between fields, quotes around those
// holding one.
constexpr const char* leer_tabulado = R"(
import csv, io, json, sys
texto = open(sys.argv[1], encoding='utf-8', newline='').read()
print(json.dumps({'filas': list(csv.reader(io.StringIO(texto, newline=''), delimiter='\t'))}))
)";

// Runs one of the scripts above on a file and returns the JSON object it prints. With -c the file
// arrives as sys.argv[1]. The checks here do not stop the caller: if Python fails, its error
// output goes into the failure and the object comes back empty, so a caller should check the
// number of rows before it indexes them.
QJsonObject leer_con_python(const char* guion, const fs::path& archivo)
{
    QProcess python;
    python.start(QStringLiteral(BRUVELA_PYTHON3),
                 {QStringLiteral("-c"), QString::fromUtf8(guion), QString::fromStdString(archivo.string())});
    EXPECT_TRUE(python.waitForFinished(60'000));
    const QByteArray salida = python.readAllStandardOutput();
    EXPECT_EQ(python.exitCode(), 0) << python.readAllStandardError().toStdString();
    return QJsonDocument::fromJson(salida).object();
}

// The scripts print each cell as a JSON string, and toString gives an empty text for anything
// else. Without "filas" the result has no rows.
std::vector<QStringList> filas_de(const QJsonObject& leido)
{
    std::vector<QStringList> filas;
    for (const QJsonValue& fila : leido[QStringLiteral("filas")].toArray()) {
        QStringList celdas;
        for (const QJsonValue& celda : fila.toArray())
            celdas << celda.toString();
        filas.push_back(celdas);
    }
    return filas;
}

// Binary mode keeps the line ends as they are on disk. A file that cannot be opened reads as
// empty.
std::string leer_bytes(const fs::path& archivo)
{
    std::ifstream entrada(archivo, std::ios::binary);
    std::ostringstream bytes;
    bytes << entrada.rdbuf();
    return bytes.str();
}

// The names in a folder, hidden ones included: a write cut short must leave none of its own.
std::vector<std::string> nombres_en(const fs::path& carpeta)
{
    std::vector<std::string> nombres;
    for (const auto& entrada : fs::directory_iterator(carpeta))
        nombres.push_back(entrada.path().filename().string());
    // The folder is listed in no fixed order; sorted, a list from before and one from after can be
    // compared with ==.
    std::sort(nombres.begin(), nombres.end());
    return nombres;
}

// The headings of an export: the list's columns, then the orders' details, whether any order has them.
QStringList titulos_exportados()
{
    // The first nine are the list's own columns, at 0 to 8, and the eleven details follow from
    // "Teléfono" at 9. The tests find cells by these positions, some of them written as numbers:
    // "Fecha prometida" is 15 and "Entregada" is 18. A column put in between moves those.
    return {
        "ID",           "Nombre",      "Producto",       "Fecha",           "Marca",           "Falla",
        "Reparacion",   "Estado",      "Monto",          "Teléfono",        "Otro teléfono",   "Correo",
        "IMEI o serie", "Accesorios",  "Estado visible", "Fecha prometida", "Garantía (días)", "Garantía de",
        "Entregada",    "Último aviso"};
}

class Exportar : public EscritorioPrueba {
protected:
    // Stores one order whose columns are these SQL literals, by its SQL name.
    static void guardar_orden_sql(const std::string& nombre, const std::string& fecha,
                                  const std::string& monto, const std::string& producto = "'Radio'")
    {
        // Called again before each order; the orders already stored stay, which is how the tests
        // build up a list one call at a time.
        store::sqlite::crear_base_datos("midata.db", {});
        // The arguments are pasted into the statement as SQL, not as text. That is what lets a
        // case pass NULL, a number, or an expression such as 'a' || char(1), and it means that a
        // plain text must bring its own quotes, with a quote inside it doubled.
        store::sqlite::Conexion("midata.db")
            .escribir(
                "INSERT INTO registros (Nombre, Producto, Fecha, Marca, Falla, Reparacion, Estado, Monto) "
                "VALUES (" +
                nombre + ", " + producto + ", " + fecha + ", 'Sony', 'No enciende', '', 'REVISADO', " +
                monto + ")");
    }

    // Shortcuts reach only the active window.
    void iniciar_activa()
    {
        // The orders have to be in midata.db before this for the window to list them from the
        // start. A failed ASSERT_TRUE leaves only this helper, not the test that called it.
        iniciar();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    }

    void exportar_a(const QString& ruta, const QString& filtro = {}, bool a_csv = false)
    {
        // The answer is set before the key press because the dialog opens, and the whole export
        // runs, while the key is being handled. When this returns, the message and the files can
        // be read.
        guion.elegir_archivo(ruta, filtro);
        // The key goes to whatever has the focus, as a user's would, and to the list if nothing
        // has it.
        QWidget* foco = QApplication::focusWidget() ? QApplication::focusWidget() : tree;
        QTest::keyClick(foco, Qt::Key_E,
                        a_csv ? Qt::ControlModifier | Qt::ShiftModifier : Qt::ControlModifier);
    }

    QString mensaje() const { return widget<QLabel>("mensaje_label")->text(); }
};

// One order per case; each case looks at one column of its order's row in both files.
struct CasoValor {
    const char* caso;
    const char* nombre; // SQL literals
    const char* fecha;
    const char* monto;
    // One index serves for both files, as the workbook and the CSV have the same columns.
    int columna;
    std::string en_libro; // "type:value" as openpyxl reads the cell
    std::string en_csv;
};

// Each case becomes one order, and a single export to each kind of file covers them all. The same
// stored value can leave differently: the number 99.5 is a number cell in the workbook and "99,5"
// in the CSV, while the text "12,50" stays text in both.
TEST_F(Exportar, CadaValorSaleConSuTipoEnElLibroYComoLoLeeUnaHojaEspanolaEnElCsv)
{
    // The 1900 cases sit on both sides of a jump in Excel's day numbers: 28 February is 59, the
    // day that never was takes 60, and 1 March is 61. The literal for the control character is
    // split before "b" because b is also a hexadecimal digit and would be taken into \x01.
    const std::vector<CasoValor> casos = {
        {"an amount stored as a number is a number", "'Ana'", "'2026-11-30'", "99.5", store::Monto,
         "float:99.5", "99,5"},
        {"a whole amount is a number", "'Ana'", "'2026-11-30'", "150", store::Monto, "int:150", "150"},
        {"a negative amount with many decimals keeps them", "'Ana'", "'2026-11-30'", "-0.125", store::Monto,
         "float:-0.125", "-0,125"},
        {"an amount stored as text stays text", "'Ana'", "'2026-11-30'", "'12,50'", store::Monto, "str:12,50",
         "12,50"},
        {"a null amount is an empty cell", "'Ana'", "'2026-11-30'", "NULL", store::Monto, "vacia:", ""},
        {"a date as the form writes it is a date", "'Ana'", "'2026-11-30'", "1", store::Fecha,
         "fecha:2026-11-30", "2026-11-30"},
        {"a date that does not exist stays text", "'Ana'", "'2026-02-30'", "1", store::Fecha,
         "str:2026-02-30", "2026-02-30"},
        {"a date written another way stays text", "'Ana'", "'30/11/2026'", "1", store::Fecha,
         "str:30/11/2026", "30/11/2026"},
        {"a text with quotes, ';', a line end and accents comes back whole",
         "'Peña \"el Flaco\"; taller' || char(10) || 'segunda línea'", "'2026-11-30'", "1", store::Nombre,
         "str:Peña \"el Flaco\"; taller\nsegunda línea", "Peña \"el Flaco\"; taller\nsegunda línea"},
        // _x0001_ is the workbook's own escape for it (Excel reads the letter back); openpyxl leaves it as
        // is.
        {"a control character keeps the workbook readable", "'a' || char(1) || 'b'", "'2026-11-30'", "1",
         store::Nombre, "str:a_x0001_b",
         "a\x01"
         "b"},
        {"a mangled UTF-8 sequence is written as the list shows it", "CAST(X'41FF42' AS TEXT)",
         "'2026-11-30'", "1", store::Nombre, "str:A\uFFFDB", "A\uFFFDB"},
        {"a text longer than a cell holds is cut there in the workbook only", "printf('%.40000c', 'x')",
         "'2026-11-30'", "1", store::Nombre, "str:" + std::string(32767, 'x'), std::string(40000, 'x')},
        {"a text that looks like a number stays text", "'007'", "'2026-11-30'", "1", store::Nombre, "str:007",
         "007"},
        // Excel counts a 29 February 1900 that never was: the days before it are one fewer.
        {"the first day of 1900 is a date", "'Ana'", "'1900-01-01'", "1", store::Fecha, "fecha:1900-01-01",
         "1900-01-01"},
        {"the last day of February 1900 is a date", "'Ana'", "'1900-02-28'", "1", store::Fecha,
         "fecha:1900-02-28", "1900-02-28"},
        {"the first day of March 1900 is a date", "'Ana'", "'1900-03-01'", "1", store::Fecha,
         "fecha:1900-03-01", "1900-03-01"},
        {"a date before 1900 stays text", "'Ana'", "'1899-12-31'", "1", store::Fecha, "str:1899-12-31",
         "1899-12-31"},
        {"a leap day is a date", "'Ana'", "'2024-02-29'", "1", store::Fecha, "fecha:2024-02-29",
         "2024-02-29"},
        {"the 29 February 1900 Excel counts never was, and stays text", "'Ana'", "'1900-02-29'", "1",
         store::Fecha, "str:1900-02-29", "1900-02-29"},
        {"the last day a workbook holds is a date", "'Ana'", "'9999-12-31'", "1", store::Fecha,
         "fecha:9999-12-31", "9999-12-31"},
    };
    for (const CasoValor& caso : casos)
        guardar_orden_sql(caso.nombre, caso.fecha, caso.monto);
    iniciar_activa();
    exportar_a(QStringLiteral("lista.xlsx"));
    // Only the name of 40000 letters passes the limit of a cell, hence one text in the message.
    // The CSV has no such limit and keeps all of it.
    EXPECT_EQ(mensaje(),
              QStringLiteral("Lista exportada: %1 órdenes en lista.xlsx; un texto más largo se cortó "
                             "a 32.767 letras, lo que cabe en una celda")
                  .arg(casos.size()));
    exportar_a(QStringLiteral("lista.csv"));

    const QJsonObject libro = leer_con_python(leer_xlsx, "lista.xlsx");
    const QJsonObject csv = leer_con_python(leer_csv, "lista.csv");
    const std::vector<QStringList> filas_libro = filas_de(libro);
    const std::vector<QStringList> filas_csv = filas_de(csv);
    // The extra two rows are the headings and the total: 20 cases give 22 rows. Checked before the
    // loop, which indexes the rows directly.
    ASSERT_EQ(filas_libro.size(), casos.size() + 2);
    ASSERT_EQ(filas_csv.size(), casos.size() + 2);
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].caso);
        const auto columna = static_cast<qsizetype>(casos[i].columna);
        EXPECT_EQ(filas_libro[i + 1][columna], QString::fromStdString(casos[i].en_libro));
        EXPECT_EQ(filas_csv[i + 1][columna], QString::fromStdString(casos[i].en_csv));
        EXPECT_EQ(filas_libro[i + 1][store::Id], QStringLiteral("int:%1").arg(i + 1));
    }
    EXPECT_EQ(libro[QStringLiteral("hoja")].toString(), QStringLiteral("Órdenes"));
    EXPECT_TRUE(csv[QStringLiteral("bom")].toBool());
    // Counts line feeds that neither follow a carriage return nor belong to a field. The name with
    // a line end inside brings one bare line feed, which the script takes off again: 1 - 1 = 0.
    EXPECT_EQ(csv[QStringLiteral("saltos_sin_cr")].toInt(), 0);
}

// One order a case, its name as SQL makes it; the text is what Excel reads back from its cell.
struct CasoTexto {
    const char* caso;
    // An SQL expression, so that letters hard to write in a literal can come from char().
    std::string nombre;
    std::string texto;
};

// The reference of an order's name in the sheet, with orden counted from 0. Nombre is column 1, so
// 'A' + 1 gives B, and the headings take row 1, so the first order is at B2.
QString celda_nombre(std::size_t orden)
{
    return QStringLiteral("%1%2").arg(QChar(u'A' + store::Nombre)).arg(orden + 2);
}

// The workbook writes a letter that XML cannot hold as _xHHHH_, so a name that already looks like
// that has to be escaped too, or Excel would read "_x0041_" back as "A". The cases try such
// look-alikes next to real control characters, line ends and outer spaces, which an XML reader or
// writer could easily change.
TEST_F(Exportar, CadaTextoVuelveDelLibroTalCualComoLoLeeExcel)
{
    // In one text, every control character that XML 1.0 forbids even as a reference.
    std::string nombre_controles = "'a' || char(";
    std::string controles = "a";
    for (int letra = 1; letra < 0x20; ++letra) {
        if (letra == '\t' || letra == '\n' || letra == '\r')
            continue;
        // controles still holds just its "a" at the first number, so no comma goes before it. This
        // has to run before the push_back below, which makes the text longer. The result starts
        // "'a' || char(1,2,3" and names 28 letters, as tab, LF and CR have a case of their own.
        nombre_controles += (controles.size() > 1 ? "," : "") + std::to_string(letra);
        controles.push_back(static_cast<char>(letra));
    }
    nombre_controles += ") || 'b'";
    controles += "b";
    // 65534 and 65535 are U+FFFE and U+FFFF, three bytes each in UTF-8: EF BF BE and EF BF BF. The
    // "b" after them stands in a literal of its own so that it is not read as part of the last
    // hexadecimal escape.
    const std::vector<CasoTexto> casos = {
        {"every control character XML forbids", nombre_controles, controles},
        {"tab, CR and LF as they were: no CR LF made LF",
         "'a' || char(9) || 'b' || char(13, 10) || 'c' || char(13)", "a\tb\r\nc\r"},
        {"a text that reads as an escape stays as it is", "'_x0041_'", "_x0041_"},
        {"an escaped escape, escapes back to back and in small letters",
         "'_x005F_x0041_ _x0042__x0043_x0044_ _x004a_'", "_x005F_x0041_ _x0042__x0043_x0044_ _x004a_"},
        {"underscores that make no escape", "'_x00_ _x004G_ __x_ x0041_ _ _x0041'",
         "_x00_ _x004G_ __x_ x0041_ _ _x0041"},
        {"the two non-characters XML forbids", "'a' || char(65534, 65535) || 'b'",
         "a\xEF\xBF\xBE\xEF\xBF\xBF"
         "b"},
        {"XML's own marks", "'<a href=\"x\">&amp; ]]></a>'", "<a href=\"x\">&amp; ]]></a>"},
        {"spaces and line ends at either end are kept", "'  dos ' || char(10)", "  dos \n"},
    };
    for (const CasoTexto& caso : casos)
        guardar_orden_sql(caso.nombre, "'2026-11-30'", "1");
    iniciar_activa();
    exportar_a(QStringLiteral("lista.xlsx"));
    EXPECT_EQ(mensaje(), QStringLiteral("Lista exportada: %1 órdenes en lista.xlsx").arg(casos.size()));

    const QJsonObject libro = leer_con_python(leer_xlsx, "lista.xlsx");
    EXPECT_TRUE(libro[QStringLiteral("zip_correcto")].toBool());
    const QJsonObject textos = libro[QStringLiteral("textos")].toObject();
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].caso);
        // Compared with "textos", where the script has turned the escapes back into letters;
        // "filas" would still show them as openpyxl leaves them.
        EXPECT_EQ(textos[celda_nombre(i)].toString(), QString::fromStdString(casos[i].texto));
    }
}

// Takes a whole letter of one or more bytes, which the string constructor that repeats a single
// char cannot do.
std::string repetir(std::string_view letra, std::size_t veces)
{
    std::string texto;
    for (std::size_t i = 0; i < veces; ++i)
        texto += letra;
    return texto;
}

// The limit of 32767 counts UTF-16 units, neither bytes nor letters, so the cases end just at it
// and just past it with letters of one and of two units. A cut that counted units blindly would
// leave half an emoji at the end.
TEST_F(Exportar, UnTextoMasLargoQueUnaCeldaSeCortaSinPartirNingunaLetra)
{
    const std::string emoji = "\xF0\x9F\x98\x80"; // U+1F600: four bytes, two UTF-16 units
    // In units: 32765 + 2 = 32767 fits whole, while 32766 + 2 = 32768 does not, so the emoji goes
    // and 32766 stay. Of 16384 emoji, 32768 units, 16383 remain, as one more would pass the limit.
    // The letter ñ takes two bytes but one unit, so 32767 of them are whole and 32768 lose one.
    const std::vector<CasoTexto> casos = {
        {"a cell's worth ending in a letter of two units is whole", "printf('%.32765c', 'x') || char(128512)",
         repetir("x", 32765) + emoji},
        {"a letter of two units that would pass the limit is left out whole",
         "printf('%.32766c', 'x') || char(128512)", repetir("x", 32766)},
        {"of letters of two units, as many as fit", "replace(printf('%.16384c', 'x'), 'x', char(128512))",
         repetir(emoji, 16383)},
        {"a letter of two bytes is one unit: a cell's worth is whole",
         "replace(printf('%.32767c', 'x'), 'x', 'ñ')", repetir("ñ", 32767)},
        {"a letter of two bytes is one unit: one more is cut", "replace(printf('%.32768c', 'x'), 'x', 'ñ')",
         repetir("ñ", 32767)},
    };
    for (const CasoTexto& caso : casos)
        guardar_orden_sql(caso.nombre, "'2026-11-30'", "1");
    iniciar_activa();
    exportar_a(QStringLiteral("lista.xlsx"));
    // The second, third and fifth cases are cut; the other two fill the cell exactly and are not
    // counted.
    EXPECT_EQ(mensaje(), QStringLiteral("Lista exportada: 5 órdenes en lista.xlsx; cada uno de 3 textos más "
                                        "largos se cortó a 32.767 letras, lo que cabe en una celda"));

    const QJsonObject libro = leer_con_python(leer_xlsx, "lista.xlsx");
    const QJsonObject textos = libro[QStringLiteral("textos")].toObject();
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].caso);
        const QString leido = textos[celda_nombre(i)].toString();
        // QString::size counts UTF-16 units, the same measure as the limit. The lengths come first
        // and the texts are compared inside EXPECT_TRUE, so a failure prints two numbers and not
        // tens of thousands of letters.
        EXPECT_EQ(leido.size(), QString::fromStdString(casos[i].texto).size());
        EXPECT_TRUE(leido == QString::fromStdString(casos[i].texto));
    }
}

// Compact JSON has no spaces or line ends, so a whole table can be compared with one text joined
// in the test.
QString en_json(const QJsonValue& valor)
{
    return QString::fromUtf8(QJsonDocument(valor.toArray()).toJson(QJsonDocument::Compact));
}

TEST_F(Exportar, ElLibroTieneLosTitulosEnNegritaALaVistaYCadaNumeroConSuFormato)
{
    guardar_orden_sql("'Ana'", "'2026-11-30'", "99.5");
    iniciar_activa();
    exportar_a(QStringLiteral("lista.xlsx"));

    const QJsonObject aspecto = leer_con_python(leer_aspecto_xlsx, "lista.xlsx");
    // The cell below and right of what stays in view: A2 keeps row 1, the headings, and no column.
    EXPECT_EQ(aspecto[QStringLiteral("congelada")].toString(), QStringLiteral("A2"));
    // 18 and 12 characters, as Excel widens a width typed in; the dates' columns are the narrow ones: the
    // list's own, the promised date and the delivery.
    QStringList anchos(20, QStringLiteral("18.7109375"));
    // The positions of the promised date and of the delivery in titulos_exportados.
    for (const int fecha : {static_cast<int>(store::Fecha), 15, 18})
        anchos[fecha] = QStringLiteral("12.7109375");
    // The widths can be compared as text because 0.7109375 is 91/128, which a double holds exactly
    // and prints without rounding.
    EXPECT_EQ(en_json(aspecto[QStringLiteral("anchos")]), "[" + anchos.join(',') + "]");
    // Every cell of the heading in bold, the details' too; none of the others.
    const auto repetida = [](const QString& celda) { return "[" + QStringList(20, celda).join(',') + "]"; };
    // Three rows: the headings, the single order and the total, which is not bold.
    EXPECT_EQ(en_json(aspecto[QStringLiteral("negrita")]),
              "[" + repetida("true") + "," + repetida("false") + "," + repetida("false") + "]");
    // An amount as stored is shown as it is; the total, with two decimals as the box shows it.
    QStringList fila = QStringList(20, QStringLiteral("\"General\""));
    fila[store::Fecha] = QStringLiteral("\"yyyy-mm-dd\"");
    QStringList total = QStringList(20, QStringLiteral("\"General\""));
    total[store::Monto] = QStringLiteral("\"0.00\"");
    // Only two cells differ from "General": the order's date and the amount in the total's row.
    // The order's own amount keeps "General", so 99.5 is shown as stored.
    EXPECT_EQ(en_json(aspecto[QStringLiteral("formatos")]),
              "[" + repetida("\"General\"") + ",[" + fila.join(',') + "],[" + total.join(',') + "]]");
}

// Keeps each file this process writes under a size while alive: past it a write fails with EFBIG, as
// on a disk that takes no larger file, instead of ending the process.
class LimiteArchivo {
public:
    // SIGXFSZ is ignored before the limit is lowered, because its default action would end the
    // process at the first write past it. The former handler is kept in senal_ for the destructor.
    explicit LimiteArchivo(rlim_t bytes) : senal_(std::signal(SIGXFSZ, SIG_IGN))
    {
        getrlimit(RLIMIT_FSIZE, &anterior_);
        rlimit limite = anterior_;
        // Only the soft limit changes. A process without privileges cannot raise its hard limit
        // again, so lowering that one would leave the later tests with it.
        limite.rlim_cur = bytes;
        setrlimit(RLIMIT_FSIZE, &limite);
    }
    // Undoes the constructor in reverse: the limit goes up again before the signal gets its former
    // handler, so no moment is left with the low limit and the default action together.
    ~LimiteArchivo()
    {
        setrlimit(RLIMIT_FSIZE, &anterior_);
        std::signal(SIGXFSZ, senal_);
    }
    // A copy would put back the limit and the handler a second time, perhaps while another object
    // still counts on its own.
    LimiteArchivo(const LimiteArchivo&) = delete;
    LimiteArchivo& operator=(const LimiteArchivo&) = delete;

private:
    rlimit anterior_{};
    void (*senal_)(int);
};

struct CasoCortado {
    const char* caso;
    const char* ruta;
    const char* mensaje;
};

// The limit stops the write after the file has been started, unlike the wrong paths of a later
// test. The folder's names must then be the same as before, which rules out both a half-written
// file and a temporary one under another name.
TEST_F(Exportar, UnaEscrituraQueFallaAMitadNoDejaNingunArchivo)
{
    const std::vector<CasoCortado> casos = {
        {"a workbook", "lista.xlsx",
         "No se exportó la lista a lista.xlsx: el archivo es demasiado grande para ese disco."},
        {"a CSV", "lista.csv",
         "No se exportó la lista a lista.csv: el archivo es demasiado grande para ese disco."},
    };
    // Names that hardly compress, so that the workbook too grows well past the limit.
    store::sqlite::crear_base_datos("midata.db", {});
    // 1500 random bytes make 3000 hexadecimal letters, so 300 orders hold 900000. Each letter
    // carries four bits, so even compressed the names need about 450000 bytes, well over the 65536
    // allowed.
    store::sqlite::Conexion("midata.db")
        .escribir(
            "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 300) "
            "INSERT INTO registros (Nombre, Producto, Fecha, Marca, Falla, Reparacion, Estado, Monto) "
            "SELECT hex(randomblob(1500)), 'Radio', '2026-11-30', 'Sony', 'No enciende', '', 'REVISADO', 1 "
            "FROM n");
    for (const CasoCortado& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const std::vector<std::string> antes = nombres_en(".");
        iniciar_activa();
        {
            // The limit binds the whole process, so it lives in this block for the export alone;
            // starting and closing the window write without it.
            const LimiteArchivo limite(64 * 1024);
            exportar_a(QString::fromUtf8(caso.ruta));
        }
        EXPECT_EQ(mensaje(), QString::fromUtf8(caso.mensaje));
        EXPECT_EQ(nombres_en("."), antes);
        // Each case starts the window afresh, so the message read is not left over from the case
        // before.
        cerrar();
    }
}

// Three ways of storing an amount, a number, a text and none at all, go into one total, which must
// be the same in the box and in both files.
TEST_F(Exportar, LosArchivosEmpiezanConLosTitulosDeLaListaYAcabanConSuTotal)
{
    guardar_orden_sql("'Ana'", "'2026-11-30'", "1000.5");
    guardar_orden_sql("'Luis'", "'2026-11-30'", "'12,50'");
    guardar_orden_sql("'Eva'", "'2026-11-30'", "NULL");
    iniciar_activa();
    // 1000.5 + 12 + 0: the amount kept as the text "12,50" counts up to its comma, and the missing
    // one adds nothing.
    ASSERT_EQ(total_entry->text(), QStringLiteral("1012.50"));
    // The shortcut works from the form too.
    nombre_entry->setFocus();
    exportar_a(QStringLiteral("lista.xlsx"));
    exportar_a(QStringLiteral("lista.csv"));

    const std::vector<QStringList> libro = filas_de(leer_con_python(leer_xlsx, "lista.xlsx"));
    const std::vector<QStringList> csv = filas_de(leer_con_python(leer_csv, "lista.csv"));
    // No order has details: their columns are there all the same, empty, so that a sheet reading them
    // finds them where it always does.
    const QStringList titulos = titulos_exportados();
    // The headings, three orders and the total.
    ASSERT_EQ(csv.size(), 5u);
    EXPECT_EQ(csv.front(), titulos);
    // The total's row has all 20 cells, empty but for the label under ID and the sum under Monto,
    // so the sum stays in its column when a sheet reads the file.
    QStringList total(20);
    total[store::Id] = QStringLiteral("Total");
    total[store::Monto] = QStringLiteral("1012,50");
    EXPECT_EQ(csv.back(), total);
    for (std::size_t fila = 1; fila < 4; ++fila)
        EXPECT_EQ(csv[fila].mid(store::columnas_registro), QStringList(11)) << fila;
    ASSERT_EQ(libro.size(), 5u);
    QStringList titulos_libro;
    for (const QString& titulo : titulos)
        titulos_libro << QStringLiteral("str:") + titulo;
    EXPECT_EQ(libro.front(), titulos_libro);
    EXPECT_EQ(libro.back().front(), QStringLiteral("str:Total"));
    // A number in the workbook, where the CSV has the text "1012,50" with the list's decimal comma
    // and two decimals.
    EXPECT_EQ(libro.back()[store::Monto], QStringLiteral("float:1012.5"));
    EXPECT_EQ(libro.back().size(), 20);
    // The message belongs to the last export, the CSV; the one about the workbook has been
    // replaced.
    EXPECT_EQ(mensaje(), QStringLiteral("Lista exportada: 3 órdenes en lista.csv"));
}

struct CasoMostradas {
    const char* caso;
    const char* busqueda; // typed in the search field
    int columna_orden;    // a click on its heading; -1 for none
    int clics;            // one ascends, two descend
    QStringList nombres;  // the names the file lists, in its order
    QString total;        // as the box shows it, with the decimal comma
};

// The search and the sorting are done in the window and must reach the file. The total follows the
// rows shown: all four give 100 + 20 + 10 + 1 = 131, while "radio" leaves Óscar and Bruno with 100
// + 10 = 110.
TEST_F(Exportar, SeExportanExactamenteLasFilasQueLaListaMuestraEnSuOrden)
{
    // The order expected by name ignores case and accents: Zoë, Óscar, Bruno, ana going down. By
    // raw bytes "ana" would come after "Zoë", and "Óscar" after both.
    const std::vector<CasoMostradas> casos = {
        {"the whole list in the store's order", "", -1, 0, {"Óscar", "ana", "Bruno", "Zoë"}, "131,00"},
        {"narrowed by the search field", "radio", -1, 0, {"Óscar", "Bruno"}, "110,00"},
        {"sorted by name, descending", "", store::Nombre, 2, {"Zoë", "Óscar", "Bruno", "ana"}, "131,00"},
        {"narrowed and sorted by amount", "radio", store::Monto, 1, {"Bruno", "Óscar"}, "110,00"},
    };
    guardar_orden_sql("'Óscar'", "'2026-01-05'", "100");
    guardar_orden_sql("'ana'", "'2026-01-06'", "20", "'Licuadora'");
    guardar_orden_sql("'Bruno'", "'2026-01-07'", "10");
    guardar_orden_sql("'Zoë'", "'2026-01-08'", "1", "'Horno'");
    for (const CasoMostradas& caso : casos) {
        SCOPED_TRACE(caso.caso);
        iniciar_activa();
        escribir(widget<QLineEdit>("busqueda_entry"), QString::fromUtf8(caso.busqueda));
        // Sets what clicks on the heading would: the first ascending, the second descending. With
        // 0 clicks the loop does not run, so the -1 is not used as a column.
        for (int clic = 0; clic < caso.clics; ++clic)
            tree->horizontalHeader()->setSortIndicator(caso.columna_orden,
                                                       clic == 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
        // The name has no extension and the shortcut is the plain Ctrl+E, so only the filter
        // chosen in the dialog makes this a CSV, and ".csv" is added to the name.
        exportar_a(QStringLiteral("lista"), QStringLiteral("CSV separado por punto y coma (*.csv)"));
        const std::vector<QStringList> filas = filas_de(leer_con_python(leer_csv, "lista.csv"));
        QStringList nombres;
        // Skips the headings at the front and the total at the back. Written as i + 1 < size, it
        // also holds for an empty file, where size - 1 would wrap around to a huge number.
        for (std::size_t i = 1; i + 1 < filas.size(); ++i)
            nombres << filas[i][store::Nombre];
        EXPECT_EQ(nombres, caso.nombres);
        ASSERT_FALSE(filas.empty());
        EXPECT_EQ(filas.back()[store::Monto], caso.total);
        cerrar();
    }
}

struct CasoFallido {
    const char* caso;
    const char* ruta;    // what the file dialog chooses
    bool cancelar;       // Cancel at the progress
    const char* mensaje; // what the message line says
};

// Two kinds of ending are tried, a cancel during the progress and a path that cannot be written.
// In both, earlier files keep their contents, no new name appears in the folder, and the message
// gives the cause with the file's name alone, without its folder.
TEST_F(Exportar, UnaExportacionQueNoTerminaNoDejaNadaYDiceSuCausa)
{
    const std::vector<CasoFallido> casos = {
        {"a cancel leaves the earlier workbook as it was", "previo.xlsx", true,
         "Exportación cancelada: no se escribió previo.xlsx."},
        {"a cancel leaves the earlier CSV as it was", "previo.csv", true,
         "Exportación cancelada: no se escribió previo.csv."},
        {"a cancel of a new file leaves none", "nuevo.csv", true,
         "Exportación cancelada: no se escribió nuevo.csv."},
        {"a folder that does not exist is said", "no_existe/lista.xlsx", false,
         "No se exportó la lista a lista.xlsx: la carpeta no existe."},
        {"a file where the folder should be is said", "previo.csv/lista.csv", false,
         "No se exportó la lista a lista.csv: la carpeta no existe."},
        {"a folder with the file's name is said", "carpeta.xlsx", false,
         "No se exportó la lista a carpeta.xlsx: ya hay una carpeta con ese nombre."},
        {"a folder with the file's name is said for a CSV too", "carpeta.csv", false,
         "No se exportó la lista a carpeta.csv: ya hay una carpeta con ese nombre."},
    };
    guardar_orden_sql("'Ana'", "'2026-11-30'", "10");
    for (const CasoFallido& caso : casos) {
        SCOPED_TRACE(caso.caso);
        {
            // Written anew for each case; the temporaries close at the end of their statements, so
            // the contents are on disk before the export starts.
            std::ofstream("previo.xlsx") << "lo de antes";
            std::ofstream("previo.csv") << "lo de antes";
        }
        // From the second case on the folder is already there; create_directory then returns false
        // and does not throw.
        fs::create_directory("carpeta.xlsx");
        fs::create_directory("carpeta.csv");
        const std::vector<std::string> antes = nombres_en(".");
        iniciar_activa();
        // Set before the export, since the progress comes and goes inside exportar_a and leaves no
        // chance to press Cancel afterwards.
        if (caso.cancelar)
            guion.cancelar_progreso();
        exportar_a(QString::fromUtf8(caso.ruta));
        EXPECT_EQ(mensaje(), QString::fromUtf8(caso.mensaje));
        EXPECT_EQ(nombres_en("."), antes);
        EXPECT_EQ(leer_bytes("previo.xlsx"), "lo de antes");
        EXPECT_EQ(leer_bytes("previo.csv"), "lo de antes");
        // The names alone would not show a file written inside the folder that has the chosen
        // name.
        EXPECT_TRUE(fs::is_empty("carpeta.xlsx"));
        cerrar();
    }
}

// A line edit as X11's key bindings make every one: Ctrl+E and Ctrl+Shift+E move to the end of the line,
// so the field claims them before any shortcut sees them.
class CampoConTeclasX11 : public QLineEdit {
public:
    using QLineEdit::QLineEdit;

protected:
    // Qt sends ShortcutOverride to the focused widget before it looks for a shortcut, and an
    // accepted one makes the key an ordinary key press for that widget. Only the key is compared,
    // not the modifiers, so Ctrl+E and Ctrl+Shift+E are both claimed. Other events go on to
    // QLineEdit, without which the field could not be shown or typed in.
    bool event(QEvent* evento) override
    {
        if (evento->type() == QEvent::ShortcutOverride &&
            static_cast<QKeyEvent*>(evento)->key() == Qt::Key_E) {
            evento->accept();
            return true;
        }
        return QLineEdit::event(evento);
    }
};

// The exports' shortcuts work wherever the focus is, a text field's own keys notwithstanding.
TEST_F(Exportar, CtrlEExportsWhereverTheFocusIs)
{
    struct Caso {
        const char* que;
        const char* campo; // the focused widget's objectName; nullptr for a field that claims Ctrl+E
        bool a_csv;
    };
    const Caso casos[] = {
        {"from the client's name, to a workbook", "nombre_entry", false},
        {"from the search field, to CSV", "busqueda_entry", true},
        {"from a field that claims the key, to a workbook", nullptr, false},
        {"from a field that claims the key, to CSV", nullptr, true},
    };
    guardar_orden_sql("'Ana'", "'2026-11-30'", "10");
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.que);
        iniciar_activa();
        // The new field belongs to the frame given as its parent, which deletes it along with its
        // other children, so nothing is freed here.
        QWidget* campo = caso.campo ? ventana->findChild<QWidget*>(QString::fromLatin1(caso.campo))
                                    : new CampoConTeclasX11(widget<QWidget>("frame_campos_izquierda"));
        ASSERT_TRUE(campo);
        // A child added to a parent already on screen stays hidden until it is shown, and a hidden
        // widget cannot take the focus. The fields found by name are visible already, so for them
        // the call changes nothing.
        campo->show();
        campo->setFocus();
        ASSERT_TRUE(QApplication::focusWidget());
        // Forgets the dialogs seen so far, so that the count below is this export's alone. Exactly
        // one must appear: none would mean that the field kept the key, and two that the key was
        // handled twice.
        guion.olvidar();
        exportar_a(caso.a_csv ? QStringLiteral("lista.csv") : QStringLiteral("lista.xlsx"), {}, caso.a_csv);
        ASSERT_EQ(guion.mostrados().size(), 1u);
        EXPECT_EQ(guion.mostrados().front().titulo, QStringLiteral("Exportar la lista"));
        EXPECT_TRUE(fs::exists(caso.a_csv ? "lista.csv" : "lista.xlsx"));
        cerrar();
    }
}

struct CasoCopia {
    const char* caso;
    // Positions in the list as it stands after the sorting, not ids.
    std::vector<int> filas; // chosen, in the order they are clicked
    int columna_orden;      // sorted ascending by it first; -1 for none
    QString texto;          // on the clipboard
};

// The copy has the list's nine columns, without the details and without a total, and each row ends
// with a line end. Rows come in the order shown, whatever the order of the clicks.
TEST_F(Exportar, CtrlCEnLaListaCopiaLasFilasElegidasEnterasConLosTitulos)
{
    const QString titulos =
        QStringLiteral("ID\tNombre\tProducto\tFecha\tMarca\tFalla\tReparacion\tEstado\tMonto\n");
    // Sorted by name the list reads Ana, Eva, Luis, so rows 0 and 1 are the orders 1 and 3. A
    // quote inside a quoted field is doubled. An amount that is missing leaves nothing between the
    // last tab and the line end.
    const std::vector<CasoCopia> casos = {
        {"two rows apart, clicked bottom first, copy in the list's order",
         {2, 0},
         -1,
         titulos + "1\tAna\tRadio\t2026-11-30\tSony\tNo enciende\t\tREVISADO\t99,5\n"
                   "3\tEva\tRadio\t2026-11-30\tSony\tNo enciende\t\tREVISADO\t\n"},
        {"a field with a tab, a quote or a line end goes between quotes",
         {1},
         -1,
         titulos + "2\t\"Luis \"\"el\"\"\tsegundo\nrenglón\"\tRadio\t2026-11-30\tSony\tNo "
                   "enciende\t\tREVISADO\t12,50\n"},
        {"a sorted list copies in the order it shows",
         {0, 1},
         store::Nombre,
         titulos + "1\tAna\tRadio\t2026-11-30\tSony\tNo enciende\t\tREVISADO\t99,5\n"
                   "3\tEva\tRadio\t2026-11-30\tSony\tNo enciende\t\tREVISADO\t\n"},
    };
    guardar_orden_sql("'Ana'", "'2026-11-30'", "99.5");
    guardar_orden_sql("'Luis \"el\"' || char(9) || 'segundo' || char(10) || 'renglón'", "'2026-11-30'",
                      "'12,50'");
    guardar_orden_sql("'Eva'", "'2026-11-30'", "NULL");
    for (const CasoCopia& caso : casos) {
        SCOPED_TRACE(caso.caso);
        iniciar_activa();
        // Before the rows are chosen, since sorting changes which order stands at each position.
        if (caso.columna_orden >= 0)
            tree->horizontalHeader()->setSortIndicator(caso.columna_orden, Qt::AscendingOrder);
        for (const int fila : caso.filas)
            elegir_fila(fila);
        tree->setFocus();
        // Emptied first, so that a copy that does nothing cannot pass with the text of the case
        // before.
        QGuiApplication::clipboard()->clear();
        QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
        EXPECT_EQ(QGuiApplication::clipboard()->text(), caso.texto);
        cerrar();
    }
}

// One order a case; the cell is what a spreadsheet reads back from both the CSV file and the clipboard.
struct CasoFormula {
    const char* caso;
    const char* nombre; // SQL literals
    const char* monto;
    // Where the text under test lies. Nombre and Monto come from the fields above, while Falla
    // makes the test store '=1+1' as the fault.
    int columna;
    QString celda;
};

// A spreadsheet takes a cell that starts with =, +, -, @, a tab or a carriage return for the start
// of a formula, and an apostrophe in front keeps it as text. The rule looks at the first letter
// and at the stored type: " =1+1" and "Ana=Eva" stay as they are, the number -12.5 leaves as
// "-12,5", but the text "-5 pesos" gets its apostrophe.
TEST_F(Exportar, UnTextoQueUnaHojaTomariaPorFormulaSaleComoTextoEnElCsvYAlCopiar)
{
    const std::vector<CasoFormula> casos = {
        {"a name that would open a link goes after an apostrophe",
         "'=HYPERLINK(\"http://ejemplo.com\";\"clic\")'", "1", store::Nombre,
         QStringLiteral("'=HYPERLINK(\"http://ejemplo.com\";\"clic\")")},
        {"a name that would run a command goes after an apostrophe", "'=cmd|'' /C calc''!A0'", "1",
         store::Nombre, QStringLiteral("'=cmd|' /C calc'!A0")},
        {"a name starting with '+' goes after an apostrophe", "'+54 11 5555'", "1", store::Nombre,
         QStringLiteral("'+54 11 5555")},
        {"a name starting with '-' goes after an apostrophe", "'-2+3'", "1", store::Nombre,
         QStringLiteral("'-2+3")},
        {"a name starting with '@' goes after an apostrophe", "'@juan'", "1", store::Nombre,
         QStringLiteral("'@juan")},
        {"a name starting with a tab goes after an apostrophe", "char(9) || '=1+1'", "1", store::Nombre,
         QStringLiteral("'\t=1+1")},
        {"a name starting with a carriage return goes after an apostrophe", "char(13) || '=1+1'", "1",
         store::Nombre, QStringLiteral("'\r=1+1")},
        {"a fault starting with '=' goes after an apostrophe", "'Ana'", "1", store::Falla,
         QStringLiteral("'=1+1")},
        {"a space before the '=' is left alone", "' =1+1'", "1", store::Nombre, QStringLiteral(" =1+1")},
        {"an '=' inside a name is left alone", "'Ana=Eva'", "1", store::Nombre, QStringLiteral("Ana=Eva")},
        {"a negative amount stored as a number stays a number", "'Ana'", "-12.5", store::Monto,
         QStringLiteral("-12,5")},
        {"an amount kept as text starting with '-' goes after an apostrophe", "'Ana'", "'-5 pesos'",
         store::Monto, QStringLiteral("'-5 pesos")},
        {"an amount kept as text starting with '=' goes after an apostrophe", "'Ana'", "'=1+1'", store::Monto,
         QStringLiteral("'=1+1")},
    };
    for (const CasoFormula& caso : casos) {
        store::sqlite::crear_base_datos("midata.db", {});
        // Not through guardar_orden_sql, which stores the same fault for all its orders, whereas
        // one case here needs its own.
        store::sqlite::Conexion("midata.db")
            .escribir("INSERT INTO registros (Nombre, Producto, Fecha, Marca, Falla, Reparacion, Estado, "
                      "Monto) VALUES (" +
                      std::string(caso.nombre) + ", 'Radio', '2026-11-30', 'Sony', " +
                      (caso.columna == store::Falla ? "'=1+1'" : "'No enciende'") + ", '', 'REVISADO', " +
                      caso.monto + ")");
    }
    iniciar_activa();
    exportar_a(QStringLiteral("lista.csv"));
    const std::vector<QStringList> en_csv = filas_de(leer_con_python(leer_csv, "lista.csv"));
    // The list keeps its stored order, so row i + 1 of the copy is case i, just as in the CSV.
    tree->selectAll();
    tree->setFocus();
    QGuiApplication::clipboard()->clear();
    QTest::keyClick(tree, Qt::Key_C, Qt::ControlModifier);
    {
        // The block closes the file before Python opens it; until then the text could still be in
        // QFile's buffer.
        QFile copiado(QStringLiteral("copiado.txt"));
        ASSERT_TRUE(copiado.open(QIODevice::WriteOnly));
        copiado.write(QGuiApplication::clipboard()->text().toUtf8());
    }
    const std::vector<QStringList> en_copia = filas_de(leer_con_python(leer_tabulado, "copiado.txt"));

    // The 13 cases give 15 rows in the CSV, with headings and total, but 14 in the copy, which has
    // no total.
    ASSERT_EQ(en_csv.size(), casos.size() + 2);
    ASSERT_EQ(en_copia.size(), casos.size() + 1);
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].caso);
        const auto columna = static_cast<qsizetype>(casos[i].columna);
        EXPECT_EQ(en_csv[i + 1][columna], casos[i].celda);
        EXPECT_EQ(en_copia[i + 1][columna], casos[i].celda);
        EXPECT_EQ(en_csv[i + 1][store::Id], QString::number(i + 1));
        EXPECT_EQ(en_copia[i + 1][store::Id], QString::number(i + 1));
    }
    // The headings and the total are written as they are, the negative total as a number.
    EXPECT_EQ(en_csv.front()[store::Nombre], QStringLiteral("Nombre"));
    EXPECT_EQ(en_csv.back()[store::Id], QStringLiteral("Total"));
    // Ten amounts of 1, then -12.5, then -5 from the text "-5 pesos" and nothing from "=1+1": 10 -
    // 12.5 - 5 = -7.5. It starts with a minus sign but is a number, so no apostrophe goes before
    // it.
    EXPECT_EQ(en_csv.back()[store::Monto], QStringLiteral("-7,50"));
}

// One cell of the details' columns, in the row of one of the orders the test stores.
struct CasoDetalle {
    const char* caso;
    std::size_t fila; // 1 for the first order
    // The heading as text, looked up in titulos_exportados, so the cases do not depend on the
    // position of a column.
    const char* columna;
    QString en_libro; // "type:value" as openpyxl reads the cell
    QString en_csv;
};

// Four orders cover the details: Ana with nearly all of them, Beto with none, Carla with a
// re-entry, and Dora delivered. The rows are checked cell by cell first; then both files are
// searched as a whole for any trace of the unlock codes.
TEST_F(Exportar, LosDetallesDeCadaOrdenSalenTrasSusColumnasYNuncaSuCodigo)
{
    const auto almacen = store::abrir_almacen("midata.db");
    almacen->crear_si_falta({});
    const auto insertar = [&](const char* nombre, const char* estado) {
        store::Registro registro;
        registro.nombre = nombre;
        registro.producto = "Celular";
        registro.fecha = "2026-11-30";
        registro.estado = estado;
        registro.monto = std::string("100");
        // The id given by the store goes back into the record, as the calls that save details,
        // note a notice or update the order need it.
        registro.id = almacen->insertar(registro);
        return registro;
    };
    // Ana's phone, told it is ready, with everything and a password; Beto's radio with no details; Carla's
    // re-entry under Ana's warranty, with a pattern; Dora's, delivered.
    const store::Registro ana = insertar("Ana", "REPARADO");
    store::Detalles de_ana;
    de_ana.telefono = "+54 9 11 2233 4455";
    de_ana.telefono2 = "03514556677";
    de_ana.correo = "ana@ejemplo.com";
    de_ana.imei = "356938035643809";
    de_ana.tipo_codigo = store::TipoCodigo::clave;
    de_ana.codigo = "Zorro#4827";
    de_ana.accesorios = store::cargador | store::funda;
    de_ana.otros_accesorios = "estuche rojo";
    de_ana.condicion = "=1+1 rayada";
    de_ana.prometida = "18/12/2026";
    de_ana.dias_garantia = 90;
    ASSERT_TRUE(almacen->guardar_detalles(ana.id, de_ana));
    ASSERT_TRUE(almacen->anotar_aviso(ana.id, "WhatsApp"));
    insertar("Beto", "REVISADO");
    const store::Registro carla = insertar("Carla", "EN REPARACION");
    store::Detalles de_carla;
    de_carla.telefono = "11 2233-4455";
    de_carla.tipo_codigo = store::TipoCodigo::patron;
    de_carla.codigo = "0-1-4-7-8";
    de_carla.prometida = "pronto";
    de_carla.garantia_de = ana.id;
    ASSERT_TRUE(almacen->guardar_detalles(carla.id, de_carla));
    store::Registro dora = insertar("Dora", "REPARADO");
    store::Detalles de_dora;
    // Zero is a value of its own and differs from days not set: Dora's cell must say 0, while
    // Carla's stays empty.
    de_dora.dias_garantia = 0;
    ASSERT_TRUE(almacen->guardar_detalles(dora.id, de_dora));
    // The change to this state through actualizar is what gives the order its time of delivery,
    // read back below. It is inserted in another state first so that there is a change.
    dora.estado = "ENTREGADO";
    ASSERT_TRUE(almacen->actualizar(dora));
    // The codes are kept, so that a file without them says something.
    ASSERT_EQ(almacen->leer_detalles(ana.id)->detalles.codigo, "Zorro#4827");
    ASSERT_EQ(almacen->leer_detalles(carla.id)->detalles.codigo, "0-1-4-7-8");
    // Hora's count is taken as milliseconds since 1970 in UTC and turned into the machine's local
    // time.
    const auto local = [](const store::Hora& hora) {
        return QDateTime::fromMSecsSinceEpoch(hora.time_since_epoch().count()).toLocalTime();
    };
    // The expected texts come from the times the store kept, not from the clock now, so a minute
    // or a midnight passing during the test does not matter.
    const QString avisada =
        local(almacen->leer_detalles(ana.id)->aviso->hora).toString(QStringLiteral("dd/MM/yyyy HH:mm"));
    const std::optional<store::Hora> entregada = almacen->leer_detalles(dora.id)->entregada;
    ASSERT_TRUE(entregada);
    const QString entregada_dia = local(*entregada).date().toString(Qt::ISODate);

    // In the CSV a phone or IMEI made of digits alone gets an apostrophe, or a sheet would drop
    // the leading zero of "03514556677" or round a long number; "11 2233-4455" is no number and
    // goes bare. The promised date is typed as 18/12/2026 and becomes a real date, while "pronto"
    // stays as typed. Row 1 is Ana, 3 Carla and 4 Dora.
    const std::vector<CasoDetalle> casos = {
        {"a phone starting with '+' stays text", 1, "Teléfono", "str:+54 9 11 2233 4455",
         "'+54 9 11 2233 4455"},
        {"a phone of digits alone keeps its leading zero", 1, "Otro teléfono", "str:03514556677",
         "'03514556677"},
        {"the e-mail", 1, "Correo", "str:ana@ejemplo.com", "ana@ejemplo.com"},
        {"an IMEI keeps every digit", 1, "IMEI o serie", "str:356938035643809", "'356938035643809"},
        {"the accessories ticked and typed", 1, "Accesorios", "str:Cargador, Funda, estuche rojo",
         "Cargador, Funda, estuche rojo"},
        {"a condition a sheet would run as a formula stays text", 1, "Estado visible", "str:=1+1 rayada",
         "'=1+1 rayada"},
        {"a promised date is a date", 1, "Fecha prometida", "fecha:2026-12-18", "2026-12-18"},
        {"the warranty's days are a number", 1, "Garantía (días)", "int:90", "90"},
        {"no earlier order", 1, "Garantía de", "vacia:", ""},
        {"not delivered", 1, "Entregada", "vacia:", ""},
        {"the last notice, how, of what and when", 1, "Último aviso", "str:WhatsApp · REPARADO · " + avisada,
         "WhatsApp · REPARADO · " + avisada},
        {"a phone with no '+' and spaces as typed", 3, "Teléfono", "str:11 2233-4455", "11 2233-4455"},
        {"a promised date typed otherwise stays as typed", 3, "Fecha prometida", "str:pronto", "pronto"},
        {"the earlier order of a re-entry", 3, "Garantía de", "str:#1", "#1"},
        {"no days of its own", 3, "Garantía (días)", "vacia:", ""},
        {"delivered, on the day it was", 4, "Entregada", "fecha:" + entregada_dia, entregada_dia},
        {"no warranty at all is 0 days", 4, "Garantía (días)", "int:0", "0"},
    };
    iniciar_activa();
    exportar_a(QStringLiteral("lista.xlsx"));
    EXPECT_EQ(mensaje(), QStringLiteral("Lista exportada: 4 órdenes en lista.xlsx"));
    exportar_a(QStringLiteral("lista.csv"));
    EXPECT_EQ(mensaje(), QStringLiteral("Lista exportada: 4 órdenes en lista.csv"));

    const std::vector<QStringList> libro = filas_de(leer_con_python(leer_xlsx, "lista.xlsx"));
    const std::vector<QStringList> csv = filas_de(leer_con_python(leer_csv, "lista.csv"));
    ASSERT_EQ(libro.size(), 6u);
    ASSERT_EQ(csv.size(), 6u);
    EXPECT_EQ(csv.front(), titulos_exportados());
    for (const CasoDetalle& caso : casos) {
        SCOPED_TRACE(caso.caso);
        const auto columna = titulos_exportados().indexOf(QString::fromUtf8(caso.columna));
        // indexOf gives -1 for a heading that is not there, so this catches a misspelt one as well
        // as a column of the list itself, before the index is used.
        ASSERT_GE(columna, store::columnas_registro);
        EXPECT_EQ(libro[caso.fila][columna], caso.en_libro);
        EXPECT_EQ(csv[caso.fila][columna], caso.en_csv);
    }
    // An order without details has its cells there, empty.
    EXPECT_EQ(csv[2].mid(store::columnas_registro), QStringList(11));
    EXPECT_EQ(libro[2].mid(store::columnas_registro), QStringList(11, QStringLiteral("vacia:")));
    EXPECT_EQ(csv[2][store::Nombre], QStringLiteral("Beto"));

    // Nothing of the unlock codes anywhere in either file, nor a word of them.
    QByteArray todo = QByteArray::fromStdString(leer_bytes("lista.csv"));
    // A workbook is a compressed zip, so a search in its raw bytes would find nothing even if a
    // code were there. The script hands over each part unzipped, and all of them are searched
    // together with the CSV.
    const QJsonObject partes =
        leer_con_python(leer_partes_xlsx, "lista.xlsx")[QStringLiteral("partes")].toObject();
    ASSERT_TRUE(partes.contains(QStringLiteral("xl/worksheets/sheet1.xml")));
    for (const QString& parte : partes.keys())
        todo += partes[parte].toString().toUtf8();
    // Shows that the search can find a text that is there; with nothing read, all the checks below
    // would pass.
    ASSERT_TRUE(todo.contains("Ana")) << "the files were read";
    // Pieces without their first letter match both cases: "ódigo" finds "Código" and "código",
    // "atrón" finds "Patrón" and "patrón". The two halves of Ana's password are looked for apart,
    // so a part of it would be noticed too.
    for (const char* prohibido :
         {"Zorro", "4827", "0-1-4-7-8", "ódigo", "ODIGO", "desbloqueo", "atrón", "Clave", "clave", "PIN"})
        EXPECT_FALSE(todo.contains(prohibido)) << prohibido;
}

// A notice's time and a delivery's day are the counter's own, in its zone, across its changes of the clock
// too: Madrid goes from +1 to +2 at 01:00 UTC on 29 March 2026, and back at 01:00 UTC on 25 October.
TEST_F(Exportar, LasHorasDeLosDetallesSonLasDelHusoDelEquipoAunAlCambiarLaHora)
{
    // Without the zone's data the expected hours could not come out, so the test is skipped rather
    // than failed.
    if (!QTimeZone("Europe/Madrid").isValid())
        GTEST_SKIP() << "sin la zona Europe/Madrid";
    // Set before the window starts and kept until the end of the test, so that the export runs in
    // this zone whatever the machine's own.
    const VariableEntorno zona("TZ", "Europe/Madrid");
    using namespace std::chrono;
    struct Caso {
        const char* caso;
        sys_time<minutes> hora; // UTC
        bool avisada;           // a notice at that time; otherwise delivered then
        QString celda;
    };
    // Worked from UTC: 00:30 on 29 March is 01:30 at +1, and an hour later 01:30 is 03:30 at +2.
    // In October 00:30 at +2 and 01:30 at +1 both read 02:30, so two different times share one
    // text. 23:30 on 31 December is 00:30 on 1 January, and 22:30 on 30 June is 00:30 on 1 July.
    const std::vector<Caso> casos = {
        {"half an hour before the clock goes forward", sys_days(2026y / March / 29) + 30min, true,
         "WhatsApp · REPARADO · 29/03/2026 01:30"},
        {"half an hour after it", sys_days(2026y / March / 29) + 90min, true,
         "WhatsApp · REPARADO · 29/03/2026 03:30"},
        {"the hour told twice in October, the first time", sys_days(2026y / October / 25) + 30min, true,
         "WhatsApp · REPARADO · 25/10/2026 02:30"},
        {"the hour told twice in October, the second time", sys_days(2026y / October / 25) + 90min, true,
         "WhatsApp · REPARADO · 25/10/2026 02:30"},
        {"delivered on the last night of the year, already the new one there",
         sys_days(2026y / December / 31) + 23h + 30min, false, "2027-01-01"},
        {"delivered on a summer night, already the next day there", sys_days(2026y / June / 30) + 22h + 30min,
         false, "2026-07-01"},
    };
    const auto almacen = store::abrir_almacen("midata.db");
    almacen->crear_si_falta({});
    for (const Caso& caso : casos) {
        store::Registro registro;
        registro.nombre = caso.caso;
        registro.estado = "REPARADO";
        registro.id = almacen->insertar(registro);
        store::Detalles detalles;
        detalles.correo = "cliente@ejemplo.com";
        // An UPDATE changes only rows that exist, so the details and the notice are stored first
        // and their time is replaced below with the case's own.
        ASSERT_TRUE(almacen->guardar_detalles(registro.id, detalles));
        ASSERT_TRUE(almacen->anotar_aviso(registro.id, "WhatsApp"));
        // The store keeps its times as whole milliseconds since 1970 in UTC. The first case, 00:30
        // on 29 March 2026, becomes 1774744200000.
        const std::string ms =
            std::to_string(duration_cast<milliseconds>(caso.hora.time_since_epoch()).count());
        // Written straight into the database, because a notice noted through the store would not
        // carry a time chosen by the case. A delivered case also clears the time of its notice,
        // which was noted just before.
        store::sqlite::Conexion("midata.db")
            .escribir(std::string("UPDATE detalles SET ") + (caso.avisada ? "aviso_hora" : "entregada") +
                      " = " + ms + (caso.avisada ? "" : ", aviso_hora = NULL") +
                      " WHERE id = " + std::to_string(registro.id));
    }
    iniciar_activa();
    exportar_a(QStringLiteral("lista.csv"));
    const std::vector<QStringList> csv = filas_de(leer_con_python(leer_csv, "lista.csv"));
    ASSERT_EQ(csv.size(), casos.size() + 2);
    const auto entregada = titulos_exportados().indexOf(QStringLiteral("Entregada"));
    const auto aviso = titulos_exportados().indexOf(QStringLiteral("Último aviso"));
    for (std::size_t i = 0; i < casos.size(); ++i) {
        SCOPED_TRACE(casos[i].caso);
        // Each case looks at one of the two columns: a notice shows day, hour and minute, a
        // delivery only its day, so for deliveries a wrong zone shows only near midnight.
        EXPECT_EQ(csv[i + 1][casos[i].avisada ? aviso : entregada], casos[i].celda);
    }
}

} // namespace
