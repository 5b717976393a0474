/*
 * Builds a workbook as a zip package in one pass. The constructor writes the fixed parts whole and
 * then begins the sheet's part, which stays open while rows come in. The sheet object turns rows
 * into XML in a buffer, the buffer is emptied into the zip block by block, and the zip hands its
 * bytes through a callback to the object that writes the destination. Nothing is confirmed there
 * until terminar() runs.
 */
#include "escritura_entera.h"
#include "exportar_tabla.h"
#include "hoja_xlsx.h"
#include "zip_escritor.h"

#include <fmt/chrono.h>
#include <fmt/format.h>

#include <ctime>
#include <stdexcept>
#include <utility>

// The workbook: one sheet, "Órdenes", written straight into its zip container as the rows come, so
// that a million rows take no more memory than one block of them.
namespace exportar {

namespace {

// What the sheet's XML gathers before it is handed to the compressor.
constexpr std::size_t tamano_bloque = 256 * 1024;
// The rows a sheet has in the xlsx format, 2^20, heading included. `filas_maximas_xlsx` is two
// less.
constexpr std::size_t filas_libro = 1'048'576;

// Defaults go by extension, Overrides by a part's full name. The names must match those the
// constructor gives the parts, with a leading slash that the zip entries do not have.
constexpr const char* tipos_contenido =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">)"
    R"(<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>)"
    R"(<Default Extension="xml" ContentType="application/xml"/>)"
    R"(<Override PartName="/docProps/app.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.extended-properties+xml"/>)"
    R"(<Override PartName="/docProps/core.xml" )"
    R"(ContentType="application/vnd.openxmlformats-package.core-properties+xml"/>)"
    R"(<Override PartName="/xl/workbook.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>)"
    R"(<Override PartName="/xl/styles.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>)"
    R"(<Override PartName="/xl/worksheets/sheet1.xml" )"
    R"(ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>)"
    R"(</Types>)";

// A reader's way in: it leads from the package to the workbook and the two property parts. Targets
// are relative to the package's root.
constexpr const char* relaciones_paquete =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" )"
    R"(Target="xl/workbook.xml"/>)"
    R"(<Relationship Id="rId2" )"
    R"(Type="http://schemas.openxmlformats.org/package/2006/relationships/metadata/core-properties" )"
    R"(Target="docProps/core.xml"/>)"
    R"(<Relationship Id="rId3" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/extended-properties" )"
    R"(Target="docProps/app.xml"/>)"
    R"(</Relationships>)";

constexpr const char* propiedades_programa =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Properties xmlns="http://schemas.openxmlformats.org/officeDocument/2006/extended-properties">)"
    R"(<Application>Bruvela</Application></Properties>)";

// The date the file says it was made, shown in its properties.
std::string propiedades_documento()
{
    // In UTC, which the closing Z states. One reading of the clock serves both dates, so created
    // and modified are equal.
    const std::string ahora = fmt::format("{:%Y-%m-%dT%H:%M:%SZ}", fmt::gmtime(std::time(nullptr)));
    return R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
           "\n"
           R"(<cp:coreProperties )"
           R"(xmlns:cp="http://schemas.openxmlformats.org/package/2006/metadata/core-properties" )"
           R"(xmlns:dcterms="http://purl.org/dc/terms/" )"
           R"(xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance">)"
           R"(<dcterms:created xsi:type="dcterms:W3CDTF">)" +
           ahora + R"(</dcterms:created><dcterms:modified xsi:type="dcterms:W3CDTF">)" + ahora +
           R"(</dcterms:modified></cp:coreProperties>)";
}

// The sheet's r:id must be the Id of the worksheet relationship in `relaciones_libro`. The sheet's
// name has a letter outside ASCII, so this literal has to reach the file as UTF-8, the encoding
// the XML declares.
constexpr const char* libro =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" )"
    R"(xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">)"
    R"(<bookViews><workbookView/></bookViews>)"
    R"(<sheets><sheet name="Órdenes" sheetId="1" r:id="rId1"/></sheets>)"
    R"(</workbook>)";

// Targets are relative to the workbook's folder: worksheets/sheet1.xml means
// xl/worksheets/sheet1.xml. An Id counts within its own relationships part, so rId1 here does not
// clash with the package's rId1.
constexpr const char* relaciones_libro =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">)"
    R"(<Relationship Id="rId1" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" )"
    R"(Target="worksheets/sheet1.xml"/>)"
    R"(<Relationship Id="rId2" )"
    R"(Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" )"
    R"(Target="styles.xml"/>)"
    R"(</Relationships>)";

