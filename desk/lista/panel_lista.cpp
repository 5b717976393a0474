#include "desk/lista/panel_lista.h"

#include "desk/apoyo/espera.h"
#include "desk/lista/campo_busqueda.h"
#include "desk/lista/carga_inicial.h"
#include "desk/lista/modelo_registros.h"
#include "desk/lista/pendientes_lista.h"
#include "desk/lista/tabla_registros.h"
#include "desk/ventana/apariencia.h"

#include "store/numeros.h"

#include <QApplication>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>

#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <utility>

namespace {

// How often a listing read aside looks again for the box that keeps it from being shown.
constexpr int espera_ocupada_ms = 250;

QGridLayout* rejilla_de(QFrame* frame)
{
    return static_cast<QGridLayout*>(frame->layout());
}

} // namespace

PanelLista::PanelLista(const Marcos& marcos, store::Almacen& almacen, Guardia guardia)
    : almacen_(almacen), guardia_(std::move(guardia))
{
    crear_total(marcos.total);
    crear_botones_busqueda(marcos.busquedas);
    tabla_ = std::make_unique<TablaRegistros>(marcos.principal, guardia_);
    modelo_ = &tabla_->modelo();
    busqueda_ = std::make_unique<CampoBusqueda>(marcos.principal, *tabla_, guardia_, [this] {
        pendientes_->soltar();
        mostrar_filtrada();
    });
    pendientes_ = std::make_unique<PendientesLista>(marcos.principal, *tabla_, *busqueda_, almacen_, guardia_,
                                                    [this] { mostrar_filtrada(); });
    // Only the total's box is written by the program alone: nothing to do there with the keyboard.
    total_entry_->setFocusPolicy(Qt::NoFocus);
    botones_busqueda_[0]->setToolTip(QStringLiteral("Buscar por cliente"));
    // A screen reader names the list and the total as the window shows them.
    tabla_->lista()->setAccessibleName(QStringLiteral("Órdenes de trabajo"));
    total_entry_->setAccessibleName(QStringLiteral("Total"));
    tabla_->al_cambiar_eleccion([this] { emit eleccion_cambiada(); });
}

PanelLista::~PanelLista()
{
    abandonar_carga();
    abandonar_refresco();
}

std::optional<int> PanelLista::fila_elegida() const
{
    return tabla_->fila_elegida();
}

std::optional<std::int64_t> PanelLista::id_elegido() const
{
    return tabla_->id_elegido();
}

std::vector<int> PanelLista::filas_elegidas() const
{
    return tabla_->filas_elegidas();
}

QString PanelLista::texto(int fila, int columna) const
{
    return modelo_->texto(fila, columna);
}

store::Leida PanelLista::leida(int fila) const
{
    return modelo_->leida(fila);
}

void PanelLista::limpiar_eleccion()
{
    tabla_->limpiar_eleccion();
}

bool PanelLista::restaurar_eleccion(std::optional<std::int64_t> id)
{
    return tabla_->restaurar_eleccion(id);
}

void PanelLista::mostrar_orden(std::int64_t id)
{
    tabla_->mostrar_orden(id);
}

QTableView* PanelLista::lista() const
{
    return tabla_->lista();
}

std::vector<QWidget*> PanelLista::orden_tabulacion() const
{
    std::vector<QWidget*> orden{tabla_->lista()};
    orden.insert(orden.end(), botones_busqueda_.begin(), botones_busqueda_.end());
    orden.push_back(busqueda_->entrada());
    return orden;
}

void PanelLista::crear_total(QFrame* marco)
{
    auto* rejilla = rejilla_de(marco);

    total_entry_ = new QLineEdit(marco);
    total_entry_->setObjectName(QStringLiteral("total_entry"));
    total_entry_->setReadOnly(true);
    total_entry_->setFixedWidth(150);
    total_entry_->setAlignment(Qt::AlignCenter);

    total_label_ = new QLabel(QStringLiteral("Total:"), marco);
    total_label_->setObjectName(QStringLiteral("total_label"));
    total_label_->setFont(fuente_negrita(12));

    rejilla->addWidget(total_label_, 0, 0, Qt::AlignRight | Qt::AlignVCenter);
    rejilla->addWidget(total_entry_, 0, 1, Qt::AlignCenter);
}

