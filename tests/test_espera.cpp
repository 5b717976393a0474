// Work on the store that has to wait runs aside: the window goes on meanwhile, and a wait that can stop
// is cancelled from its box.
#include "escritorio_prueba.h"
#include "servidor_postgres.h"
#include "sesion_retenida.h"

#include "store/almacen.h"

#include <QLabel>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <thread>

namespace {

class Espera : public EscritorioPrueba {
protected:
    void SetUp() override
    {
        EscritorioPrueba::SetUp();
        EXIGIR_SERVIDOR_POSTGRES();
        base = servidor_postgres::crear_base();
        guardar_radio_de_ana(base);
        iniciar(base);
        escritorio->terminar_carga();
    }

    // How often the window's own 50 ms clock ticked while `accion` ran: the loop's sign of life.
    static int latidos_durante(const std::function<void()>& accion)
    {
        std::atomic<int> latidos = 0;
        QTimer reloj;
        QObject::connect(&reloj, &QTimer::timeout, [&] { ++latidos; });
        reloj.start(50);
        accion();
        return latidos;
    }

    // Lets the other session go after a while, from a thread of its own: the window's loop may be what
    // is being tested.
    static std::jthread soltar_en(SesionRetenida& otra_caja, std::chrono::milliseconds tiempo)
    {
        return std::jthread([&otra_caja, tiempo] {
            std::this_thread::sleep_for(tiempo);
            otra_caja.soltar();
        });
    }

    QString mensaje() const { return widget<QLabel>("mensaje_label")->text(); }

    std::string base;
};

} // namespace

// An order another counter holds for a couple of seconds: the save waits for it, and the window's own
// clock goes on ticking meanwhile, as its drawing and its keys do.
TEST_F(Espera, ASaveThatWaitsForAnotherCounterLeavesTheWindowGoingOn)
{
    elegir_fila(0);
    reparacion_entry->setText(QStringLiteral("Fuente nueva"));
    SesionRetenida otra_caja(base, "SELECT * FROM registros FOR UPDATE");
    const std::jthread soltar = soltar_en(otra_caja, std::chrono::milliseconds(2500));
    const int latidos = latidos_durante([&] { boton_guardar->click(); });
    EXPECT_GE(latidos, 20) << "the window's loop stood still while the save waited";
    EXPECT_EQ(mensaje(), QStringLiteral("Orden #1 actualizada"));
    EXPECT_EQ(servidor_postgres::consultar(base, "SELECT reparacion FROM registros WHERE id = 1"),
              "Fuente nueva");
}

// A start whose first listing waits for a locked table: the window's loop goes on meanwhile, and the
// list comes once the lock is gone.
TEST_F(Espera, AStartWhoseFirstListingWaitsLeavesTheLoopGoing)
{
    SesionRetenida otra_caja(base, "LOCK TABLE registros IN ACCESS EXCLUSIVE MODE");
    const std::jthread soltar = soltar_en(otra_caja, std::chrono::milliseconds(2500));
    std::optional<Escritorio> otro;
    const int latidos = latidos_durante([&] {
        otro.emplace(base);
        otro->terminar_carga();
    });
    EXPECT_GE(latidos, 20) << "the loop stood still while the first listing waited";
    EXPECT_EQ(modelo_de(*otro)->rowCount(), 1);
}

// An order another counter holds for longer than the wait: the save gives up after a few seconds, says
// why in the clerk's words, and the typing stays for the next try.
TEST_F(Espera, ASaveOnAnOrderHeldPastTheWaitSaysWhyAndKeepsTheTyping)
{
    elegir_fila(0);
    reparacion_entry->setText(QStringLiteral("Fuente nueva"));
    const SesionRetenida otra_caja(base, "SELECT * FROM registros FOR UPDATE");
    boton_guardar->click();
    EXPECT_EQ(mensaje(),
              QStringLiteral("No se guardó la orden: otro puesto la está guardando en este momento; "
                             "vuelva a intentarlo en unos segundos (lo escrito sigue en el "
                             "formulario)."));
    EXPECT_EQ(reparacion_entry->text(), QStringLiteral("Fuente nueva"));
}

// "Cancelar" on a save that waits for another counter stores nothing, says so, and keeps the typing.
TEST_F(Espera, CancellingASaveThatWaitsStoresNothingAndKeepsTheTyping)
{
    elegir_fila(0);
    reparacion_entry->setText(QStringLiteral("Fuente nueva"));
    std::optional<SesionRetenida> otra_caja(std::in_place, base, "SELECT * FROM registros FOR UPDATE");
    guion.cancelar_progreso();
    boton_guardar->click();
    EXPECT_EQ(mensaje(), QStringLiteral("No se guardó la orden: se canceló la espera."));
    EXPECT_EQ(reparacion_entry->text(), QStringLiteral("Fuente nueva"));
    otra_caja.reset();
    EXPECT_NE(servidor_postgres::consultar(base, "SELECT reparacion FROM registros WHERE id = 1"),
              "Fuente nueva");
}

// A listing a locked table holds shows its box after a second; "Cancelar" there stops it at once and
// says so, instead of the window waiting for the lock.
TEST_F(Espera, CancellingAListingThatWaitsStopsItAndSaysSo)
{
    const SesionRetenida otra_caja(base, "LOCK TABLE registros IN ACCESS EXCLUSIVE MODE");
    guion.cancelar_progreso();
    const auto antes = std::chrono::steady_clock::now();
    widget<QPushButton>("ver_todos_button")->click();
    const auto esperado = std::chrono::steady_clock::now() - antes;
    EXPECT_TRUE(mensaje().endsWith(QStringLiteral(": se canceló la espera."))) << mensaje().toStdString();
    EXPECT_LT(esperado, std::chrono::seconds(3)) << "cancelled, it did not wait for the lock";
}
