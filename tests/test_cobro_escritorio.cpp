// "Cobrar…" at the window: what a typed amount is understood as, the balance beside the form after each
// payment, refusals said where the clerk typed, who attends recorded with the payment, and the history.
#include "escritorio_prueba.h"

#include "desk/orden/dialogo_cobro.h"
#include "store/caja.h"

#include <QAction>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QToolButton>

#include <fstream>
#include <optional>
#include <sstream>
#include <string>

namespace {

// Drives the window through its widgets, found by object name, and checks payments by opening
// midata.db again through the store, so that what is compared is what was saved and not what the
// window holds. Orders and taller.ini are written before `iniciar()`, so the window starts with
// them in place.
class CobroEnEscritorio : public EscritorioPrueba {
protected:
    // Takes any `Valor`, so the same helper stores "45000" and an amount that is no number, such
    // as "a convenir". It can be called more than once in a test.
    static std::int64_t guardar_celular(const store::Valor& monto)
    {
        const auto almacen = store::abrir_almacen("midata.db");
        almacen->crear_si_falta({});
        store::Registro registro;
        registro.nombre = "Ana";
        registro.producto = "Celular";
        registro.marca = "Moto G";
        registro.estado = "POR REVISAR";
        registro.monto = monto;
        return almacen->insertar(registro);
    }

    // Replaces the whole file; the temporary stream closes it at the end of the statement, before
    // the window reads it.
    static void escribir_taller_ini(const std::string& texto) { std::ofstream("taller.ini") << texto; }

    // Copies the file as it is, line ends included, so that a test can compare every line and not
    // just the one changed.
    static std::string leer_taller_ini()
    {
        std::ostringstream texto;
        texto << std::ifstream("taller.ini").rdbuf();
        return texto.str();
    }

    // Rows are looked up by id, since a row's position is not its order number. A failed assertion
    // leaves this helper but not the test that called it.
    void elegir_orden(std::int64_t id)
    {
        const std::optional<int> fila = modelo->fila_de_id(id);
        ASSERT_TRUE(fila);
        elegir_fila(*fila);
    }

    // Waits first for an earlier dialog to go: it has the same object name and could be returned
    // in place of the new one. Gives null when no payment dialog opened, so callers assert on it.
    DialogoCobro* abrir_cobro()
    {
        // The last one closed goes once the loop runs.
        static_cast<void>(QTest::qWaitFor(
            [&] { return !dynamic_cast<DialogoCobro*>(widget<QDialog>("dialogo_cobro")); }, 2000));
        // The shortcut needs an active window, and the dialog closed before may have had the
        // focus. `EXPECT` is used because `ASSERT` cannot stand in a function that returns a
        // value.
        ventana->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(ventana));
        QTest::keyClick(nombre_entry, Qt::Key_P, Qt::ControlModifier | Qt::ShiftModifier);
        return dynamic_cast<DialogoCobro*>(widget<QDialog>("dialogo_cobro"));
    }

    // Takes a payment through the dialog as a clerk would: amount, kind, method, and "Cobrar".
    void cobrar(const QString& monto, const QString& tipo, const QString& metodo, int devuelve = -1)
    {
        // `devuelve` is a position in the list of payments that can be given back, not a payment's
        // number; -1 leaves that list alone.
        DialogoCobro* dialogo = abrir_cobro();
        ASSERT_TRUE(dialogo);
        // The dialog opens with the balance already typed in, which would otherwise mix with the
        // new amount.
        en_dialogo<QLineEdit>(dialogo, "monto_cobro")->clear();
        escribir(en_dialogo<QLineEdit>(dialogo, "monto_cobro"), monto);
        en_dialogo<QComboBox>(dialogo, "tipo_cobro")->setCurrentText(tipo);
        en_dialogo<QComboBox>(dialogo, "metodo_cobro")->setCurrentText(metodo);
        if (devuelve >= 0)
            en_dialogo<QComboBox>(dialogo, "devuelve_cobro")->setCurrentIndex(devuelve);
        en_dialogo<QPushButton>(dialogo, "boton_cobrar")->click();
    }

