/*
 * Checks the list model against the database it was loaded from, with large lists and with edge
 * cases. One test compares each cell with SQLite's own reading, one runs loads, sorts and filters
 * under Qt's model checker, and one recomputes the sort key of each row and compares neighbours.
 * Each test generates its own database first.
 */
#include "directorio_temporal.h"
#include "generador.h"

#include "desk/lista/modelo_registros.h"
#include "desk/lista/plegado.h"
#include "store/almacen.h"
#include "store/sqlite/conexion.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <tuple>

namespace {

// Every cell as SQLite reads it, next to what the list shows for it.
void comparar_con_la_base(const ModeloRegistros& modelo)
{
    store::sqlite::Conexion conexion("midata.db");
    int fila = 0;
    // The query has no ORDER BY and rows are matched by position, so the model has to be loaded
    // without a filter and left unsorted.
    conexion.recorrer("SELECT * FROM registros", {}, [&](const store::sqlite::Fila& registro) {
        // A failed ASSERT leaves only this callback, not the function around it.
        ASSERT_LT(fila, modelo.rowCount());
        EXPECT_EQ(modelo.id(fila), registro.entero(store::Id));
        EXPECT_EQ(modelo.texto(fila, store::Id).toLongLong(), registro.entero(store::Id));
        for (int columna = store::Nombre; columna <= store::Estado; ++columna)
            ASSERT_EQ(modelo.texto(fila, columna).toStdString(), registro.texto(columna))
                << "row " << fila << ", column " << columna;
        const QString monto = modelo.texto(fila, store::Monto);
        // Numbers are compared as doubles because the list may write them in another form, such as
        // 1e+300, and the text must still read back as the same value.
        if (registro.es_numero(store::Monto))
            EXPECT_EQ(std::stod(monto.toStdString()), registro.real(store::Monto)) << "row " << fila;
        else
            EXPECT_EQ(monto.toStdString(), registro.texto(store::Monto)) << "row " << fila;
        ++fila;
    });
    EXPECT_EQ(fila, modelo.rowCount());
}

} // namespace

// Enough orders that client names stop being looked up for repeats and numbers outgrow 16 bits,
// plus Ids and values a form never makes.
TEST(ModeloRegistros, ShowsEveryStoredValueOfALargeListExactly)
{
    DirectorioTemporal directorio;
    generador::generar_base_datos(store::base_predeterminada, 140000, 7);
    // 5000000000 does not fit in 32 bits and -3 is negative, while the amounts cover a null, a
    // fraction, a text and a very large number.
    store::sqlite::Conexion("midata.db")
        .escribir(
            "INSERT INTO registros VALUES (5000000000, NULL, 'Radio', '', 'Sony', NULL, '', NULL, NULL),"
            " (-3, 'Ana', 'Radio', '2026-01-01', 'Sony', 'x', 'y', 'REVISADO', 0.1),"
            " (170000000, 'José', 'Radio', '2026-01-01', 'Sony', 'x', 'y', 'REVISADO', 'doce'),"
            " (170000001, 'Zoë', 'Radio', '2026-01-01', 'Sony', 'x', 'y', 'REVISADO', 1e300)");

    ModeloRegistros modelo;
    const auto almacen = store::abrir_almacen();
    // The second load has to replace the first: the count stays at 140004 and does not double.
    for (int vuelta = 0; vuelta < 2; ++vuelta) {
        modelo.cargar(*almacen, {});
        EXPECT_EQ(modelo.rowCount(), 140004);
        comparar_con_la_base(modelo);
    }

    modelo.cargar(*almacen, {store::Nombre, "Zoë"});
    ASSERT_EQ(modelo.rowCount(), 1);
    EXPECT_EQ(modelo.texto(0, store::Monto), QStringLiteral("1e+300"));
    EXPECT_EQ(modelo.id(0), 170000001);
}

// Qt's own checker watches every signal and answer of the model through reloads and emptying.
TEST(ModeloRegistros, KeepsQtsModelContract)
{
    DirectorioTemporal directorio;
    generador::generar_base_datos(store::base_predeterminada, 300, 3);
    ModeloRegistros modelo;
    // Attached before the first load so that it sees those signals too; Fatal stops the program at
    // the first breach.
    QAbstractItemModelTester comprobador(&modelo, QAbstractItemModelTester::FailureReportingMode::Fatal);
    const auto almacen = store::abrir_almacen();
    for (const auto& filtro :
         {store::Filtro{}, store::Filtro{store::Nombre, "a"}, store::Filtro{store::Estado, "nada así"}}) {
        modelo.cargar(*almacen, filtro);
        for (int columna = -1; columna < store::columnas_registro; ++columna)
            for (const auto orden : {Qt::AscendingOrder, Qt::DescendingOrder})
                modelo.sort(columna, orden);
        // Successive queries both extend the last one ("a", "an", "an 2") and replace it, and each
        // meets a list that is already sorted.
        for (const char* consulta : {"a", "an", "an 2", "#12", "", "zzz", "e", ""}) {
            modelo.filtrar(QString::fromUtf8(consulta));
            modelo.sort(store::Nombre, Qt::DescendingOrder);
        }
        modelo.sort(-1);
    }
    modelo.vaciar();
    EXPECT_EQ(modelo.rowCount(), 0);
    modelo.sort(store::Nombre);
}

// Enough names and brands that most are distinct and share long beginnings ("María José Núñez ..."),
// the case where sorting goes eight bytes at a time.
TEST(ModeloRegistros, SortsALargeListByFoldedTextThenStoredTextThenStoreOrder)
{
    DirectorioTemporal directorio;
    generador::generar_base_datos(store::base_predeterminada, 140000, 11);
    ModeloRegistros modelo;
    // The store is released at the end of this statement, so the sorts below work on what the
    // model has loaded.
    modelo.cargar(*store::abrir_almacen(), {});
    for (const int columna : {store::Nombre, store::Marca, store::Falla}) {
        for (const auto orden : {Qt::AscendingOrder, Qt::DescendingOrder}) {
            modelo.sort(columna, orden);
            const bool bajando = orden == Qt::DescendingOrder;
            std::set<std::int64_t> vistos;
            std::tuple<bool, std::string, std::string> anterior;
            for (int fila = 0; fila < modelo.rowCount(); ++fila) {
                const std::string texto = modelo.texto(fila, columna).toStdString();
                // False sorts before true, so the first field puts empty texts last; the folded
                // text decides next and the stored text breaks ties.
                std::tuple<bool, std::string, std::string> clave{texto.empty(), plegar(texto), texto};
                if (fila > 0) {
                    // Empty texts stay last downwards as well, so a change of emptiness is right
                    // only when the current row is the empty one; comparing whole keys would
                    // demand the reverse.
                    const bool en_orden = std::get<0>(clave) != std::get<0>(anterior) ? std::get<0>(clave)
                                          : bajando                                   ? clave <= anterior
                                                                                      : anterior <= clave;
                    ASSERT_TRUE(en_orden) << "column " << columna << ", row " << fila << ": " << texto;
                    if (clave == anterior) {
                        ASSERT_LT(modelo.id(fila - 1), modelo.id(fila))
                            << "equal texts keep the store's order";
                    }
                }
                vistos.insert(modelo.id(fila));
                anterior = std::move(clave);
            }
            // Fewer distinct ids would mean that the sort lost or repeated a row.
            EXPECT_EQ(vistos.size(), 140000u);
        }
    }
}
