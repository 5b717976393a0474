#include "desk/orden/ficha_cliente.h"

#include "desk/apoyo/segundo_plano.h"
#include "desk/orden/completador_clientes.h"
#include "desk/orden/panel_detalles.h"

#include "document/taller.h"

#include <QDate>
#include <QDateTime>
#include <QLineEdit>

#include <optional>

FichaCliente::FichaCliente(QLineEdit* nombre, PanelDetalles& panel, store::Almacen& almacen,
                           const store::Ajuste& ajuste)
    : QObject(nombre), nombre_(nombre), panel_(panel), almacen_(almacen), ajuste_(ajuste)
{
    por_nombre_ = new CompletadorClientes(nombre_, almacen_, CompletadorClientes::Completa::nombre);
    por_telefono_ =
        new CompletadorClientes(panel_.campo_telefono(), almacen_, CompletadorClientes::Completa::telefono);
    connect(por_nombre_, &CompletadorClientes::elegido, this, &FichaCliente::tomar_cliente);
    connect(por_telefono_, &CompletadorClientes::elegido, this, &FichaCliente::tomar_cliente);
    // The workshop's days are read whenever the page comes into sight: ⚙ may have changed them.
    leer_garantia_taller();
    connect(&panel_, &PanelDetalles::enfoque_pedido, this, &FichaCliente::leer_garantia_taller);
    connect(&panel_, &PanelDetalles::garantia_de_cambiada, this, &FichaCliente::buscar_fin_garantia);
}

void FichaCliente::tomar_cliente(const store::ClienteConocido& cliente)
{
    if (nombre_->text() != QString::fromStdString(cliente.nombre))
        nombre_->setText(QString::fromStdString(cliente.nombre));
    store::Detalles detalles = panel_.detalles();
    detalles.telefono = cliente.telefono;
    // An e-mail typed for this order stays; a known one fills an empty field.
    if (detalles.correo.empty())
        detalles.correo = cliente.correo;
    if (detalles != panel_.detalles())
        panel_.poner(detalles);
}

void FichaCliente::leer_garantia_taller()
{
    panel_.poner_garantia_taller(leer_datos_taller(ruta_datos_taller(ajuste_)).avisos.dias_garantia);
}

void FichaCliente::buscar_fin_garantia(std::int64_t id)
{
    garantia_buscada_ = id;
    panel_.poner_fin_garantia(std::nullopt);
    if (id <= 0)
        return;
    const std::optional<int> del_taller = leer_datos_taller(ruta_datos_taller(ajuste_)).avisos.dias_garantia;
    // Asked aside while the number is typed; an answer for a number no longer there is dropped.
    segundo_plano::ejecutar(
        this,
        [almacen = almacen_.abrir_para_hilo(), id, del_taller]() -> std::optional<QDate> {
            const std::optional<store::DetallesGuardados> guardados = almacen->leer_detalles(id);
            if (!guardados || !guardados->entregada)
                return std::nullopt;
            const std::optional<int> dias =
                guardados->detalles.dias_garantia ? guardados->detalles.dias_garantia : del_taller;
            if (!dias)
                return std::nullopt;
            // Counted from its first delivery, on the counter's calendar; never started again.
            const qint64 entregada = guardados->entregada->time_since_epoch().count();
            return QDateTime::fromMSecsSinceEpoch(entregada).date().addDays(*dias);
        },
        [this, id](segundo_plano::Resultado<std::optional<QDate>> fin) {
            if (id != garantia_buscada_)
                return;
            try {
                panel_.poner_fin_garantia(fin.tomar());
            } catch (const std::exception&) {
                // Unknown is shown as nothing: the re-entry's number still stands.
            }
        });
}
