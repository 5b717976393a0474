/*
 * Puts three actions on the list's context menu: copying the chosen rows as tab-separated text,
 * and exporting the rows shown to a workbook or a CSV file. Copying and exporting both run inside
 * guardia_, which receives an action name, a failure text and the work itself. An export goes from
 * exportar, which settles path and format, to escribir, which reads the orders' details, confirms
 * that the list still holds those orders, and hands rows and total to a writer. Results,
 * cancellations and refusals reach the user through mensaje_.
 */
#include "desk/lista/acciones_lista.h"

#include "desk/apoyo/dialogos.h"
#include "desk/apoyo/espera.h"
#include "desk/apoyo/guardia.h"
#include "desk/lista/detalles_exportados.h"
#include "desk/lista/modelo_registros.h"
#include "desk/orden/miles.h"

#include "document/archivo_seguro.h"
#include "store/columnas.h"

#include <QAction>
#include <QClipboard>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QKeySequence>
#include <QTableView>

#include <algorithm>
#include <memory>
#include <span>
#include <system_error>
#include <utility>
#include <vector>

namespace {

using Aviso = LineaMensaje::Aviso;

// The dialog gives back the chosen filter as text, and exportar compares it with filtro_xlsx, so
// the dialog and the comparison must share these strings.
const QString filtro_xlsx = QStringLiteral("Libro de Excel (*.xlsx)");
const QString filtro_csv = QStringLiteral("CSV separado por punto y coma (*.csv)");

// Steps between two looks at the Cancel button: often enough to answer at once, rarely enough to cost
// nothing.
constexpr int filas_por_paso = 1024;

// A field a spreadsheet would split (a tab, a line end) or misread (a quote) goes between quotes,
// its quotes doubled, as spreadsheets copy such a cell.
void agregar_campo_copiado(QString& salida, const QString& texto)
{
    // Tab and line feed are the separators of componer_filas_copiadas; left bare inside a field,
    // they would shift the cells after it.
    if (!texto.contains(QLatin1Char('\t')) && !texto.contains(QLatin1Char('\n')) &&
        !texto.contains(QLatin1Char('\r')) && !texto.contains(QLatin1Char('"'))) {
        salida += texto;
        return;
    }
    QString citado = texto;
    // The inner quotes are doubled before the outer pair goes on, or the outer pair would be
    // doubled too: 5" LCD becomes "5"" LCD".
    citado.replace(QLatin1String("\""), QLatin1String("\"\""));
    salida += QLatin1Char('"') + citado + QLatin1Char('"');
}

// Gives one line of headings and one line per entry of filas, in that order, the last one also
// ended by a line feed. The rows are indexes into modelo as it stands now, not order numbers.
QString componer_filas_copiadas(const ModeloRegistros& modelo, const std::vector<int>& filas)
{
    QString texto;
    // Takes a function from column to text, so that headings and rows share the same separators
    // and quoting.
    const auto agregar_linea = [&](const auto& celda) {
        for (int columna = 0; columna < store::columnas_registro; ++columna) {
            if (columna > 0)
                texto += QLatin1Char('\t');
            agregar_campo_copiado(texto, celda(columna));
        }
        texto += QLatin1Char('\n');
    };
    agregar_linea([&](int columna) { return modelo.headerData(columna, Qt::Horizontal).toString(); });
    for (const int fila : filas)
        agregar_linea([&](int columna) {
            QString celda = modelo.texto(fila, columna);
            // The text comes from the model as shown, the type from the value a file export would
            // write; the type decides the two changes below. A numeric amount whose text is 1250.5
            // is copied as 1250,5, while the same characters kept as text stay untouched.
            const exportar::Valor::Tipo tipo = modelo.valor_exportado(fila, columna).tipo;
            // An amount pastes as a number into a spreadsheet in Spanish only with the decimal comma, as
            // the CSV writes it; an amount kept as text goes as typed.
            if (columna == store::Monto && tipo == exportar::Valor::Tipo::numero)
                celda.replace(QLatin1Char('.'), QLatin1Char(','));
            // A text the spreadsheet would run as a formula pastes as text, as the CSV writes it.
            if (tipo == exportar::Valor::Tipo::texto && !celda.isEmpty() &&
                exportar::leeria_como_formula(celda.front().toLatin1()))
                celda.prepend(QLatin1Char('\''));
            // Returned without quotes: agregar_campo_copiado adds them afterwards, so an
            // apostrophe put in front here ends up inside them.
            return celda;
        });
    return texto;
}

// Only exactly one takes the singular: 0 gives "0 órdenes" and 1 gives "1 orden".
QString contar_ordenes(std::size_t cuantas)
{
    return QStringLiteral("%1 %2").arg(agrupar_miles(static_cast<qint64>(cuantas)),
                                       cuantas == 1 ? QStringLiteral("orden") : QStringLiteral("órdenes"));
}

// Why a file could not be written, in the user's words.
QString explicar_error_archivo(const std::error_code& error)
{
    // Comparing with std::errc matches by condition, so platform codes that map to the same
    // condition are taken too. What no test below recognises falls through to the system's own
    // message in parentheses.
    if (error == std::errc::no_such_file_or_directory || error == std::errc::not_a_directory)
        return QStringLiteral("la carpeta no existe");
    if (error == std::errc::permission_denied || error == std::errc::operation_not_permitted)
        return QStringLiteral("no hay permiso para escribir en esa carpeta o en ese archivo");
    if (error == std::errc::read_only_file_system)
        return QStringLiteral("la carpeta es de solo lectura");
    if (error == std::errc::is_a_directory)
        return QStringLiteral("ya hay una carpeta con ese nombre");
    if (error == std::errc::file_too_large)
        return QStringLiteral("el archivo es demasiado grande para ese disco");
    if (error == std::errc::text_file_busy || error == std::errc::device_or_resource_busy)
        return QStringLiteral("el archivo está abierto en otro programa");
    if (clasificar_error_escritura(error) == Causa::disco_lleno)
        return QStringLiteral("el disco está lleno");
    return QStringLiteral("no se pudo escribir el archivo (%1)").arg(QString::fromStdString(error.message()));
}

} // namespace