// The cell formats in EstiloCelda's order: none, the heading in bold, a date, an amount with two
// decimals (Excel's own format 2, "0.00").
constexpr const char* estilos =
    R"(<?xml version="1.0" encoding="UTF-8" standalone="yes"?>)"
    "\n"
    R"(<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)"
    R"(<numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy-mm-dd"/></numFmts>)"
    R"(<fonts count="2">)"
    R"(<font><sz val="11"/><name val="Calibri"/><family val="2"/></font>)"
    R"(<font><b/><sz val="11"/><name val="Calibri"/><family val="2"/></font>)"
    R"(</fonts>)"
    R"(<fills count="2"><fill><patternFill patternType="none"/></fill>)"
    R"(<fill><patternFill patternType="gray125"/></fill></fills>)"
    R"(<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>)"
    R"(<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>)"
    R"(<cellXfs count="4">)"
    R"(<xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/>)"
    R"(<xf numFmtId="0" fontId="1" fillId="0" borderId="0" xfId="0" applyFont="1"/>)"
    R"(<xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
    R"(<xf numFmtId="2" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/>)"
    R"(</cellXfs>)"
    R"(<cellStyles count="1"><cellStyle name="Normal" xfId="0" builtinId="0"/></cellStyles>)"
    R"(</styleSheet>)";

// Has to stay where it was built: the zip's callback captures `this`, so the zip of a copied or
// moved object would go on writing through the old one.
class EscritorXlsx : public EscritorTabla {
public:
    EscritorXlsx(const std::filesystem::path& destino, const std::vector<Columna>& columnas)
        : escritura_(destino),
          zip_([this](const void* datos, std::size_t largo) { escritura_.escribir(datos, largo); }),
          hoja_(columnas)
    {
        zip_.agregar_parte("[Content_Types].xml", tipos_contenido);
        zip_.agregar_parte("_rels/.rels", relaciones_paquete);
        zip_.agregar_parte("docProps/app.xml", propiedades_programa);
        zip_.agregar_parte("docProps/core.xml", propiedades_documento());
        zip_.agregar_parte("xl/workbook.xml", libro);
        zip_.agregar_parte("xl/_rels/workbook.xml.rels", relaciones_libro);
        zip_.agregar_parte("xl/styles.xml", estilos);
        // The sheet comes last because its content is not known yet: the part is begun here and
        // soltar_hoja() feeds it piece by piece.
        zip_.empezar_parte("xl/worksheets/sheet1.xml");
    }

    void escribir_fila(std::span<const Valor> fila) override
    {
        // The sheet's count includes the heading, so 1,048,575 rows of data fit. The next one
        // finds the count at the limit and throws before the sheet is touched.
        if (hoja_.filas() >= filas_libro)
            throw std::length_error(fmt::format("un libro admite como mucho {} filas", filas_libro));
        hoja_.agregar_fila(fila);
        // Tested once the row is complete, so a block ends at a row's end and may pass 256 KiB by
        // what that last row took.
        if (hoja_.xml().size() >= tamano_bloque)
            soltar_hoja();
    }

    std::size_t textos_recortados() const override { return hoja_.textos_recortados(); }

    // The order matters. hoja_.terminar() puts the closing tags in the buffer, so the flush comes
    // after it; the zip can end once the sheet's last bytes are in; confirming earlier would put
    // an incomplete package in place. An exception at one of these steps skips the confirmation.
    void terminar() override
    {
        hoja_.terminar();
        soltar_hoja();
        zip_.terminar();
        escritura_.confirmar();
    }

private:
    // clear() keeps the string's capacity in practice, so the next block reuses the same memory.
    void soltar_hoja()
    {
        zip_.escribir(hoja_.xml());
        hoja_.xml().clear();
    }

    // Members are built in this order and destroyed in reverse: `escritura_` has to exist before
    // the constructor's first parts pass through `zip_`, and it outlives `zip_`.
    EscrituraEntera escritura_;
    EscritorZip zip_;
    HojaXlsx hoja_;
};

} // namespace

// `columnas` ends with this call although the writer takes it by reference: the sheet's
// constructor copies the date marks, writes the titles out and keeps no reference to the rest.
std::unique_ptr<EscritorTabla> crear_escritor_xlsx(const std::filesystem::path& destino,
                                                   std::vector<Columna> columnas)
{
    return std::make_unique<EscritorXlsx>(destino, columnas);
}

} // namespace exportar
