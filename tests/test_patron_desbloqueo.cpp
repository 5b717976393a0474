/*
 * Checks a widget for unlock patterns and the panel that shows it among an order's other details.
 * The Patron tests send keys and mouse strokes and read the pattern as text, in which dots count
 * from 0 while the keys and the accessible description count from 1. The CamposDetalles tests load
 * stored details and read them back, since showing an order must not change it. Both cover
 * masking: a hidden pattern must not give away its dots, and loading another order must hide the
 * code again.
 */
#include "desk/orden/campo_codigo.h"
#include "desk/orden/panel_detalles.h"
#include "desk/orden/patron_desbloqueo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QLineEdit>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// A pattern widget of 90 × 90 px on a window of its own: its dots' centres are 15, 45 and 75 px in.
class Patron : public testing::Test {
protected:
    void SetUp() override
    {
        ventana.resize(120, 120);
        // The window is the parent and deletes the widget, so the fixture does not.
        patron = new PatronDesbloqueo(&ventana);
        patron->setObjectName(QStringLiteral("patron"));
        patron->setGeometry(0, 0, 90, 90);
        ventana.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&ventana));
    }

    // Dots run from 0 to 8, row by row. Dot 5 is in column 5 % 3 = 2 and row 5 / 3 = 1, so its
    // centre is at (75, 45).
    static QPoint centro(int punto) { return {15 + punto % 3 * 30, 15 + punto / 3 * 30}; }

    // Presses at the first place, moves through the others and lets go at the last.
    void trazar(const std::vector<QPoint>& lugares)
    {
        // Needs at least one place, as front() and back() are used. Positions are relative to the
        // widget, as centro gives them.
        QTest::mousePress(patron, Qt::LeftButton, Qt::NoModifier, lugares.front());
        // The mouse jumps from place to place with no points sent between, so a dot that was
        // merely passed over has to be worked out by the widget.
        for (std::size_t i = 1; i < lugares.size(); ++i)
            QTest::mouseMove(patron, lugares[i]);
        QTest::mouseRelease(patron, Qt::LeftButton, Qt::NoModifier, lugares.back());
    }

    // Renders the widget into an image, so two states can be compared pixel by pixel.
    QImage dibujo() const { return patron->grab().toImage(); }

    QWidget ventana;
    PatronDesbloqueo* patron = nullptr;
};

} // namespace

TEST_F(Patron, KeysAddDotsAsAPhoneKeypadReadsThem)
{
    struct Caso {
        const char* que;
        std::vector<Qt::Key> teclas;
        QString texto;
    };
    // A key's digit is one more than the dot it adds: 7, 4 and 1 add dots 6, 3 and 0, and
    // Backspace then drops the 0, which leaves "6-3".
    const Caso casos[] = {
        {"1 is the top left dot and 9 the bottom right",
         {Qt::Key_1, Qt::Key_2, Qt::Key_5, Qt::Key_8, Qt::Key_9},
         "0-1-4-7-8"},
        {"a dot already in the pattern is not added again",
         {Qt::Key_1, Qt::Key_2, Qt::Key_1, Qt::Key_3},
         "0-1-2"},
        {"Backspace takes back the last dot", {Qt::Key_7, Qt::Key_4, Qt::Key_1, Qt::Key_Backspace}, "6-3"},
        {"Delete clears the pattern, and typing starts a new one",
         {Qt::Key_1, Qt::Key_2, Qt::Key_Delete, Qt::Key_5},
         "4"},
        {"0 and letters add nothing", {Qt::Key_0, Qt::Key_A, Qt::Key_7}, "6"},
    };
    for (const Caso& caso : casos) {
        // Cleared before the signal is connected, so a change reported by the clearing is not
        // counted for this row.
        patron->vaciar();
        int cambios = 0;
        const auto conexion = QObject::connect(patron, &PatronDesbloqueo::cambiado, [&] { ++cambios; });
        for (const Qt::Key tecla : caso.teclas)
            QTest::keyClick(patron, tecla);
        // The lambda refers to this pass's counter. Left connected, it would be called in the next
        // pass with a counter that no longer exists.
        QObject::disconnect(conexion);
        EXPECT_EQ(patron->texto(), caso.texto) << caso.que;
        EXPECT_GT(cambios, 0) << caso.que;
    }
}

