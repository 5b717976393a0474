/*
 * Works the page of an order's client and equipment details through the window itself, with the
 * SQLite store behind it. The fixture stores three orders before starting, so that row n of the
 * list holds order n + 1, and leaves the window active with the record of shown boxes empty. Tests
 * then move between form and page, fill in details, save, and compare the widgets with what the
 * store reads back from midata.db. Where a box asks for a choice, the answer is set before the
 * action that opens it.
 */
#include "escritorio_prueba.h"
#include "partes.h"

#include "desk/orden/panel_detalles.h"
#include "store/sqlite/conexion.h"
#include "store/sqlite/esquema.h"

#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QLabel>
#include <QToolButton>

#include <map>
#include <optional>
#include <string>

namespace {

// Three stored orders, #1 Ana, #2 Beto, #3 Carla, in a window that is the active one, as its shortcuts
// need.
class FichaOrden : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        // The table has to exist before the inserts, and the orders before iniciar(). The ids 1, 2
        // and 3 follow from the order of insertion in a new database.
        store::sqlite::crear_base_datos("midata.db", {});
        for (const char* nombre : {"Ana", "Beto", "Carla"})
            store::sqlite::Conexion("midata.db")
                .escribir(store::sql::insertar,
                          {std::string("2026-11-30"), std::string(nombre), std::string("Radio"),
                           std::string("Sony"), std::string(""), std::string(""), std::string("REVISADO"),
                           std::string("10")});
        iniciar();
        ventana->activateWindow();
        // A fatal failure here makes GoogleTest skip the test's body, which would otherwise use
        // the pointers set below while still null.
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        // Drops whatever was shown while starting, so that a test expecting one box counts just
        // its own.
        guion.olvidar();
        pagina = widget<QWidget>("pagina_detalles");
        telefono_entry = widget<QLineEdit>("telefono_entry");
    }

    // The name of the field with the focus; the date's editor stands for its field.
    static QString enfocado()
    {
        QWidget* foco = QApplication::focusWidget();
        // An editor inside a larger widget may have no name of its own, so the nearest named
        // ancestor answers for it. With nothing focused the result is an empty string.
        while (foco && foco->objectName().isEmpty())
            foco = foco->parentWidget();
        if (!foco)
            return {};
        if (foco->objectName() == QLatin1String("fecha_texto"))
            return QStringLiteral("fecha_entry");
        return foco->objectName();
    }

    void pulsar(Qt::Key tecla, Qt::KeyboardModifiers modificadores = Qt::NoModifier)
    {
        QWidget* destino = QApplication::focusWidget() ? QApplication::focusWidget() : ventana;
        QTest::keyClick(destino, tecla, modificadores);
    }

    // Where every named widget outside the details' page is, in the window, once the layouts have had
    // their turn.
    std::map<QString, QRect> lugares() const
    {
        // Pending layout requests are delivered first, and then the other events; measured without
        // this, the positions could still be those from before a change of page.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QApplication::processEvents();
        std::map<QString, QRect> mapa;
        // isHidden() looks at the widget itself and not its parents, so a field within a hidden
        // frame is still measured. The tabs are left out by the beginning of their names. If two
        // widgets share a name, the one found last is kept.
        for (QWidget* w : ventana->findChildren<QWidget*>())
            if (!w->objectName().isEmpty() && !w->isHidden() && !pagina->isAncestorOf(w) && w != pagina &&
                !w->objectName().startsWith(QLatin1String("pestana")))
                mapa[w->objectName()] = QRect(w->mapTo(ventana, QPoint(0, 0)), w->size());
        return mapa;
    }

    // A click on another row: the choice moves in one step.
    void cambiar_a_fila(int fila)
    {
        // ClearAndSelect replaces the selection in one change, so the window does not pass through
        // a moment with no order chosen; Rows widens the single cell to the whole row. The current
        // index does not move.
        tree->selectionModel()->select(modelo->index(fila, 0),
                                       QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }

    PanelDetalles* panel() const { return widget<PanelDetalles>("panel_detalles"); }
    QString texto(const char* etiqueta) const { return widget<QLabel>(etiqueta)->text(); }
    QString pestana() const { return widget<QToolButton>("pestana_detalles")->text(); }

    QWidget* pagina = nullptr;
    QLineEdit* telefono_entry = nullptr;
};

} // namespace

