// Typing a known client's name offers them with their phone; choosing one fills the field.
#include "escritorio_prueba.h"

#include "desk/orden/completador_clientes.h"
#include "store/almacen.h"
#include "store/detalles.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLabel>
#include <QSignalSpy>

namespace {

// Starts the window over a store that already holds two clients, with the focus in the name field.
// The store is filled before iniciar, so the clients are there from the window's start.
class ClientesConocidos : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        const auto almacen = store::abrir_almacen("midata.db");
        almacen->crear_si_falta({});
        for (const auto& [nombre, telefono] :
             {std::pair{"María Núñez", "11 2233-4455"}, {"Mario Gómez", "351 444-5555"}}) {
            store::Registro registro;
            registro.nombre = nombre;
            registro.estado = "REVISADO";
            // The details are saved under the number that insertar returns, so the order has to be
            // inserted first.
            const std::int64_t id = almacen->insertar(registro);
            store::Detalles detalles;
            detalles.telefono = telefono;
            almacen->guardar_detalles(id, detalles);
        }
        iniciar();
        ventana->activateWindow();
        // A widget gets keyboard focus only in an active window, so this wait has to come before
        // setFocus.
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        nombre_entry->setFocus();
        // The completer is a child of its field, and the phone field has another of its own.
        completador = nombre_entry->findChild<CompletadorClientes*>();
        ASSERT_NE(completador, nullptr);
    }

    CompletadorClientes* completador = nullptr;
};

} // namespace

TEST_F(ClientesConocidos, TypingANameOffersTheKnownClientsWithTheirPhoneAndChoosingOneFillsIt)
{
    escribir(nombre_entry, QStringLiteral("mar"));
    // "mar" fits both María and Mario. The offers do not have to be there as soon as the typing
    // ends, so the check is retried until they are.
    QTRY_COMPARE(completador->ofrecidos().size(), std::size_t{2});
    QCompleter* completer = nombre_entry->findChild<QCompleter*>();
    ASSERT_NE(completer, nullptr);
    QTRY_VERIFY(completer->popup()->isVisible());
    EXPECT_EQ(completer->completionModel()->index(0, 0).data().toString(),
              QStringLiteral("María Núñez · 11 2233-4455"));

    // The spy has to be connected before the choice is made, or it would miss the signal.
    QSignalSpy elegidos(completador, &CompletadorClientes::elegido);
    completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("María Núñez")) << "the name alone, not the phone";
    ASSERT_EQ(elegidos.size(), 1);
    // The first argument of the first emission carries the whole client, which is how the phone is
    // available besides the name.
    EXPECT_EQ(elegidos.front().front().value<store::ClienteConocido>().telefono, "11 2233-4455");
    EXPECT_EQ(widget<QLineEdit>("telefono_entry")->text(), QStringLiteral("11 2233-4455"))
        << "the phone goes to the details";
}

TEST_F(ClientesConocidos, TypingAPhoneOffersItsClientAndChoosingOneFillsTheName)
{
    QTest::keyClick(ventana, Qt::Key_D, Qt::ControlModifier);
    QLineEdit* telefono = widget<QLineEdit>("telefono_entry");
    QTRY_VERIFY(telefono->hasFocus());
    // Only Mario's phone contains these digits, so exactly one offer is expected.
    escribir(telefono, QStringLiteral("351"));
    CompletadorClientes* por_telefono = telefono->findChild<CompletadorClientes*>();
    ASSERT_NE(por_telefono, nullptr);
    QTRY_COMPARE(por_telefono->ofrecidos().size(), std::size_t{1});
    QCompleter* completer = telefono->findChild<QCompleter*>();
    QTRY_VERIFY(completer->popup()->isVisible());
    completer->popup()->setCurrentIndex(completer->completionModel()->index(0, 0));
    QTest::keyClick(completer->popup(), Qt::Key_Return);
    EXPECT_EQ(telefono->text(), QStringLiteral("351 444-5555"));
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Mario Gómez"));
}

// A warranty re-entry shows when the earlier order's warranty ends, counted from its delivery.
TEST_F(ClientesConocidos, AReEntryShowsTheEarlierOrdersWarrantyEnd)
{
    const auto almacen = store::abrir_almacen("midata.db");
    store::Registro entregada = *almacen->leer(1);
    // The stored details are read and changed, not built anew, so that saving them keeps the
    // client's phone.
    store::Detalles detalles = almacen->leer_detalles(1)->detalles;
    detalles.dias_garantia = 90;
    almacen->guardar_detalles(1, detalles);
    entregada.estado = "ENTREGADO";
    almacen->actualizar(entregada);
    // The order has just been marked as delivered, so its warranty counts from today. A delivery
    // on 1 March with 90 days would end on 30 May.
    const QDate fin = QDate::currentDate().addDays(90);

    QTest::keyClick(ventana, Qt::Key_D, Qt::ControlModifier);
    escribir(widget<QLineEdit>("garantia_de_entry"), QStringLiteral("1"));
    QLabel* fin_garantia = widget<QLabel>("fin_garantia_label");
    QTRY_VERIFY(fin_garantia->isVisible());
    EXPECT_EQ(fin_garantia->text(),
              QStringLiteral("Garantía de #1 hasta el ") + fin.toString(QStringLiteral("dd/MM/yyyy")));
    escribir(widget<QLineEdit>("garantia_de_entry"), QStringLiteral("9"));
    QTest::qWait(300);
    EXPECT_FALSE(fin_garantia->isVisible()) << "#19 was never delivered";
}

TEST_F(ClientesConocidos, ChoosingAnOrderOffersNothingAndAnUnknownNameNeither)
{
    escribir(nombre_entry, QStringLiteral("zzz"));
    // There is no event to wait for when nothing should happen, so a fixed pause gives an unwanted
    // offer time to appear.
    QTest::qWait(400);
    EXPECT_TRUE(completador->ofrecidos().empty());
    // Choosing a row puts a stored client's name in the field, one that would bring offers if it
    // were typed.
    elegir_fila(0);
    QTest::qWait(400);
    EXPECT_TRUE(completador->ofrecidos().empty()) << "a name the program wrote asks nothing";
}