TEST_F(Patron, AStrokeThroughTheDotsGivesThemInTheOrderDrawn)
{
    struct Caso {
        const char* que;
        std::vector<std::vector<QPoint>> trazos;
        QString texto;
    };
    // Halfway between dots 0, 1, 3 and 4, about 21 px from the centre of each. A stroke that
    // starts here must stay empty even though it goes on over dots 4 and 8.
    const QPoint entre_puntos(30, 30);
    // In the quick stroke the mouse goes from (15, 15) straight to (75, 15). Dot 1 at (45, 15)
    // lies on that line and must be added between the two.
    const Caso casos[] = {
        {"a stroke through five dots",
         {{centro(0), centro(1), centro(4), centro(7), centro(8)}},
         "0-1-4-7-8"},
        {"a quick stroke across a row takes the dot it passes over", {{centro(0), centro(2)}}, "0-1-2"},
        {"a dot passed again counts once", {{centro(0), centro(1), centro(0), centro(3)}}, "0-1-3"},
        {"a stroke begun between dots draws nothing", {{entre_puntos, centro(4), centro(8)}}, ""},
        {"a second stroke is a new pattern",
         {{centro(0), centro(1), centro(2)}, {centro(6), centro(7)}},
         "6-7"},
    };
    for (const Caso& caso : casos) {
        // Rows must not build on each other. Between the strokes of one row nothing is cleared,
        // which is how the last row shows that a new stroke replaces the old pattern.
        patron->vaciar();
        for (const auto& trazo : caso.trazos)
            trazar(trazo);
        EXPECT_EQ(patron->texto(), caso.texto) << caso.que;
    }
}

TEST_F(Patron, MaskedItShowsThatAPatternIsThereButNotWhichDotsNorInWhatOrder)
{
    ASSERT_TRUE(patron->oculto());
    // Taken before a pattern is set, as the picture the masked ones must differ from.
    const QImage vacio = dibujo();
    std::vector<QImage> ocultos;
    std::vector<QString> dichos;
    // The same dots in two orders, then four other dots: the masked picture has to be the same for
    // all three, so it may not depend even on how many there are.
    for (const char* texto : {"0-1-2", "2-1-0", "0-4-8-5"}) {
        patron->poner_texto(QString::fromLatin1(texto));
        ocultos.push_back(dibujo());
        dichos.push_back(patron->accessibleDescription());
    }
    EXPECT_NE(ocultos[0], vacio) << "a masked pattern still shows that there is one";
    EXPECT_EQ(ocultos[1], ocultos[0]);
    EXPECT_EQ(ocultos[2], ocultos[0]);
    EXPECT_EQ(dichos[0], QStringLiteral("Patrón oculto de 3 puntos; «Mostrar» lo muestra"));
    // The third description is left out, because the masked text does tell the number of dots and
    // that pattern has four.
    EXPECT_EQ(dichos[1], dichos[0]);

    // The list of descriptions goes on from the masked part, so the two shown patterns land at
    // indexes 3 and 4.
    patron->enmascarar(false);
    std::vector<QImage> vistos;
    for (const char* texto : {"0-1-2", "2-1-0"}) {
        patron->poner_texto(QString::fromLatin1(texto));
        vistos.push_back(dibujo());
        dichos.push_back(patron->accessibleDescription());
    }
    EXPECT_NE(vistos[1], vistos[0]) << "shown, the same dots drawn the other way are another pattern";
    // Spoken dots are numbered as on the keypad, so "0-1-2" is read out as 1, 2, 3.
    EXPECT_EQ(dichos[3], QStringLiteral("Patrón de 3 puntos: 1, 2, 3"));
    EXPECT_EQ(dichos[4], QStringLiteral("Patrón de 3 puntos: 3, 2, 1"));
    EXPECT_EQ(patron->accessibleName(), QStringLiteral("Patrón de desbloqueo"));
}

namespace {

struct CasoDetalles {
    const char* que;
    store::Detalles detalles;
};

// The test that loads this relies on two of its values: it types "lápiz óptico" back in, and it
// clicks the funda box expecting it to be ticked.
store::Detalles completos()
{
    store::Detalles d;
    d.telefono = "+54 9 11 2233-4455";
    d.telefono2 = "4455-6677";
    d.correo = "ana@example.com";
    d.imei = "356938035643809";
    d.tipo_codigo = store::TipoCodigo::pin;
    d.codigo = "0000";
    d.accesorios = store::cargador | store::funda | store::chip | store::tarjeta_memoria | store::bateria;
    d.otros_accesorios = "lápiz óptico";
    d.condicion = "pantalla rayada, golpe en la esquina";
    d.prometida = "28/02/2026";
    d.dias_garantia = 90;
    d.garantia_de = 12;
    return d;
}

std::vector<CasoDetalles> casos_detalles()
{
    std::vector<CasoDetalles> casos;
    casos.push_back({"none", {}});
    casos.push_back({"every field, with a PIN", completos()});
    store::Detalles patron;
    patron.tipo_codigo = store::TipoCodigo::patron;
    patron.codigo = "0-1-4-7-8";
    patron.accesorios = store::funda | store::bateria;
    casos.push_back({"a pattern and two ticks", patron});
    store::Detalles clave;
    clave.tipo_codigo = store::TipoCodigo::clave;
    clave.codigo = "  ñandú 2 ";
    casos.push_back({"a password with spaces and accents, as typed", clave});
    store::Detalles cero;
    cero.dias_garantia = 0;
    casos.push_back({"no warranty days is not the workshop's days", cero});
    store::Detalles ajeno;
    // Bit 9 has no checkbox. Details rebuilt from the ticks alone would lose it, so the panel has
    // to carry it over from what was loaded.
    ajeno.accesorios = store::cargador | (1u << 9);
    casos.push_back({"a stored accessory no tick stands for is kept", ajeno});
    store::Detalles sin_tipo;
    // Loading must not act like a clerk choosing "Ninguno", which does drop the code.
    sin_tipo.codigo = "1234";
    casos.push_back({"a code stored without a kind is kept", sin_tipo});
    store::Detalles mal_patron;
    mal_patron.tipo_codigo = store::TipoCodigo::patron;
    // It repeats dot 1 and names a dot 12, beyond the last one, 8. The widget cannot hold that, so
    // the stored text itself has to be given back.
    mal_patron.codigo = "1-1-12";
    casos.push_back({"a stored pattern that cannot be drawn is kept", mal_patron});
    store::Detalles largo;
    // A QLineEdit keeps 32767 characters unless told otherwise. At that limit the 40000 here would
    // be cut short and come back as a change nobody made.
    largo.condicion = std::string(40000, 'x');
    largo.prometida = "pronto";
    casos.push_back({"a text past Qt's default length, and a promised date that is no date", largo});
    return casos;
}

class CamposDetalles : public testing::Test {
protected:
    void SetUp() override
    {
        panel = new PanelDetalles(&ventana);
        ventana.show();
    }

