/*
 * Checks that quick digits followed by Enter are taken as a scanned label, whichever widget has
 * the focus, while slow or short numbers remain ordinary typing. The tests send keys one at a time
 * to the focused widget, with or without a pause between them, and then look at the selected row,
 * the field's text and the message line. The focus therefore has to be set before the keys are
 * sent.
 */
#include "escritorio_prueba.h"

#include "desk/ventana/lector_codigos.h"

#include <QLabel>

namespace {

// Three orders, Ana's #1, Beto's #2, Carla's #3, in an active window: a scanner types into whatever has
// the focus.
class Escaner : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // The saving order matters: the tests rely on these three receiving the numbers 1, 2 and
        // 3.
        for (const char* nombre : {"Ana", "Beto", "Carla"})
            guardar_orden(nombre);
        iniciar();
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        guion.olvidar();
    }

    // Types each key into the focused widget, `pausa_ms` apart, as a scanner (0) or a hand does.
    static void teclear(const QString& texto, int pausa_ms = 0)
    {
        for (const QChar letra : texto) {
            // The focus is looked up again for each key, since handling one key may move it
            // elsewhere.
            QWidget* foco = QApplication::focusWidget();
            if (letra == QLatin1Char('\n'))
                QTest::keyClick(foco, Qt::Key_Return);
            else
                QTest::sendKeyEvent(QTest::Click, foco, Qt::Key_unknown, QString(letra), Qt::NoModifier);
            if (pausa_ms > 0)
                QTest::qWait(pausa_ms);
        }
    }

    // Gives the order number from column 0 of the selected row. Having no row or several rows
    // selected gives nullopt, so a test can compare with one number or with no choice.
    std::optional<std::int64_t> elegida() const
    {
        const QModelIndexList filas = tree->selectionModel()->selectedRows();
        if (filas.size() != 1)
            return std::nullopt;
        return modelo->index(filas.front().row(), 0).data().toLongLong();
    }

    QString mensaje() const { return widget<QLabel>("mensaje_label")->text(); }
};

TEST_F(Escaner, ALabelScannedWhereverTheFocusIsChoosesItsOrderAndLeavesTheFieldAsItWas)
{
    struct Caso {
        const char* que;
        const char* campo;
        QString antes;
    };
    const Caso casos[] = {
        {"in the search field", "busqueda_entry", QString()},
        {"in the client's name of a new order", "nombre_entry", QStringLiteral("Do")},
        {"in the list", "tree", QString()},
    };
    for (const Caso& caso : casos) {
        // Each case starts from a new order, because a selection left over from the previous case
        // would already satisfy the checks below.
        boton_nuevo->click();
        auto* campo = widget<QWidget>(caso.campo);
        ASSERT_TRUE(campo) << caso.que;
        campo->setFocus();
        if (auto* linea = qobject_cast<QLineEdit*>(campo))
            linea->setText(caso.antes);
        teclear(QStringLiteral("000002\n"));
        EXPECT_EQ(elegida(), 2) << caso.que;
        EXPECT_EQ(nombre_entry->text(), QStringLiteral("Beto")) << caso.que;
        EXPECT_TRUE(mensaje().startsWith(QStringLiteral("Código leído: orden #2 elegida."))) << caso.que;
    }
}

// The digits reach the field before Enter shows them to be a code, so they have to be removed
// again even when the code matches no order. The message keeps the leading zeros as read but gives
// the order number as 99.
TEST_F(Escaner, TheDigitsOfACodeOfNoOrderAreTakenBackOutAndItIsSaid)
{
    falla_entry->setFocus();
    falla_entry->setText(QStringLiteral("No enciende"));
    teclear(QStringLiteral("000099\n"));
    EXPECT_EQ(falla_entry->text(), QStringLiteral("No enciende"));
    EXPECT_EQ(elegida(), std::nullopt);
    EXPECT_EQ(mensaje(), QStringLiteral("Código leído: 000099, pero no hay ninguna orden #99."));
}

TEST_F(Escaner, AnOrderASearchHidIsListedAgainAndChosen)
{
    auto* busqueda = widget<QLineEdit>("busqueda_entry");
    busqueda->setFocus();
    teclear(QStringLiteral("Ana"));
    // The search is applied directly, so the list is already down to one row, with order #3
    // hidden, before the scan begins.
    escritorio->aplicar_busqueda();
    ASSERT_EQ(modelo->rowCount(), 1);
    falla_entry->setFocus();
    teclear(QStringLiteral("000003\n"));
    EXPECT_EQ(modelo->rowCount(), 3);
    EXPECT_EQ(elegida(), 3);
    EXPECT_EQ(busqueda->text(), QString());
}

TEST_F(Escaner, DigitsTypedByHandAreTypingEvenWhenEnterFollows)
{
    monto_entry->setFocus();
    monto_entry->clear();
    // Each gap is three times the longest pause allowed within a code, so the six digits count as
    // typed by hand although they would otherwise form a valid code.
    teclear(QStringLiteral("000002"), LectorCodigos::pausa_maxima_ms * 3);
    teclear(QStringLiteral("\n"));
    EXPECT_EQ(monto_entry->text(), QStringLiteral("000002"));
    EXPECT_EQ(elegida(), std::nullopt);
    EXPECT_FALSE(mensaje().startsWith(QStringLiteral("Código leído")));

    // Nor is a short number typed fast: a label's code has at least six digits.
    monto_entry->clear();
    teclear(QStringLiteral("42\n"));
    EXPECT_EQ(monto_entry->text(), QStringLiteral("42"));
    EXPECT_EQ(elegida(), std::nullopt);
}

} // namespace