// The list and the store are kept by reference and must outlive this object. The actions call back
// through `this` but are tied to the table's lifetime, so this object must stay alive for as long
// as the table can trigger them.
AccionesLista::AccionesLista(PanelLista& lista, store::Almacen& almacen, PanelLista::Guardia guardia,
                             Mensaje mensaje, std::filesystem::path carpeta, QDate hoy)
    : lista_(lista), almacen_(almacen), guardia_(std::move(guardia)), mensaje_(std::move(mensaje)),
      carpeta_(std::move(carpeta)), hoy_(hoy)
{
    QTableView* tree = lista_.lista();
    struct Entrada {
        const char* nombre;
        QString texto;
        QKeySequence atajo;
        Qt::ShortcutContext alcance;
        std::function<void()> hacer;
    };
    // The order here is the order of the context menu.
    const Entrada entradas[] = {
        // Only in the list: a field's Ctrl+C copies its own text.
        {"accion_copiar_filas", QStringLiteral("Copiar filas"), QKeySequence::Copy, Qt::WidgetShortcut,
         [this] { copiar_filas(); }},
        {"accion_exportar_xlsx", QStringLiteral("Exportar la lista a Excel (.xlsx)…"), Qt::CTRL | Qt::Key_E,
         Qt::WindowShortcut, [this] { exportar(exportar::Formato::xlsx); }},
        {"accion_exportar_csv", QStringLiteral("Exportar la lista a CSV…"), Qt::CTRL | Qt::SHIFT | Qt::Key_E,
         Qt::WindowShortcut, [this] { exportar(exportar::Formato::csv); }},
    };
    for (const Entrada& entrada : entradas) {
        // The table is the parent and deletes the action; addAction further down would not take
        // ownership by itself.
        auto* accion = new QAction(entrada.texto, tree);
        accion->setObjectName(QString::fromLatin1(entrada.nombre));
        accion->setShortcut(entrada.atajo);
        // The scope is relative to the widget the action is added to: the copy shortcut needs the
        // focus in the table, the export ones only its window active.
        accion->setShortcutContext(entrada.alcance);
        QObject::connect(accion, &QAction::triggered, tree, entrada.hacer);
        tree->addAction(accion);
    }
    // The list's own context menu holds them; nothing is added to the window's layout.
    tree->setContextMenuPolicy(Qt::ActionsContextMenu);
}

void AccionesLista::copiar_filas()
{
    guardia_("copiar", QStringLiteral("No se copiaron las órdenes"), [this] {
        // A search still waiting to narrow the list is done first: the choice is among what it leaves.
        const ModeloRegistros& modelo = lista_.modelo_mostrado();
        const std::vector<int> filas = lista_.filas_elegidas();
        // With nothing chosen the clipboard keeps what it had.
        if (filas.empty()) {
            mensaje_(QStringLiteral("No se copió nada: elija antes las órdenes a copiar."), Aviso::nota);
            return;
        }
        QGuiApplication::clipboard()->setText(componer_filas_copiadas(modelo, filas));
        // The single order has its own sentence because the participle must agree: "copiada"
        // against "copiadas".
        mensaje_(filas.size() == 1
                     ? QStringLiteral("1 orden copiada, con los encabezados")
                     : QStringLiteral("%1 copiadas, con los encabezados").arg(contar_ordenes(filas.size())),
                 Aviso::nota);
    });
}