    // Searches at any depth below the dialog, and gives null when the name or the type does not
    // match.
    template <typename T> static T* en_dialogo(QWidget* dialogo, const char* nombre)
    {
        return dialogo->findChild<T*>(QString::fromLatin1(nombre));
    }

    // The balance beside the form, once read.
    QString saldo_esperado(const QString& texto)
    {
        auto* saldo = widget<QLabel>("saldo_orden");
        static_cast<void>(
            QTest::qWaitFor([&] { return saldo->isVisible() && saldo->text() == texto; }, 3000));
        // Returned even when the wait runs out, so that the caller's comparison prints the text
        // really shown.
        return saldo->text();
    }

    QString mensaje() const { return widget<QLabel>("mensaje_label")->text(); }
};

} // namespace

TEST_F(CobroEnEscritorio, TheDialogSaysWhatATypedAmountIsUnderstoodAs)
{
    // Stored as text without separators; being readable as a number, it still gives the balance
    // offered below.
    guardar_celular(std::string("45000"));
    iniciar();
    elegir_orden(1);
    DialogoCobro* dialogo = abrir_cobro();
    ASSERT_TRUE(dialogo);
    auto* monto = en_dialogo<QLineEdit>(dialogo, "monto_cobro");
    auto* entendido = en_dialogo<QLabel>(dialogo, "entendido_cobro");
    EXPECT_EQ(monto->text(), QStringLiteral("45.000,00")) << "the balance is offered";
    EXPECT_EQ(entendido->text(), QStringLiteral("Se entiende: $ 45.000,00"));
    struct Caso {
        const char* que;
        const char* escrito;
        const char* dicho;
    };
    // The digits after a lone dot decide its meaning: three in "15.000" make thousands, two in
    // "15000.50" make cents. A single decimal is filled up, so "12,5" reads as 12,50.
    const Caso casos[] = {
        {"a dot groups thousands", "15.000", "Se entiende: $ 15.000,00"},
        {"the local way with cents", "15.000,50", "Se entiende: $ 15.000,50"},
        {"the other way with cents", "15000.50", "Se entiende: $ 15.000,50"},
        {"millions grouped", "1.234.567", "Se entiende: $ 1.234.567,00"},
        {"one decimal after a comma", "12,5", "Se entiende: $ 12,50"},
        {"the peso sign is dropped", "$ 1.000", "Se entiende: $ 1.000,00"},
        {"a sign alone is refused", "-", "No se entiende: sin signo; lo que se devuelve se elige en «Tipo»."},
        {"an exponent is refused", "1e3", "No se entiende: escriba el número entero, por ejemplo 1.000."},
        {"nothing asks for the amount", "", "Escriba el monto, por ejemplo 15.000,50."},
        {"zero is no payment", "0", "No se entiende: el monto debe ser mayor que cero."},
    };
    for (const Caso& caso : casos) {
        // For the empty row nothing is typed afterwards, so clearing the field must itself bring
        // the prompt back.
        monto->clear();
        escribir(monto, QString::fromUtf8(caso.escrito));
        EXPECT_EQ(entendido->text(), QString::fromUtf8(caso.dicho)) << caso.que;
    }
    // What is not understood is not taken: said, and the typing stays.
    monto->setText(QStringLiteral("1e3"));
    en_dialogo<QPushButton>(dialogo, "boton_cobrar")->click();
    EXPECT_TRUE(dialogo->isVisible());
    EXPECT_TRUE(en_dialogo<QLabel>(dialogo, "aviso_cobro")->text().startsWith(QStringLiteral("No se cobró")));
    EXPECT_EQ(monto->text(), QStringLiteral("1e3"));
    // The refusal must reach the store too: no payment may have been written.
    EXPECT_TRUE(store::abrir_almacen("midata.db")->pagos(1).empty());
}

