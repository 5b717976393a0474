#pragma once

#include "directorio_temporal.h"
#include "partes.h"

#include "desk/apoyo/dialogos.h"
#include "desk/lista/modelo_registros.h"
#include "desk/orden/campo_fecha.h"
#include "desk/ventana/escritorio.h"
#include "store/almacen.h"
#include "store/columnas.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QComboBox>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <ostream>
#include <string>

// Failures show texts as text, not as arrays of UTF-16 units.
inline void PrintTo(const QString& texto, std::ostream* salida)
{
    *salida << '"' << texto.toStdString() << '"';
}

// Each widget test starts the real window in its own empty working directory, with the pictures
// beside it and every box answered by the script. The desk goes with the test.
class EscritorioPrueba : public testing::Test {
protected:
    void SetUp() override { copiar_imagenes(); }
    void TearDown() override { cerrar(); }

    void iniciar(const std::filesystem::path& datos = store::base_predeterminada)
    {
        escritorio = std::make_unique<Escritorio>(datos);
        ventana = escritorio->ventana();
        ventana->show();
        fecha_actual = escritorio->fecha_actual();
        tree = widget_de<QTableView>(*escritorio, "tree");
        modelo = modelo_de(*escritorio);
        fecha_entry = widget_de<CampoFecha>(*escritorio, "fecha_entry");
        estado_combobox = widget_de<QComboBox>(*escritorio, "estado_combobox");
        nombre_entry = entrada(store::Nombre);
        producto_entry = entrada(store::Producto);
        marca_entry = entrada(store::Marca);
        falla_entry = entrada(store::Falla);
        reparacion_entry = entrada(store::Reparacion);
        monto_entry = entrada(store::Monto);
        total_entry = widget_de<QLineEdit>(*escritorio, "total_entry");
        boton_nuevo = widget_de<QPushButton>(*escritorio, "boton_nuevo");
        boton_guardar = widget_de<QPushButton>(*escritorio, "boton_guardar");
        boton_editar = widget_de<QPushButton>(*escritorio, "boton_editar");
        boton_eliminar = widget_de<QPushButton>(*escritorio, "boton_eliminar");
    }

    void cerrar() { escritorio.reset(); }

    // Stores an order straight in the file, as another session of the program would have.
    static void guardar_orden(const std::string& nombre, const std::string& producto = "Licuadora",
                              const std::string& estado = "REVISADO", const std::string& monto = "99.5")
    {
        store::sqlite::crear_base_datos("midata.db", {});
        store::sqlite::Conexion("midata.db")
            .escribir(store::sql::insertar,
                      {std::string("2026-11-30"), nombre, producto, std::string("Oster"),
                       std::string("No enciende"), std::string(""), estado, monto});
    }

    // Makes the store a setting names and stores order #1 in it, Ana's Sony radio, REVISADO, 99.5.
    static std::int64_t guardar_radio_de_ana(const std::string& ajuste)
    {
        const auto almacen = store::abrir_almacen(ajuste);
        almacen->crear_si_falta({});
        store::Registro registro;
        registro.nombre = "Ana";
        registro.producto = "Radio";
        registro.marca = "Sony";
        registro.estado = "REVISADO";
        registro.monto = std::string("99.5");
        return almacen->insertar(registro);
    }

    // Adds a row to the list's selection, as a click (or a ctrl-click) does.
    void elegir_fila(int fila)
    {
        tree->selectionModel()->select(modelo->index(fila, 0),
                                       QItemSelectionModel::Select | QItemSelectionModel::Rows);
    }

    // The form's eight texts in the order it is read for saving.
    QStringList textos_formulario() const
    {
        QStringList textos;
        for (const auto& valor : store::parametros_valores(escritorio->valores()))
            textos << QString::fromStdString(std::get<std::string>(valor));
        return textos;
    }

    // Types text as key presses; QTest::keyClicks aborts on letters outside ASCII.
    static void escribir(QWidget* destino, const QString& texto)
    {
        for (const QChar letra : texto)
            QTest::sendKeyEvent(QTest::Click, destino, Qt::Key_unknown, QString(letra), Qt::NoModifier);
    }

    template <typename T> T* widget(const char* nombre) const
    {
        return ventana->findChild<T*>(QString::fromLatin1(nombre));
    }

    DirectorioTemporal directorio;
    dialogos::Guion guion;
    std::unique_ptr<Escritorio> escritorio;

    QWidget* ventana = nullptr;
    QDate fecha_actual;
    QTableView* tree = nullptr;
    ModeloRegistros* modelo = nullptr;
    CampoFecha* fecha_entry = nullptr;
    QComboBox* estado_combobox = nullptr;
    QLineEdit* nombre_entry = nullptr;
    QLineEdit* producto_entry = nullptr;
    QLineEdit* marca_entry = nullptr;
    QLineEdit* falla_entry = nullptr;
    QLineEdit* reparacion_entry = nullptr;
    QLineEdit* monto_entry = nullptr;
    QLineEdit* total_entry = nullptr;
    QPushButton* boton_nuevo = nullptr;
    QPushButton* boton_guardar = nullptr;
    QPushButton* boton_editar = nullptr;
    QPushButton* boton_eliminar = nullptr;

private:
    QLineEdit* entrada(int posicion) const
    {
        return ventana->findChild<QLineEdit*>(
            QString::fromLatin1(store::columnas[static_cast<std::size_t>(posicion)].nombre).toLower() +
            QStringLiteral("_entry"));
    }
};