// The format asked for only shapes the proposal: the extension of the name and which filter comes
// first. The answer in the dialog decides what is written, so Ctrl+E with the name lista.csv gives
// a CSV file.
void AccionesLista::exportar(exportar::Formato formato)
{
    guardia_("exportar", QStringLiteral("No se exportó la lista"), [this, formato] {
        const bool xlsx = formato == exportar::Formato::xlsx;
        const QString nombre = QStringLiteral("ordenes_%1.%2")
                                   .arg(hoy_.toString(QStringLiteral("yyyy-MM-dd")),
                                        xlsx ? QStringLiteral("xlsx") : QStringLiteral("csv"));
        const QString propuesto = QDir(QFile::decodeName(carpeta_.string().c_str())).filePath(nombre);
        const QStringList filtros =
            xlsx ? QStringList{filtro_xlsx, filtro_csv} : QStringList{filtro_csv, filtro_xlsx};
        const auto elegido =
            dialogos::elegir_archivo_guardar(QStringLiteral("Exportar la lista"), propuesto, filtros);
        if (!elegido)
            return;
        // The name's own extension decides; without one, the filter chosen does, and adds it.
        QString ruta = elegido->ruta;
        // Only the part after the last dot counts, in either case: lista.XLSX is taken as a
        // workbook, while informe.v2 has no known extension and becomes informe.v2.xlsx under the
        // Excel filter.
        const QString sufijo = QFileInfo(ruta).suffix().toLower();
        exportar::Formato elegido_formato = exportar::Formato::csv;
        if (sufijo == QLatin1String("xlsx") || sufijo == QLatin1String("csv")) {
            elegido_formato =
                sufijo == QLatin1String("xlsx") ? exportar::Formato::xlsx : exportar::Formato::csv;
        } else {
            elegido_formato =
                elegido->filtro == filtro_xlsx ? exportar::Formato::xlsx : exportar::Formato::csv;
            ruta +=
                elegido_formato == exportar::Formato::xlsx ? QStringLiteral(".xlsx") : QStringLiteral(".csv");
        }
        // encodeName undoes the decodeName applied to the folder above, so names with accents go
        // back to the file system's own encoding.
        escribir(elegido_formato, std::filesystem::path(QFile::encodeName(ruta).toStdString()));
    });
}