// A deposit, the rest paid, then part given back: the balance beside the form and the store's rows after
// each, and who attended in every one of them.
TEST_F(CobroEnEscritorio, ADepositAPaymentAndARefundEachMoveTheBalance)
{
    // The sums in order: 45.000 less the 10.000 deposit leaves 35.000; paying that leaves 0;
    // giving back 5.000,50 lowers what was paid to 39.999,50 and raises the balance to 5.000,50.
    const std::int64_t id = guardar_celular(std::string("45000"));
    // With `atiende` already set, the payments carry Laura's name without the menu being touched.
    escribir_taller_ini("[mostrador]\npersonas=Laura, Pedro\natiende=Laura\n");
    iniciar();
    elegir_orden(id);
    EXPECT_EQ(saldo_esperado(QStringLiteral("Pagado $ 0,00 · Saldo $ 45.000,00")),
              QStringLiteral("Pagado $ 0,00 · Saldo $ 45.000,00"));

    cobrar(QStringLiteral("10.000"), QStringLiteral("Seña"), QStringLiteral("Efectivo"));
    EXPECT_EQ(mensaje(), QStringLiteral("Seña de $ 10.000,00 · Efectivo · orden #1 · Laura"));
    EXPECT_EQ(saldo_esperado(QStringLiteral("Pagado $ 10.000,00 · Saldo $ 35.000,00")),
              QStringLiteral("Pagado $ 10.000,00 · Saldo $ 35.000,00"));

    cobrar(QStringLiteral("35000"), QStringLiteral("Pago"), QStringLiteral("Tarjeta"));
    EXPECT_EQ(saldo_esperado(QStringLiteral("Pagado $ 45.000,00 · Saldo $ 0,00")),
              QStringLiteral("Pagado $ 45.000,00 · Saldo $ 0,00"));

    // The second payment, the card's, given back in part.
    cobrar(QStringLiteral("5.000,50"), QStringLiteral("Devolución"), QStringLiteral("Tarjeta"), 1);
    EXPECT_EQ(mensaje(), QStringLiteral("Devolución de $ 5.000,50 · Tarjeta · orden #1 · Laura"));
    EXPECT_EQ(saldo_esperado(QStringLiteral("Pagado $ 39.999,50 · Saldo $ 5.000,50")),
              QStringLiteral("Pagado $ 39.999,50 · Saldo $ 5.000,50"));

    const std::vector<store::Pago> pagos = store::abrir_almacen("midata.db")->pagos(id);
    // Stops the test here on a wrong count, since the rows are indexed below.
    ASSERT_EQ(pagos.size(), 3u);
    EXPECT_EQ(pagos[0].tipo, store::TipoPago::sena);
    EXPECT_EQ(pagos[0].centavos, 1000000);
    EXPECT_EQ(pagos[0].metodo, "Efectivo");
    EXPECT_EQ(pagos[1].tipo, store::TipoPago::pago);
    EXPECT_EQ(pagos[1].centavos, 3500000);
    EXPECT_EQ(pagos[1].metodo, "Tarjeta");
    EXPECT_EQ(pagos[2].tipo, store::TipoPago::devolucion);
    // Amounts are kept in whole cents, so 5.000,50 is 500050. A refund is stored as a positive
    // number, and its kind is what makes it count against the payments.
    EXPECT_EQ(pagos[2].centavos, 500050);
    // Position 1 in the dialog's list was the card payment; the store must hold that payment's own
    // number.
    EXPECT_EQ(pagos[2].devuelve, pagos[1].numero);
    for (const store::Pago& pago : pagos)
        EXPECT_EQ(pago.atendio, "Laura");
}

