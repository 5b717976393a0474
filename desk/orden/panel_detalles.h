#pragma once

#include "store/detalles.h"

#include <QDate>
#include <QWidget>

#include <cstdint>
#include <optional>
#include <vector>

class CampoCodigo;
class CampoFecha;
class QCheckBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// An order's details as read for the panel: as stored, and whether delivering the order erased its unlock
// code (only the history knows that). Details that could not be read are shown as none, cannot be typed
// in, and are never saved over.
struct DetallesLeidos {
    store::DetallesGuardados guardados;
    bool codigo_borrado = false;
    bool legibles = true;
};

// What the counter learns of the client and the device beyond the order's own fields: phones, e-mail,
// IMEI or serial, the unlock code, the accessories left with it, its visible condition, the promised
// date and the warranty. It knows the details it was given to show, and whether the clerk changed them.
class PanelDetalles : public QWidget {
    Q_OBJECT
public:
    // The promised date is written as a person does, day first.
    static constexpr const char* formato_fecha = "dd/MM/yyyy";

    explicit PanelDetalles(QWidget* padre);

    // Shows an order's details as stored, the code masked; typing is compared with them from now on.
    void cargar(const DetallesLeidos& leidos);
    // Puts typing back, such as dropped typing brought back; what was loaded stays what it is compared with.
    void poner(const store::Detalles& detalles);
    // An empty panel, as a new order's, which begins on the form's page.
    void vaciar();
    store::Detalles detalles() const;
    const DetallesLeidos& cargados() const { return cargados_; }
    // Whether the details differ from those loaded.
    bool modificado() const { return detalles() != cargados_.guardados.detalles; }

    // A typed promised date must be a real one (or none); a stored odd one, left alone, stands.
    bool fecha_aceptable() const;
    void enfocar_fecha();
    void enfocar();

    // The warranty days the workshop gives when the order gives none, shown in their empty field.
    void poner_garantia_taller(std::optional<int> dias);
    // When the warranty of the earlier order this one re-enters under ends; none hides it.
    void poner_fin_garantia(std::optional<QDate> fin);

    // The first phone's field, where known clients are offered too.
    QLineEdit* campo_telefono() const { return telefono_; }

    // Every field in the order Tab walks them, top to bottom, column by column.
    std::vector<QWidget*> orden_tabulacion() const;

signals:
    void cambiado();
    // A field was asked for: the page that holds the panel comes into sight.
    void enfoque_pedido();
    // Emptied for a new order.
    void vaciado();
    // The earlier order named for a warranty changed (0 for none): its warranty's end may be looked up.
    void garantia_de_cambiada(std::int64_t id);

private:
    QLineEdit* crear_entrada(const char* nombre, int ancho);
    QLabel* crear_etiqueta(const char* nombre, const QString& texto, QWidget* campo);
    void colocar(QGridLayout* rejilla);
    QWidget* crear_accesorios();

    DetallesLeidos cargados_;
    std::uint32_t accesorios_ajenos_ = 0; // stored bits no tick stands for, kept as they came

    QLineEdit* telefono_;
    QLineEdit* telefono2_;
    QLineEdit* correo_;
    QLineEdit* imei_;
    QLineEdit* condicion_;
    CampoFecha* prometida_;
    QLineEdit* dias_;
    QLineEdit* garantia_de_;
    QLabel* fin_garantia_;
    CampoCodigo* codigo_;
    std::vector<QCheckBox*> accesorios_;
    QLineEdit* otros_;
    std::vector<QLabel*> etiquetas_;
};