// Writes the rows in the order the list shows them and reports the outcome. Only an interrupted
// read and a file failure are handled here; other exceptions pass out to the guardia_ call in
// exportar.
void AccionesLista::escribir(exportar::Formato formato, const std::filesystem::path& destino)
{
    const ModeloRegistros& modelo = lista_.modelo_mostrado();
    // The count is taken once and serves the limit, the reading, the progress and the writing; the
    // check after the wait compares the live model with it.
    const int filas = modelo.rowCount();
    const QString nombre = QFile::decodeName(destino.filename().string().c_str());
    // Tested before the details are read, so a list too long is refused without the wait. A list
    // of exactly the maximum passes, and CSV has no such limit.
    if (formato == exportar::Formato::xlsx &&
        static_cast<std::size_t>(filas) > exportar::filas_maximas_xlsx) {
        mensaje_(
            QStringLiteral("No se exportó la lista: un libro de Excel admite como mucho %1 órdenes y la "
                           "lista muestra %2. Expórtela a CSV (Ctrl+Mayús+E) o acótela con la búsqueda.")
                .arg(agrupar_miles(static_cast<qint64>(exportar::filas_maximas_xlsx)), agrupar_miles(filas)),
            Aviso::error);
        return;
    }
    // The list's columns as it shows them, then the details' columns, there even when no order has any.
    std::vector<exportar::Columna> columnas;
    for (int columna = 0; columna < store::columnas_registro; ++columna)
        columnas.push_back(
            {modelo.headerData(columna, Qt::Horizontal).toString().toStdString(), columna == store::Fecha});
    // The details' columns must follow the list's own: each row below fills its first
    // store::columnas_registro cells from the model and the rest from the details.
    for (exportar::Columna& columna : DetallesExportados::columnas())
        columnas.push_back(std::move(columna));
    // Taken now because the columns are moved into the writer further down, and the rows still
    // need their number then.
    const std::size_t ancho = columnas.size();

    const QString cancelada = QStringLiteral("Exportación cancelada: no se escribió %1.").arg(nombre);
    // The details of the orders exported, read as they are now; a slow server is waited for in sight.
    DetallesExportados detalles;
    // An empty list skips the reading and still goes on to write its total row.
    if (filas > 0) {
        std::vector<std::int64_t> ids(static_cast<std::size_t>(filas));
        for (int fila = 0; fila < filas; ++fila)
            ids[static_cast<std::size_t>(fila)] = modelo.id(fila);
        // Sorting serves both unique, which drops only neighbouring repeats, and the binary search
        // after the wait: 7, 3, 7 becomes 3, 7.
        std::sort(ids.begin(), ids.end());
        ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
        try {
            espera::esperar(
                QStringLiteral("Leyendo los detalles de las órdenes…"),
                [&](std::stop_token parar) { detalles.leer(almacen_, ids, parar); }, true);
        } catch (const store::LecturaInterrumpida&) {
            mensaje_(cancelada, Aviso::nota);
            return;
        }
        // The window went on meanwhile: a list narrowed afresh would show rows whose details were not read.
        bool mismas = modelo.rowCount() == filas;
        // Compares by order number and not by position, since the details are looked up by number
        // too. After reading 3, 5, 8, a list now showing 8, 3, 5 passes; one showing 3, 5, 9 does
        // not.
        for (int fila = 0; mismas && fila < filas; ++fila)
            mismas = std::binary_search(ids.begin(), ids.end(), modelo.id(fila));
        if (!mismas) {
            mensaje_(QStringLiteral("No se exportó la lista: cambió mientras se leían los detalles de las "
                                    "órdenes. Vuelva a exportarla."),
                     Aviso::error);
            return;
        }
    }

    // One step more than the rows, kept for the saving: with 10 rows the bar stands at 10 of 11
    // while the file is finished.
    dialogos::Progreso progreso(QStringLiteral("Exportar la lista"),
                                QStringLiteral("Exportando %1 a %2…").arg(contar_ordenes(filas), nombre),
                                filas + 1);
    // Lives outside the try because the closing message needs it after the writer is gone.
    std::size_t recortados = 0;
    try {
        const auto escritor = exportar::crear_escritor(formato, destino, std::move(columnas));
        std::vector<exportar::Valor> valores(ancho);
        // A view of the tail of valores, so that vector must not be resized while it is in use.
        // The same cells serve each row; one left unset would carry over the previous row's value.
        const std::span<exportar::Valor> de_detalles = std::span(valores).subspan(store::columnas_registro);
        for (int fila = 0; fila < filas; ++fila) {
            // Looks at rows 0, 1024, 2048 and so on. Returning here destroys the writer without
            // calling terminar, and the message relies on that leaving no file behind.
            if (fila % filas_por_paso == 0 && !progreso.avanzar(fila)) {
                mensaje_(cancelada, Aviso::nota);
                return;
            }
            for (int columna = 0; columna < store::columnas_registro; ++columna)
                valores[static_cast<std::size_t>(columna)] = modelo.valor_exportado(fila, columna);
            detalles.valores(modelo.id(fila), de_detalles);
            escritor->escribir_fila(valores);
        }
        // The total as the box under the list shows it, under the amounts.
        std::vector<exportar::Valor> total(ancho);
        total[store::Id] = exportar::Valor::de_texto("Total");
        // Taken from the panel and not added up here, so the file agrees with the figure on
        // screen.
        total[store::Monto] = exportar::Valor::de_importe(lista_.total_mostrado());
        escritor->escribir_fila(total);
        progreso.decir(QStringLiteral("Guardando %1…").arg(nombre));
        // The last chance to cancel: once terminar is called nothing asks again.
        if (!progreso.avanzar(filas)) {
            mensaje_(cancelada, Aviso::nota);
            return;
        }
        escritor->terminar();
        recortados = escritor->textos_recortados();
    } catch (const FalloArchivo& fallo) {
        // The technical text goes to the diagnostics and the user gets the reason in plain words.
        // This covers failures on creating the file, on writing a row and on finishing it.
        escribir_diagnostico("exportar", fallo.what());
        mensaje_(QStringLiteral("No se exportó la lista a %1: %2.")
                     .arg(nombre, explicar_error_archivo(fallo.error())),
                 Aviso::error);
        return;
    }
    QString hecho = QStringLiteral("Lista exportada: %1 en %2").arg(contar_ordenes(filas), nombre);
    if (recortados > 0) {
        // Said as a fault: the file lacks part of those texts.
        hecho += QStringLiteral("; %1 se cortó a %2 letras, lo que cabe en una celda")
                     .arg(recortados == 1 ? QStringLiteral("un texto más largo")
                                          : QStringLiteral("cada uno de %1 textos más largos")
                                                .arg(agrupar_miles(static_cast<qint64>(recortados))),
                          agrupar_miles(static_cast<qint64>(exportar::letras_maximas_celda)));
        // The singular verb fits both wordings: "un texto más largo se cortó" and "cada uno de 3
        // textos más largos se cortó".
        mensaje_(hecho, Aviso::error);
        return;
    }
    mensaje_(hecho, Aviso::nota);
}