    template <typename T> T* hijo(const char* nombre) const
    {
        return panel->findChild<T*>(QString::fromLatin1(nombre));
    }

    QWidget ventana;
    PanelDetalles* panel = nullptr;
};

} // namespace

TEST_F(CamposDetalles, ShowsStoredDetailsAndGivesThemBackUnchanged)
{
    for (const CasoDetalles& caso : casos_detalles()) {
        // One panel takes the rows in turn, so something left over from one order, such as the
        // extra bit or the undrawable pattern, would show up in the next.
        panel->cargar({{caso.detalles, std::nullopt, std::nullopt}});
        EXPECT_EQ(panel->detalles(), caso.detalles) << caso.que;
        EXPECT_FALSE(panel->modificado()) << caso.que;
    }
    // Then typing is a change, and typing it back is none.
    panel->cargar({{completos(), std::nullopt, std::nullopt}});
    auto* otros = hijo<QLineEdit>("otros_accesorios_entry");
    otros->setText(QStringLiteral("lápiz"));
    EXPECT_TRUE(panel->modificado());
    EXPECT_EQ(panel->detalles().otros_accesorios, "lápiz");
    otros->setText(QStringLiteral("lápiz óptico"));
    // What counts is whether the values differ from the loaded ones, not whether a field was
    // edited.
    EXPECT_FALSE(panel->modificado());
    hijo<QCheckBox>("accesorio_funda")->click();
    // The click clears this one bit, and the other accessories must stay as loaded.
    EXPECT_EQ(panel->detalles().accesorios, completos().accesorios & ~store::funda);
}

TEST_F(CamposDetalles, TheCodeIsMaskedUntilMostrarAndAgainForTheNextOrder)
{
    store::Detalles pin;
    pin.tipo_codigo = store::TipoCodigo::pin;
    pin.codigo = "4321";
    panel->cargar({{pin, std::nullopt, std::nullopt}});
    auto* codigo = hijo<QLineEdit>("codigo_entry");
    auto* patron = hijo<PatronDesbloqueo>("patron_desbloqueo");
    auto* mostrar = hijo<QCheckBox>("codigo_mostrar");
    EXPECT_EQ(codigo->echoMode(), QLineEdit::Password);
    mostrar->click();
    EXPECT_EQ(codigo->echoMode(), QLineEdit::Normal);
    // The checkbox acts on both widgets, even though the order on view has a PIN and no pattern.
    EXPECT_FALSE(patron->oculto()) << "Mostrar shows the pattern too";

    store::Detalles dibujado;
    dibujado.tipo_codigo = store::TipoCodigo::patron;
    dibujado.codigo = "2-4-6";
    // Loaded with "Mostrar" still ticked from the order before, so it is the loading itself that
    // must untick it and mask the code.
    panel->cargar({{dibujado, std::nullopt, std::nullopt}});
    EXPECT_TRUE(patron->oculto());
    EXPECT_FALSE(mostrar->isChecked());
    // isVisibleTo asks whether the widget would show once the panel does, so the answer does not
    // depend on the window being on screen yet.
    EXPECT_TRUE(patron->isVisibleTo(panel));
    EXPECT_FALSE(codigo->isVisibleTo(panel));

    // Chosen by the clerk, "Ninguno" keeps no code.
    hijo<QComboBox>("codigo_tipo_combobox")->setCurrentIndex(0);
    // The code is given up along with its kind, so "2-4-6" is not kept out of sight. "Mostrar"
    // goes away too, since there is nothing left to unmask.
    EXPECT_EQ(panel->detalles().codigo, "");
    EXPECT_FALSE(patron->isVisibleTo(panel));
    EXPECT_FALSE(mostrar->isVisibleTo(panel));
}
