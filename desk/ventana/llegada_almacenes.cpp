#include "desk/ventana/llegada_almacenes.h"

#include "desk/apoyo/espera.h"
#include "desk/dialogos/base_recordada.h"

#include "comun/fallo.h"

#include <chrono>
#include <utility>

LlegadaAlmacenes::LlegadaAlmacenes(const store::Ajuste& ajuste, bool esperar_servidor)
    : ajuste_(ajuste), esperar_servidor_(esperar_servidor), llegada_(std::make_unique<QObject>())
{
    // The window's, the watcher's and the first listing's connections are begun while the widgets are made.
    segundo_plano::ejecutar(
        llegada_.get(),
        [archivo = ajuste_.texto()] {
            Almacenes almacenes;
            almacenes.ventana = store::abrir_almacen(archivo);
            almacenes.ventana->anticipar(store::Almacen::Anticipo::acciones_y_vigia);
            almacenes.carga = almacenes.ventana->abrir_para_hilo();
            almacenes.carga->anticipar(store::Almacen::Anticipo::acciones);
            try {
                almacenes.existe = almacenes.ventana->existe();
            } catch (...) {
                almacenes.sin_conexion = std::current_exception();
            }
            return almacenes;
        },
        [this](segundo_plano::Resultado<Almacenes> almacenes) { llegados_.emplace(std::move(almacenes)); });
}

LlegadaAlmacenes::Almacenes LlegadaAlmacenes::tomar()
{
    using namespace std::chrono_literals;
    const std::string& ajuste = ajuste_.texto();
    const auto llegadas = [this] { return llegados_.has_value(); };
    // A server that refuses, or answers, does so within milliseconds: without `esperar_servidor_` a second
    // is waited for, without a word.
    if (espera::esperar_llegada(
            QStringLiteral(
                "Conectando con el %1…\n\nCancelar abre la ventana sin conexión; el programa vuelve "
                "a intentarlo solo.")
                .arg(describir_base(ajuste)),
            llegadas, true, esperar_servidor_ ? std::nullopt : std::optional(std::chrono::milliseconds(1s))))
        return llegados_->tomar();
    // The connection under way ends on its own, within its timeout, and is dropped there; the window gets a
    // store not yet reached, which the watcher tries again as after any lost connection.
    llegada_.reset();
    Almacenes almacenes;
    almacenes.ventana = store::abrir_almacen(ajuste);
    almacenes.sin_conexion = std::make_exception_ptr(
        Fallo(Causa::sin_servidor, "el servidor no respondía y se abrió la ventana sin esperarlo"));
    return almacenes;
}