TEST_F(CobroEnEscritorio, ARefundOfMoreThanWasPaidIsRefusedInTheDialogWithTheTypingKept)
{
    const std::int64_t id = guardar_celular(std::string("45000"));
    {
        const auto almacen = store::abrir_almacen("midata.db");
        store::PagoNuevo sena;
        sena.tipo = store::TipoPago::sena;
        // This is $ 10.000,00, so the 20.000 asked back below is twice what was paid.
        sena.centavos = 1000000;
        sena.metodo = "Efectivo";
        ASSERT_TRUE(almacen->registrar_pago(id, sena).aceptada());
    }
    iniciar();
    elegir_orden(id);
    cobrar(QStringLiteral("20.000"), QStringLiteral("Devolución"), QStringLiteral("Efectivo"), 0);

    // Looked up without waiting: after a refusal the same dialog must still be open.
    auto* dialogo = dynamic_cast<DialogoCobro*>(widget<QDialog>("dialogo_cobro"));
    ASSERT_TRUE(dialogo);
    EXPECT_TRUE(dialogo->isVisible());
    const QString aviso = en_dialogo<QLabel>(dialogo, "aviso_cobro")->text();
    EXPECT_TRUE(aviso.startsWith(QStringLiteral("No se cobró: "))) << aviso.toStdString();
    // Some reason must follow the prefix; its wording is left free.
    EXPECT_GT(aviso.size(), QStringLiteral("No se cobró: ").size());
    EXPECT_EQ(en_dialogo<QLineEdit>(dialogo, "monto_cobro")->text(), QStringLiteral("20.000"));
    EXPECT_EQ(en_dialogo<QComboBox>(dialogo, "tipo_cobro")->currentText(), QStringLiteral("Devolución"));
    // The deposit alone remains, so the refused refund left no row.
    EXPECT_EQ(store::abrir_almacen("midata.db")->pagos(id).size(), 1u);
}

TEST_F(CobroEnEscritorio, AnOrderDeletedMeanwhileIsRefusedWithItsNumber)
{
    guardar_celular(std::string("45000"));
    // The second order gets number 2, so the message checked below cannot be right by naming the
    // first one.
    const std::int64_t id = guardar_celular(std::string("1000"));
    iniciar();
    elegir_orden(id);
    DialogoCobro* dialogo = abrir_cobro();
    ASSERT_TRUE(dialogo);
    // Another desk on the same file deletes it while the dialog is open.
    ASSERT_TRUE(store::abrir_almacen("midata.db")->eliminar(id));
    // Nothing is typed, because the dialog already offers the balance as the amount.
    en_dialogo<QPushButton>(dialogo, "boton_cobrar")->click();

    // Said in the window and not in the dialog, which closes: with the order gone, there is
    // nothing left to correct in it.
    EXPECT_EQ(mensaje(), QStringLiteral("No se cobró: la orden #2 ya no existe."));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] { return !dynamic_cast<DialogoCobro*>(widget<QDialog>("dialogo_cobro")); }, 2000));
    EXPECT_TRUE(store::abrir_almacen("midata.db")->pagos(id).empty());
}

TEST_F(CobroEnEscritorio, ATextAmountHasNoBalanceAndSaysWhy)
{
    const store::Valor monto = std::string("a convenir");
    const std::int64_t id = guardar_celular(monto);
    iniciar();
    auto* saldo = widget<QLabel>("saldo_orden");
    ASSERT_TRUE(saldo);
    EXPECT_FALSE(saldo->isVisible()) << "nothing for no order";
    elegir_orden(id);
    EXPECT_EQ(saldo_esperado(QStringLiteral("Saldo: —")), QStringLiteral("Saldo: —"));
    // The reason is taken from the store's own calculation, so the test holds the window to it
    // without repeating the wording.
    const QString por_que = QString::fromStdString(store::calcular_saldo(monto, {}).sin_saldo);
    // Without this, an empty reason would match an empty tooltip and the checks below would prove
    // nothing.
    ASSERT_FALSE(por_que.isEmpty());
    EXPECT_EQ(saldo->toolTip(), por_que);
    // A tooltip needs a pointer over it; this carries the same reason to a screen reader.
    EXPECT_EQ(saldo->accessibleDescription(), por_que);

    // A new order has none.
    boton_nuevo->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !saldo->isVisible(); }, 2000));
}

