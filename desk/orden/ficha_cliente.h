#pragma once

#include "store/ajuste.h"
#include "store/almacen.h"

#include <QObject>

#include <cstdint>

class CompletadorClientes;
class FormularioIngreso;
class PanelDetalles;
class QLineEdit;

// What the form and its details learn from earlier orders: the known clients offered under the name and
// under the phone (choosing one fills both, and the e-mail when none was typed), the workshop's warranty
// days in their empty field, and, for a warranty re-entry, when the earlier order's warranty ends.
class FichaCliente : public QObject {
    Q_OBJECT
public:
    FichaCliente(QLineEdit* nombre, PanelDetalles& panel, store::Almacen& almacen,
                 const store::Ajuste& ajuste);

    CompletadorClientes& por_nombre() const { return *por_nombre_; }
    CompletadorClientes& por_telefono() const { return *por_telefono_; }

private:
    void tomar_cliente(const store::ClienteConocido& cliente);
    void leer_garantia_taller();
    void buscar_fin_garantia(std::int64_t id);

    QLineEdit* nombre_;
    PanelDetalles& panel_;
    store::Almacen& almacen_;
    const store::Ajuste& ajuste_;
    CompletadorClientes* por_nombre_ = nullptr;
    CompletadorClientes* por_telefono_ = nullptr;
    std::int64_t garantia_buscada_ = 0; // the earlier order last looked up
};
