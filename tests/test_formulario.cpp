#include "escritorio_prueba.h"

#include "desk/campo_fecha.h"
#include "desk/formulario.h"
#include "desk/lista.h"
#include "desk/modelo_registros.h"
#include "store/conexion.h"
#include "store/esquema.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QComboBox>
#include <QLineEdit>
#include <QTableView>
#include <QTest>

using namespace escritorio;

namespace {

void guardar(std::vector<std::string> valores)
{
    store::Parametros parametros(valores.begin(), valores.end());
    store::Conexion().escribir(store::sql::insertar, parametros);
}

QStringList textos_formulario()
{
    const auto v = formulario::valores();
    return QStringList(v.begin(), v.end());
}

class Formulario : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        store::crear_base_datos({});
        // fecha, nombre, producto, marca, falla, reparacion, estado, monto
        guardar({"2026-11-30", "José Núñez", "Licuadora", "Oster 450", "No enciende", "Cambio de fusible",
                 "REPARADO", "150"});
        guardar({"", " Ana ", "Radio", "Sony", "", "", "EN ESPERA DE PIEZA", "12,50"});
        guardar({"30/11/2026", "Beto", "Laptop", "HP", "Pantalla", "", "REVISADO", "0.1"});
        iniciar();
    }
};

} // namespace

TEST_F(Formulario, StartsWithItsDefaults)
{
    EXPECT_EQ(textos_formulario(),
              QStringList({fecha_actual.toString("yyyy-MM-dd"), "", "", "", "", "", "POR REVISAR", ""}));
    EXPECT_EQ(estado_combobox->count(), 5);
    EXPECT_EQ(estado_combobox->itemText(4), QStringLiteral("SIN REPARACION"));
    for (const char* nombre :
         {"nombre_entry", "producto_entry", "marca_entry", "falla_entry", "reparacion_entry", "monto_entry"})
        EXPECT_EQ(widget<QLineEdit>(nombre)->width(), 200) << nombre;
}

TEST_F(Formulario, ChoosingARowFillsTheFormByColumnUnchanged)
{
    struct Caso {
        int fila;
        QStringList valores; // in the order the form is read for saving
    };
    const Caso casos[] = {
        {0,
         {"2026-11-30", "José Núñez", "Licuadora", "Oster 450", "No enciende", "Cambio de fusible",
          "REPARADO", "150"}},
        // an empty date stays empty; a status outside the choices shows as it is; blanks are kept
        {1, {"", " Ana ", "Radio", "Sony", "", "", "EN ESPERA DE PIEZA", "12,50"}},
        // a date text that is not in the pattern is kept as stored, so saving it loses nothing
        {2, {"30/11/2026", "Beto", "Laptop", "HP", "Pantalla", "", "REVISADO", "0.1"}},
    };
    for (const auto& caso : casos) {
        tree->selectionModel()->clearSelection();
        elegir_fila(caso.fila);
        EXPECT_EQ(textos_formulario(), caso.valores) << "row " << caso.fila;
    }
}

TEST_F(Formulario, AReloadKeepsTheTextsAndSelectsNothing)
{
    elegir_fila(0);
    const QStringList elegidos = textos_formulario();
    lista::cargar_registros();
    EXPECT_FALSE(lista::fila_elegida());
    EXPECT_EQ(textos_formulario(), elegidos);

    guion.responder(std::optional<QString>("Beto"));
    lista::buscar_cliente();
    EXPECT_EQ(textos_formulario(), elegidos);
}

TEST_F(Formulario, ClearingRestoresTheDefaultsTheFocusAndNoSelection)
{
    elegir_fila(1);
    elegir_fila(1);
    monto_entry->setFocus();
    formulario::limpiar_campos();
    EXPECT_EQ(textos_formulario(),
              QStringList({fecha_actual.toString("yyyy-MM-dd"), "", "", "", "", "", "POR REVISAR", ""}));
    EXPECT_FALSE(lista::fila_elegida());
    ASSERT_TRUE(QTest::qWaitFor([] { return QApplication::focusWidget() == nombre_entry; }, 1000));
}

TEST_F(Formulario, StatusListOnlyOffersTheChoicesButShowsAnyText)
{
    EXPECT_TRUE(estado_combobox->lineEdit()->isReadOnly());
    estado_combobox->lineEdit()->setFocus();
    QTest::keyClicks(estado_combobox->lineEdit(), "XYZ");
    EXPECT_EQ(estado_combobox->currentText(), QStringLiteral("POR REVISAR"));
    estado_combobox->setCurrentIndex(3);
    EXPECT_EQ(formulario::valores()[6], QStringLiteral("ENTREGADO"));
    EXPECT_EQ(estado_combobox->count(), 5);
}

TEST_F(Formulario, DateFieldTakesTheCalendarsPickAndKeepsTypedText)
{
    fecha_entry->clear();
    fecha_entry->abrir_calendario();
    EXPECT_EQ(fecha_entry->calendario()->selectedDate(), fecha_actual);
    EXPECT_EQ(fecha_entry->calendario()->locale().language(), QLocale::Spanish);
    Q_EMIT fecha_entry->calendario()->clicked(QDate(2027, 2, 3));
    EXPECT_EQ(formulario::valores()[0], QStringLiteral("2027-02-03"));

    fecha_entry->abrir_calendario();
    EXPECT_EQ(fecha_entry->calendario()->selectedDate(), QDate(2027, 2, 3));
    fecha_entry->calendario()->parentWidget()->hide();

    fecha_entry->editor()->clear();
    escribir(fecha_entry->editor(), QStringLiteral("mañana"));
    EXPECT_EQ(formulario::valores()[0], QStringLiteral("mañana"));
}

TEST_F(Formulario, AStoredTextLongerThanALineEditsDefaultLimitIsKept)
{
    const std::string largo(40000, 'x');
    guardar({"2026-01-01", "Larga", "Radio", "Sony", largo, "", "REVISADO", "1"});
    lista::cargar_registros();
    elegir_fila(3);
    EXPECT_EQ(falla_entry->text().size(), 40000);
}