// Who attends is chosen in the window, recorded in the payment, and kept in this desk's taller.ini with
// every other line as it was.
TEST_F(CobroEnEscritorio, WhoAttendsIsRecordedInThePaymentAndKeptForTheDesk)
{
    const std::int64_t id = guardar_celular(std::string("45000"));
    // No `atiende` line, so the button starts with a dash. The other section and the comment are
    // there to show that saving the choice leaves them alone.
    escribir_taller_ini(
        "[taller]\nnombre=Taller Sur\n; a comment kept\n[mostrador]\npersonas=Laura, Pedro\n");
    iniciar();
    auto* boton = widget<QToolButton>("boton_atiende");
    ASSERT_TRUE(boton);
    EXPECT_EQ(boton->text(), QStringLiteral("Atiende: —"));
    auto* menu = widget<QMenu>("menu_atiende");
    ASSERT_TRUE(menu);
    // Sent by hand so that whatever prepares the menu on opening runs, without a popup on screen
    // that would take over the input.
    emit menu->aboutToShow();
    QAction* pedro = nullptr;
    for (QAction* accion : menu->actions())
        if (accion->text() == QStringLiteral("Pedro"))
            pedro = accion;
    // Stays null if the name from `personas` is not offered, and the test stops before using it.
    ASSERT_TRUE(pedro);
    pedro->trigger();
    EXPECT_EQ(boton->text(), QStringLiteral("Atiende: Pedro"));
    // The new line goes at the end of [mostrador], and everything before it must be unchanged.
    EXPECT_EQ(
        leer_taller_ini(),
        "[taller]\nnombre=Taller Sur\n; a comment kept\n[mostrador]\npersonas=Laura, Pedro\natiende=Pedro\n");

    elegir_orden(id);
    cobrar(QStringLiteral("1.000"), QStringLiteral("Pago"), QStringLiteral("Efectivo"));
    const std::vector<store::Pago> pagos = store::abrir_almacen("midata.db")->pagos(id);
    ASSERT_EQ(pagos.size(), 1u);
    EXPECT_EQ(pagos[0].atendio, "Pedro");

    cerrar();
    iniciar();
    // Looked up again because the window was closed and started anew; the name can now come only
    // from what was kept between the two runs.
    EXPECT_EQ(widget<QToolButton>("boton_atiende")->text(), QStringLiteral("Atiende: Pedro"));
}

TEST_F(CobroEnEscritorio, TheHistoryShowsThePaymentsAmongTheChanges)
{
    const std::int64_t id = guardar_celular(std::string("45000"));
    escribir_taller_ini("[mostrador]\npersonas=Laura\natiende=Laura\n");
    iniciar();
    elegir_orden(id);
    cobrar(QStringLiteral("10.000"), QStringLiteral("Seña"), QStringLiteral("Efectivo"));
    ASSERT_EQ(store::abrir_almacen("midata.db")->pagos(id).size(), 1u);

    // Waits for the payment dialog to go, so that the main window can become active and receive
    // the shortcut.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !widget<QDialog>("dialogo_cobro"); }, 2000));
    ventana->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
    QTest::keyClick(tree, Qt::Key_H, Qt::ControlModifier);
    ASSERT_TRUE(widget<QDialog>("dialogo_historial"));
    auto* lista = widget<QListWidget>("historial_lista");
    ASSERT_TRUE(lista);
    // Two entries for one payment: the payment itself and the order's creation, newest first.
    ASSERT_EQ(lista->count(), 2);
    // Compares the start of the line; what follows the last separator is not checked.
    EXPECT_TRUE(lista->item(0)->text().startsWith(QStringLiteral("Seña · $ 10.000,00 · Efectivo · Laura · ")))
        << lista->item(0)->text().toStdString();
    EXPECT_TRUE(lista->item(1)->text().startsWith(QStringLiteral("Orden creada · ")));
}
