#include "sesion_retenida.h"

#include "servidor_postgres.h"

#include <chrono>
#include <stdexcept>

namespace {

std::atomic<int> sesiones = 0;

// Longer than any test waits: a session never let go still ends.
constexpr int sueno_maximo_s = 120;

} // namespace

SesionRetenida::SesionRetenida(const std::string& ajuste, const std::string& sql)
    : ajuste_(ajuste), nombre_("retenida_" + std::to_string(++sesiones))
{
    sesion_ = std::jthread([this, sql] {
        try {
            servidor_postgres::ejecutar_sql(ajuste_ + " application_name=" + nombre_,
                                            "BEGIN; " + sql + "; SELECT pg_sleep(" +
                                                std::to_string(sueno_maximo_s) + "); COMMIT");
        } catch (const std::runtime_error&) {
            // Let go: the sleep was cancelled, and its transaction with it.
        }
    });
    // Asleep, it holds the locks: the statements before the sleep have run.
    while (servidor_postgres::consultar(ajuste_,
                                        "SELECT count(*) FROM pg_stat_activity WHERE application_name = '" +
                                            nombre_ + "' AND wait_event = 'PgSleep'") == "0")
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
}

SesionRetenida::~SesionRetenida()
{
    soltar();
}

void SesionRetenida::soltar()
{
    if (suelta_.exchange(true))
        return;
    servidor_postgres::ejecutar_sql(ajuste_, "SELECT pg_cancel_backend(pid) FROM pg_stat_activity WHERE "
                                             "application_name = '" +
                                                 nombre_ + "'");
    sesion_.join();
}