void PanelLista::crear_botones_busqueda(QFrame* marco)
{
    for (std::size_t i = 0; i < busquedas.size(); ++i) {
        const Busqueda& busqueda = busquedas[i];
        auto* boton = new QPushButton(QString::fromUtf8(busqueda.boton), marco);
        boton->setObjectName(QString::fromLatin1(busqueda.nombre_objeto));
        boton->setFixedWidth(130);
        QObject::connect(boton, &QPushButton::clicked, boton, [this, &busqueda] {
            guardia_(busqueda.boton, QStringLiteral("No se pudo mostrar la lista"),
                     [&] { emit busqueda_pedida(busqueda); });
        });
        rejilla_de(marco)->addWidget(boton, busqueda.fila, busqueda.columna,
                                     Qt::AlignLeft | Qt::AlignVCenter);
        botones_busqueda_[i] = boton;
    }
}

void PanelLista::enfocar_busqueda()
{
    busqueda_->enfocar();
}

void PanelLista::aplicar_busqueda()
{
    busqueda_->aplicar();
}

void PanelLista::elegir_encontrada()
{
    busqueda_->elegir_encontrada();
}

bool PanelLista::elegir_orden(std::int64_t id)
{
    const auto fila = modelo_->fila_de_id(id);
    if (fila)
        tabla_->elegir(*fila);
    return fila.has_value();
}

void PanelLista::mostrar_filtrada()
{
    mostrar_cantidad();
    escribir_total(modelo_->filtrando() ? modelo_->suma_mostrada() : total_sql_);
    // The chosen order stays in sight while it is still shown; otherwise the best matches are at the top.
    if (const auto fila = fila_elegida())
        tabla_->llevar_a_la_vista(*fila);
    else
        tabla_->lista()->scrollToTop();
}

void PanelLista::mostrar_cantidad()
{
    busqueda_->mostrar_cantidad(filtro_, pendientes_->nombre_activo());
}

int PanelLista::cantidad_listada() const
{
    return modelo_->filas_guardadas();
}

void PanelLista::cargar(const store::Filtro& filtro)
{
    abandonar_carga();
    abandonar_refresco();
    // A reload lists afresh: the field no longer narrows anything, and must not say it does.
    busqueda_->vaciar();
    pendientes_->soltar();
    tabla_->vaciar();
    filtro_ = filtro;
    total_sql_ = leer(filtro, true);
    mostrar_cantidad();
    escribir_total(total_sql_);
    pendientes_->leer();
}

store::Valor PanelLista::leer(const store::Filtro& filtro, bool vaciada)
{
    // Read aside while the window goes on; into the room of the rows shown when the list was emptied
    // anyway, so that a reload of a large list allocates nothing.
    Listado leido = vaciada ? modelo_->tomar_listado() : Listado{};
    store::Valor total;
    espera::esperar(
        QStringLiteral("Leyendo las órdenes…"),
        [&](std::stop_token parar) { total = leido.leer(almacen_, filtro, {}, parar); }, true);
    modelo_->adoptar(std::move(leido));
    return total;
}

void PanelLista::refrescar()
{
    // The first listing, still being read, is redone from the start: it may have begun before the change.
    abandonar_carga();
    abandonar_refresco();
    rehacer([this] { return leer(filtro_, false); });
}

void PanelLista::refrescar_aparte(AlLeer al_leer)
{
    // A first listing still being read shows only its first rows: the whole list is read here, at once.
    if (carga_) {
        al_leer([this] { refrescar(); });
        return;
    }
    al_refrescar_ = std::move(al_leer);
    if (refresco_) {
        refrescar_de_nuevo_ = true;
        return;
    }
    // The last read's store again, if any: a server's connection is then not made afresh each time.
    refresco_ = std::make_unique<CargaInicial>(
        almacen_aparte_ ? std::move(almacen_aparte_) : almacen_.abrir_para_hilo(), tabla_->lista(),
        [this, vuelta = ++vuelta_refresco_] {
            if (vuelta == vuelta_refresco_)
                entregar_refresco();
        },
        filtro_);
    refresco_->continuar();
}

void PanelLista::entregar_refresco()
{
    if (!refresco_)
        return;
    // A box waiting for an answer, or a menu open: the list must not change under it.
    if (QApplication::activeModalWidget() || QApplication::activePopupWidget() || espera::en_curso()) {
        QTimer::singleShot(espera_ocupada_ms, tabla_->lista(), [this, vuelta = vuelta_refresco_] {
            if (vuelta == vuelta_refresco_)
                entregar_refresco();
        });
        return;
    }
    std::unique_ptr<CargaInicial> refresco = std::move(refresco_);
    // Kept aside: showing may ask for another listing, which replaces it.
    const AlLeer al_leer = al_refrescar_;
    al_leer([&] {
        CargaInicial::Resultado resultado = refresco->esperar();
        almacen_aparte_ = std::move(resultado.almacen);
        rehacer([&] {
            modelo_->adoptar(std::move(resultado.listado));
            return resultado.total;
        });
    });
    if (std::exchange(refrescar_de_nuevo_, false))
        refrescar_aparte(al_leer);
}