TEST_F(FichaOrden, TheDetailsTakeTheFormsPlaceAndGiveItBackWithTheCursorWhereItWas)
{
    enum class Ida { ctrl_d, clic };
    enum class Vuelta { ctrl_d, esc, clic };
    struct Caso {
        const char* que;
        const char* desde;
        Ida ida;
        Vuelta vuelta;
    };
    const Caso casos[] = {
        {"Ctrl+D from a text field of the form, and back", "marca_entry", Ida::ctrl_d, Vuelta::ctrl_d},
        {"Ctrl+D from the status list, back with Esc", "estado_combobox", Ida::ctrl_d, Vuelta::esc},
        {"Ctrl+D from the list, back with Esc", "tree", Ida::ctrl_d, Vuelta::esc},
        {"the tab with the mouse, back with the tab Orden", "monto_entry", Ida::clic, Vuelta::clic},
    };
    const std::map<QString, QRect> antes = lugares();
    ASSERT_EQ(ventana->size(), QSize(1000, 600));
    for (const Caso& caso : casos) {
        widget<QWidget>(caso.desde)->setFocus();
        ASSERT_EQ(enfocado(), QString::fromLatin1(caso.desde)) << caso.que;
        if (caso.ida == Ida::ctrl_d)
            pulsar(Qt::Key_D, Qt::ControlModifier);
        else
            QTest::mouseClick(widget<QToolButton>("pestana_detalles"), Qt::LeftButton);
        EXPECT_TRUE(pagina->isVisible()) << caso.que;
        EXPECT_FALSE(widget<QFrame>("frame_campos_izquierda")->isVisible()) << caso.que;
        EXPECT_FALSE(nombre_entry->isVisible()) << caso.que;
        EXPECT_EQ(enfocado(), QStringLiteral("telefono_entry")) << caso.que;
        EXPECT_TRUE(widget<QToolButton>("pestana_detalles")->isChecked()) << caso.que;
        // Nothing else moved: what is still in sight is where it was, the hidden frames too.
        for (const auto& [nombre, lugar] : lugares())
            EXPECT_EQ(lugar, antes.at(nombre)) << caso.que << ": " << nombre.toStdString();
        // Asked for separately, since lugares() passes over a frame that is itself hidden. The
        // size alone is compared.
        for (const char* frame : {"frame_campos_izquierda", "frame_campos_derecha"})
            EXPECT_EQ(widget<QFrame>(frame)->geometry().size(), antes.at(QString::fromLatin1(frame)).size());

        switch (caso.vuelta) {
        case Vuelta::ctrl_d:
            pulsar(Qt::Key_D, Qt::ControlModifier);
            break;
        case Vuelta::esc:
            pulsar(Qt::Key_Escape);
            break;
        case Vuelta::clic:
            QTest::mouseClick(widget<QToolButton>("pestana_orden"), Qt::LeftButton);
            break;
        }
        EXPECT_FALSE(pagina->isVisible()) << caso.que;
        EXPECT_TRUE(nombre_entry->isVisible()) << caso.que;
        EXPECT_EQ(enfocado(), QString::fromLatin1(caso.desde)) << caso.que;
        // Equality of the whole map is stricter than the loop above, which does not notice a
        // widget gone missing. It also means the next case begins from the same layout.
        EXPECT_EQ(lugares(), antes) << caso.que;
    }
}

