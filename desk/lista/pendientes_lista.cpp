#include "desk/lista/pendientes_lista.h"

#include "desk/apoyo/segundo_plano.h"
#include "desk/lista/campo_busqueda.h"
#include "desk/lista/modelo_registros.h"
#include "desk/lista/tabla_registros.h"

#include "comun/fallo.h"

#include <QDate>
#include <QHBoxLayout>
#include <QTableView>
#include <QToolButton>
#include <QWidget>

#include <chrono>
#include <cstdio>
#include <memory>
#include <utility>

namespace {

struct Boton {
    const char* nombre_objeto;
    const char* texto; // "&" before the letter Alt takes
    const char* nombre;
    const char* ayuda;
};

constexpr std::array<Boton, 3> tabla_botones = {{
    {"por_avisar_button", "Por &avisar", "Por avisar",
     "Reparadas o sin reparación, sin avisar al cliente desde entonces (Alt+A)"},
    {"sin_retirar_button", "Sin &retirar", "Sin retirar",
     "Avisadas y no entregadas, las que más esperan primero (Alt+R)"},
    {"vencidas_button", "&Vencidas", "Vencidas", "Pasada la fecha prometida y no entregadas (Alt+V)"},
}};

std::chrono::sys_days hoy()
{
    // The counter's own day: a notice sent late in the evening is a day old the next morning.
    const QDate fecha = QDate::currentDate();
    return std::chrono::sys_days(std::chrono::year(fecha.year()) / fecha.month() / fecha.day());
}

} // namespace

PendientesLista::PendientesLista(QWidget* padre, TablaRegistros& tabla, CampoBusqueda& busqueda,
                                 store::Almacen& almacen, PanelLista::Guardia guardia,
                                 std::function<void()> al_filtrar)
    : tabla_(tabla), busqueda_(busqueda), almacen_(almacen), guardia_(std::move(guardia)),
      al_filtrar_(std::move(al_filtrar))
{
    marco_ = new QWidget(padre);
    marco_->setObjectName(QStringLiteral("pendientes"));
    auto* fila = new QHBoxLayout(marco_);
    fila->setContentsMargins(0, 0, 0, 0);
    fila->setSpacing(2);
    for (std::size_t i = 0; i < tabla_botones.size(); ++i) {
        auto* boton = new QToolButton(marco_);
        boton->setObjectName(QString::fromLatin1(tabla_botones[i].nombre_objeto));
        boton->setCheckable(true);
        boton->setAutoRaise(true);
        boton->setToolTip(QString::fromUtf8(tabla_botones[i].ayuda));
        boton->setAccessibleName(QString::fromUtf8(tabla_botones[i].nombre));
        // Alt and its letter reach it; Tab keeps the counter's own round of the window.
        boton->setFocusPolicy(Qt::NoFocus);
        const auto cual = static_cast<Pendiente>(i);
        QObject::connect(boton, &QToolButton::clicked, boton, [this, cual] {
            guardia_("pendientes", QStringLiteral("No se pudo filtrar la lista"), [&] { alternar(cual); });
        });
        fila->addWidget(boton);
        botones_[i] = boton;
    }
    mostrar_cuentas();
    busqueda_.poner_al_lado(marco_);
}

void PendientesLista::leer()
{
    // One read at a time, on a store kept for it: on a server, one session of its own rather than one a
    // listing. Asked again meanwhile, it reads once more after.
    if (leyendo_) {
        leer_otra_vez_ = true;
        return;
    }
    leyendo_ = true;
    struct Leido {
        std::shared_ptr<const SeguimientoLista> seguimiento;
        std::unique_ptr<store::Almacen> almacen;
    };
    // On a thread the list stops and waits for when it goes: a read still connecting at exit must not
    // outlive the libraries it uses. The task owns its store and hands it back.
    segundo_plano::ejecutar(
        marco_, hilo_,
        [almacen = almacen_aparte_ ? std::move(almacen_aparte_)
                                   : almacen_.abrir_para_hilo()](std::stop_token parar) mutable {
            auto seguimiento = std::make_shared<SeguimientoLista>();
            almacen->recorrer_seguimiento(
                [&](const store::Seguimiento& leido) { seguimiento->agregar(leido); }, parar);
            seguimiento->terminar();
            return Leido{std::move(seguimiento), std::move(almacen)};
        },
        [this](segundo_plano::Resultado<Leido> resultado) {
            leyendo_ = false;
            try {
                Leido leido = resultado.tomar();
                almacen_aparte_ = std::move(leido.almacen);
                tabla_.modelo().usar_seguimiento(std::move(leido.seguimiento), hoy());
                mostrar_cuentas();
                if (activo_)
                    filtrar_de_nuevo();
            } catch (const std::exception& fallo) {
                // The list still shows every order; only what waits is not known until the next read.
                std::fprintf(stderr, "bruvela: no se leyeron los detalles de las órdenes: %s\n",
                             fallo.what());
            }
            if (std::exchange(leer_otra_vez_, false))
                leer();
        });
}

void PendientesLista::alternar(Pendiente cual)
{
    if (activo_ == cual) {
        marcar(std::nullopt);
        tabla_.modelo().filtrar(QString());
    } else {
        busqueda_.vaciar();
        marcar(cual);
        tabla_.modelo().mostrar_pendientes(cual, nombre_activo());
    }
    al_filtrar_();
}

void PendientesLista::soltar()
{
    marcar(std::nullopt);
}

void PendientesLista::filtrar_de_nuevo()
{
    if (!activo_)
        return;
    tabla_.modelo().mostrar_pendientes(*activo_, nombre_activo());
    al_filtrar_();
}

QString PendientesLista::nombre_activo() const
{
    return activo_ ? QString::fromUtf8(tabla_botones[static_cast<std::size_t>(*activo_)].nombre) : QString();
}

void PendientesLista::marcar(std::optional<Pendiente> cual)
{
    activo_ = cual;
    for (std::size_t i = 0; i < botones_.size(); ++i)
        botones_[i]->setChecked(cual && static_cast<std::size_t>(*cual) == i);
    // The days since the notice are what "Sin retirar" is about: shown while it is on.
    tabla_.lista()->setColumnHidden(ModeloRegistros::columna_aviso,
                                    cual != Pendiente::sin_retirar && !tabla_.aviso_pedido());
}

void PendientesLista::mostrar_cuentas()
{
    const ModeloRegistros& modelo = tabla_.modelo();
    const std::array<int, 3> cuentas = modelo.contar_pendientes();
    for (std::size_t i = 0; i < botones_.size(); ++i) {
        botones_[i]->setText(
            QStringLiteral("%1 %2").arg(QString::fromUtf8(tabla_botones[i].texto)).arg(cuentas[i]));
    }
    if (modelo.seguimiento())
        cuentas_ = cuentas;
    else
        cuentas_.reset();
}