void PanelLista::abandonar_refresco()
{
    refresco_.reset();
    refrescar_de_nuevo_ = false;
    ++vuelta_refresco_;
}

void PanelLista::rehacer(const std::function<store::Valor()>& listar)
{
    const TablaRegistros::Vista vista = tabla_->recordar_vista();
    total_sql_ = listar();
    tabla_->ordenar_como(vista);
    busqueda_->filtrar_de_nuevo();
    pendientes_->filtrar_de_nuevo();
    tabla_->restaurar_vista(vista);
    mostrar_cantidad();
    escribir_total(modelo_->filtrando() ? modelo_->suma_mostrada() : total_sql_);
    pendientes_->leer();
}

void PanelLista::decir_sin_conexion()
{
    busqueda_->decir(QStringLiteral("Sin conexión"));
    total_entry_->clear();
}

void PanelLista::comenzar_carga(std::unique_ptr<store::Almacen> almacen, std::function<void()> al_terminar)
{
    carga_ = std::make_unique<CargaInicial>(std::move(almacen), tabla_->lista(), std::move(al_terminar));
}

void PanelLista::mostrar_primeras()
{
    if (!carga_) {
        cargar();
        tabla_->seguir_final();
        return;
    }
    std::unique_ptr<Listado> primeras;
    try {
        tomar_carga([&] { primeras = carga_->primeras(); }, carga_->hay_primeras());
    } catch (const std::exception&) {
        // Read again here, to fail as any reload fails.
        cargar();
        return;
    }
    if (!primeras) {
        terminar_carga();
        tabla_->seguir_final();
        return;
    }
    modelo_->adoptar(std::move(*primeras));
    tabla_->seguir_final();
    // Neither the count nor the total is known yet; an empty box says nothing wrong meanwhile.
    busqueda_->decir(QStringLiteral("Cargando órdenes…"));
    total_entry_->clear();
    // The rest is read once the window has had its first turn of the event loop.
    QTimer::singleShot(0, tabla_->lista(), [this] {
        if (carga_)
            carga_->continuar();
    });
}

void PanelLista::tomar_carga(const std::function<void()>& tomar, bool lista)
{
    // A server that stops answering midway holds the read for a while: that is waited for in sight.
    tomando_carga_ = true;
    const struct Fin {
        bool& tomando;
        ~Fin() { tomando = false; }
    } fin{tomando_carga_};
    if (lista)
        tomar();
    else
        espera::esperar(QStringLiteral("Leyendo las órdenes…"), [&](std::stop_token) { tomar(); });
}

bool PanelLista::terminar_carga()
{
    if (!carga_ || tomando_carga_)
        return false;
    std::optional<CargaInicial::Resultado> resultado;
    try {
        tomar_carga([&] { resultado.emplace(carga_->esperar()); }, carga_->terminada());
    } catch (const std::exception&) {
        carga_.reset();
        cargar();
        return true;
    }
    carga_.reset();
    almacen_aparte_ = std::move(resultado->almacen);
    total_sql_ = resultado->total;
    modelo_->completar(std::move(resultado->listado));
    mostrar_cantidad();
    escribir_total(total_sql_);
    pendientes_->leer();
    return true;
}

void PanelLista::abandonar_carga()
{
    // What the thread reads is no longer wanted: it stops at once and is waited for.
    carga_.reset();
}

void PanelLista::escribir_total(const store::Valor& suma)
{
    double total = 0.0;
    if (const auto* real = std::get_if<double>(&suma))
        total = *real;
    else if (const auto* entero = std::get_if<std::int64_t>(&suma))
        total = static_cast<double>(*entero);

    total_mostrado_ = total;
    total_entry_->setReadOnly(false);
    total_entry_->clear();
    total_entry_->insert(QString::fromStdString(store::texto_dos_decimales(total)));
    total_entry_->setReadOnly(true);
}

const ModeloRegistros& PanelLista::modelo_mostrado()
{
    busqueda_->aplicar_pendiente();
    return *modelo_;
}