TEST_F(FichaOrden, TabWalksTheDetailsTopToBottomThenTheButtons)
{
    // The hidden details come neither first nor just before the date.
    EXPECT_EQ(enfocado(), QStringLiteral("fecha_entry")) << "the window opens on the date";
    // Qt delivers Shift+Tab as Key_Backtab with the modifier still set. One step back from the
    // date has to land on something visible, outside the hidden page, and one Tab has to return.
    pulsar(Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_FALSE(pagina->isAncestorOf(QApplication::focusWidget()));
    EXPECT_TRUE(QApplication::focusWidget()->isVisible()) << enfocado().toStdString();
    pulsar(Qt::Key_Tab);
    EXPECT_EQ(enfocado(), QStringLiteral("fecha_entry"));

    // telefono_entry is not in the chain because the page opens with the focus on it; 17 presses
    // of Tab lead from there to boton_guardar.
    const QStringList cadena = {
        "telefono2_entry",        "correo_entry",         "imei_entry",
        "condicion_entry",        "prometida_texto",      "dias_garantia_entry",
        "garantia_de_entry",      "codigo_tipo_combobox", "codigo_entry",
        "codigo_mostrar",         "accesorio_cargador",   "accesorio_funda",
        "accesorio_chip",         "accesorio_bateria",    "accesorio_tarjeta_de_memoria",
        "otros_accesorios_entry", "boton_guardar"};
    pulsar(Qt::Key_D, Qt::ControlModifier);
    ASSERT_EQ(enfocado(), QStringLiteral("telefono_entry"));
    // Tab passes over widgets that cannot take the focus, so a kind of code is chosen first: the
    // chain expects to stop at both codigo_entry and codigo_mostrar.
    widget<QComboBox>("codigo_tipo_combobox")->setCurrentIndex(1);
    for (const QString& siguiente : cadena) {
        pulsar(Qt::Key_Tab);
        EXPECT_EQ(enfocado(), siguiente);
    }
}

TEST_F(FichaOrden, DetailsTypedAreUnsavedTypingOfTheirOrderAndTheTabSaysTheyHoldSomething)
{
    elegir_fila(0);
    EXPECT_EQ(pestana(), QStringLiteral("Cliente y equipo"));
    pulsar(Qt::Key_D, Qt::ControlModifier);
    escribir(telefono_entry, QStringLiteral("11 2233-4455"));
    EXPECT_EQ(pestana(), QStringLiteral("Cliente y equipo •"));
    EXPECT_EQ(texto("orden_actual_label"), QStringLiteral("Orden #1 · cambios sin guardar"));

    // Chosen before close(), which shows the question and waits for the answer. Cancelling must
    // leave both the window and the typing in place.
    guion.elegir(QStringLiteral("Cancelar"));
    ventana->close();
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados().front().texto, QStringLiteral("¿Guardar los cambios de la orden #1?"));
    EXPECT_TRUE(ventana->isVisible());

    // "Nuevo" drops them, says so, and Ctrl+Z brings them back with their order.
    boton_nuevo->click();
    EXPECT_EQ(telefono_entry->text(), QString());
    EXPECT_EQ(pestana(), QStringLiteral("Cliente y equipo"));
    EXPECT_EQ(texto("mensaje_label"),
              QStringLiteral("Se descartaron los cambios sin guardar de la orden #1; Ctrl+Z los recupera."));
    // A QLineEdit with the focus keeps Ctrl+Z for its own undo, so the focus goes to the list to
    // let the window have the key.
    tree->setFocus();
    pulsar(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(telefono_entry->text(), QStringLiteral("11 2233-4455"));
    EXPECT_EQ(texto("orden_actual_label"), QStringLiteral("Orden #1 · cambios sin guardar"));
}

TEST_F(FichaOrden, APromisedDateThatIsNoDateIsSaidAndShown)
{
    nombre_entry->setText(QStringLiteral("Dora"));
    producto_entry->setText(QStringLiteral("Tostadora"));
    marca_entry->setText(QStringLiteral("Philips"));
    widget<QLineEdit>("prometida_texto")->setText(QStringLiteral("31/02/2026"));
    boton_guardar->click();
    EXPECT_EQ(guion.mostrados(),
              (std::vector<dialogos::Mostrado>{{dialogos::Tipo::advertencia, "Error",
                                                "Fecha prometida: escriba una fecha como 28/02/2026"}}));
    // The page was not open when saving began; the refused save has to bring it up and put the
    // cursor in the field at fault.
    EXPECT_TRUE(pagina->isVisible());
    EXPECT_EQ(enfocado(), QStringLiteral("prometida_texto"));
    EXPECT_EQ(modelo->rowCount(), 3);
}

TEST_F(FichaOrden, DetailsAreSavedWithTheirOrderAndShownWhenItIsChosenAgain)
{
    struct Caso {
        const char* que;
        std::optional<int> fila; // the row chosen first; none for a new order
        QString estado;          // the status chosen before saving; empty to leave it
        std::int64_t id;         // the order saved
        QString caja;
        QString mensaje;
        store::Detalles guardados; // as the store keeps them afterwards
        bool nota;                 // "Borrado al entregar" beside the code
    };
    store::Detalles tecleados;
    tecleados.telefono = "11 2233-4455";
    tecleados.imei = "356938035643809";
    tecleados.tipo_codigo = store::TipoCodigo::pin;
    tecleados.codigo = "0000";
    tecleados.accesorios = store::cargador;
    tecleados.prometida = "28/02/2027";
    tecleados.dias_garantia = 30;
    // Differs from what was typed in the kind and the code alone; the rest of the details must
    // survive delivery.
    store::Detalles sin_codigo = tecleados;
    sin_codigo.tipo_codigo = store::TipoCodigo::ninguno;
    sin_codigo.codigo.clear();
    // The rows run in turn on one database: the second adds order 4, and the third returns to
    // order 1.
    const Caso casos[] = {
        {"a chosen order's details", 0, "", 1, "Registro actualizado correctamente", "Orden #1 actualizada",
         tecleados, false},
        {"a new order's details", std::nullopt, "", 4, "Registro insertado correctamente",
         "Orden #4 guardada", tecleados, false},
        // #1, stored with its code by the first row.
        {"delivered, its code is erased and the panel says so", 0, "ENTREGADO", 1,
         "Registro actualizado correctamente",
         "Orden #1 actualizada · su código de desbloqueo se borró al entregarla", sin_codigo, true},
    };
    for (const Caso& caso : casos) {
        guion.olvidar();
        // Clears the choice left by the previous row, so that a row without fila saves a new order
        // and not a change to an old one.
        boton_nuevo->click();
        if (caso.fila) {
            cambiar_a_fila(*caso.fila);
        } else {
            nombre_entry->setText(QStringLiteral("Dora"));
            producto_entry->setText(QStringLiteral("Tostadora"));
            marca_entry->setText(QStringLiteral("Philips"));
        }
        if (!caso.estado.isEmpty())
            estado_combobox->setCurrentIndex(estado_combobox->findText(caso.estado));
        pulsar(Qt::Key_D, Qt::ControlModifier);
        // The panel is filled directly and not key by key. In the third row too the code 0000 is
        // in it when saving, so it is the save as ENTREGADO that has to erase it.
        panel()->poner(tecleados);
        boton_guardar->click();
        ASSERT_EQ(guion.mostrados().size(), 1u) << caso.que;
        EXPECT_EQ(guion.mostrados().front().texto, caso.caja) << caso.que;
        EXPECT_EQ(texto("mensaje_label"), caso.mensaje) << caso.que;
        EXPECT_EQ(telefono_entry->text(), QString())
            << caso.que << ": the form is emptied, as after any save";
        EXPECT_FALSE(pagina->isVisible()) << caso.que << ": a new order begins on the form";

        // A store opened anew on the file reads what was written, not what the window holds in
        // memory.
        const auto almacen = store::abrir_almacen(std::string("midata.db"));
        const auto leidos = almacen->leer_detalles(caso.id);
        ASSERT_TRUE(leidos) << caso.que;
        EXPECT_EQ(leidos->detalles, caso.guardados) << caso.que;

        // Another order shows its own, none here; this one's come back.
        cambiar_a_fila(2);
        EXPECT_EQ(telefono_entry->text(), QString()) << caso.que;
        cambiar_a_fila(static_cast<int>(caso.id) - 1);
        EXPECT_EQ(panel()->detalles(), caso.guardados) << caso.que;
        // The page is hidden by now, so isVisible() would be false in all cases; isVisibleTo()
        // tells whether the note would show once the page does.
        EXPECT_EQ(widget<QWidget>("codigo_nota")->isVisibleTo(pagina), caso.nota) << caso.que;
        EXPECT_EQ(texto("orden_actual_label"), QStringLiteral("Orden #%1").arg(caso.id)) << caso.que;
    }
}

TEST_F(FichaOrden, DetailsThatCannotBeReadAreSaidAndTheOrderShowsAllTheSame)
{
    // Their table, made by the first write of any, then changed by hand past what the program reads.
    store::Detalles beto;
    // Order 2 gets details but order 1 is the one read below: the renamed column breaks the
    // reading for any order, even one with no details.
    beto.telefono = "4455";
    ASSERT_TRUE(store::abrir_almacen("midata.db")->guardar_detalles(2, beto));
    store::sqlite::Conexion("midata.db").escribir("ALTER TABLE detalles RENAME COLUMN telefono TO fono", {});
    testing::internal::CaptureStderr();
    cambiar_a_fila(0);
    const std::string error = testing::internal::GetCapturedStderr();
    // One line end means one report of the failure for one change of row.
    EXPECT_EQ(std::count(error.begin(), error.end(), '\n'), 1) << error;
    EXPECT_EQ(nombre_entry->text(), QStringLiteral("Ana"));
    EXPECT_TRUE(
        texto("mensaje_label")
            .startsWith(QStringLiteral("No se leyeron los datos de cliente y equipo de la orden #1: ")))
        << texto("mensaje_label").toStdString();
    // Disabled, so nothing can be typed over details that were not read.
    EXPECT_FALSE(panel()->isEnabled());
    EXPECT_EQ(texto("orden_actual_label"), QStringLiteral("Orden #1"));

    // The order's own fields still save; its details are left as they are.
    nombre_entry->setText(QStringLiteral("Ana María"));
    boton_guardar->click();
    EXPECT_EQ(texto("mensaje_label"), QStringLiteral("Orden #1 actualizada"));
}
