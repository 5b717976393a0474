#pragma once

#include "desk/orden/panel_detalles.h"

#include "store/columnas.h"
#include "store/detalles.h"
#include "store/escritura.h"
#include "store/registro.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QStringList>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <utility>

class CampoFecha;
class QComboBox;
class QFrame;
class QLineEdit;
class QWidget;

// The status choices the form offers, the first one the default.
inline const QStringList estado_opciones = {QStringLiteral("POR REVISAR"), QStringLiteral("REVISADO"),
                                            QStringLiteral("REPARADO"), QStringLiteral("ENTREGADO"),
                                            QStringLiteral("SIN REPARACION")};

// The intake form: a field for each column the table of columns gives one, with its label, in two
// frames the window places, and the order's further details on a panel of their own. It knows which
// stored order it shows and what of it the user changed, the details included, and keeps the typing a
// choice of another order threw away until the next action.
class FormularioIngreso : public QObject {
    Q_OBJECT
public:
    // A stored order shown in the form: its Id, its texts as the fields took them, the order as it
    // was read, which a save compares with what is stored by then, and its details as read.
    struct Cargado {
        std::int64_t id;
        QStringList textos;
        store::Leida leida;
        DetallesLeidos detalles;
    };
    // Typing thrown away by showing another order.
    struct Descartados {
        std::optional<Cargado> origen;
        bool elegida; // whether that order was chosen in the list, or only its texts were in the form
        QStringList textos;
        store::Detalles detalles;
    };
    // Reads a stored order's details; empty ones when it has none.
    using LectorDetalles = std::function<DetallesLeidos(std::int64_t id)>;

    FormularioIngreso(QFrame* izquierda, QFrame* derecha, QDate fecha_actual);
    // The details' panel, made after the fields: the window's focus chain begins with the date.
    void unir_detalles(PanelDetalles& detalles);

    // How the form reads the details of an order it shows; without one, an order shows none.
    void leer_detalles_con(LectorDetalles lector) { lector_ = std::move(lector); }

    // The typed texts; the amount as typed.
    store::Registro valores() const;
    // The details as typed.
    store::Detalles detalles() const;
    // Puts typed details back over those of the order shown, which stay what they are compared with.
    void poner_detalles(const store::Detalles& detalles);
    // The texts in the order of the form's values (fecha, nombre, producto ...).
    QStringList textos() const;
    bool hay_cambios() const;
    const std::optional<Cargado>& cargado() const { return cargado_; }

    // Empties every field but the date (today) and the status (the first choice), forgets the order
    // shown, and puts the cursor in the client's name.
    void limpiar();
    // Shows a stored order, each text by its column's position. Typing it replaces goes back as the
    // result; nothing happens when that order is the one shown already.
    std::optional<Descartados> mostrar(const store::Leida& leida,
                                       const std::function<QString(int posicion)>& texto_de);
    // Shows an order as stored now, also over the same order: the typing it replaces goes back.
    std::optional<Descartados> mostrar_guardada(const store::Leida& guardada);
    // Shows an order with details already known, without reading them.
    std::optional<Descartados> mostrar_con_detalles(const store::Leida& leida,
                                                    const std::function<QString(int posicion)>& texto_de,
                                                    const DetallesLeidos& detalles);
    // Shows the loaded order again as it is stored now (a save then goes over that), unless the user
    // changed any of it; returns whether a field changed.
    bool mostrar_de_nuevo(const store::Leida& leida, const std::function<QString(int posicion)>& texto_de);
    // Forgets the order shown, keeping the texts: gone from the store, they can only be saved anew.
    void desligar() { cargado_.reset(); }
    // Puts typing back as it was, with the order it belonged to.
    void restaurar(const Descartados& descartados);

    // Thrown-away typing, kept for Ctrl+Z until the next action.
    void guardar_descartados(Descartados descartados) { descartados_ = std::move(descartados); }
    std::optional<Descartados> tomar_descartados() { return std::exchange(descartados_, std::nullopt); }
    bool hay_descartados() const { return descartados_.has_value(); }
    // The unsaved typing as it would be dropped now, chosen when its order is `elegido`; none without any.
    std::optional<Descartados> cambios(std::optional<std::int64_t> elegido) const;
    void olvidar_descartados() { descartados_.reset(); }

    // The amount as typed; whether it differs from the shown order's (always, for a new order's).
    QString texto_monto() const;
    bool monto_cambiado() const;
    // Puts a reading of the amount in its field, as if typed.
    void poner_monto(const QString& texto);
    // Why the typed amount will not count as it reads, with what the total adds; none when it will.
    std::optional<QString> aviso_monto() const;
    // Marks the amount's field red while it holds such an amount; returns the reason.
    std::optional<QString> comprobar_monto();
    // A typed date must be a real one (or none); a stored odd date, shown and left alone, stands.
    bool fecha_aceptable() const;
    // The same for the promised date among the details.
    bool fecha_prometida_aceptable() const;

    void enfocar(int posicion);
    void enfocar_fecha();
    // Brings the details into sight with the cursor in the promised date.
    void enfocar_fecha_prometida();
    // The field of a column, by position; none for the Id.
    QWidget* campo(int posicion) const { return campos_[static_cast<std::size_t>(posicion)]; }

signals:
    // Any field's text changed; and the amount's, after that.
    void cambiado();
    void monto_editado();

private:
    void crear_campos(QFrame* izquierda, QFrame* derecha);
    void colocar_campos(QFrame* izquierda, QFrame* derecha);
    void poner_texto(int posicion, const QString& texto);
    std::optional<Descartados> reemplazar(const store::Leida& leida,
                                          const std::function<QString(int posicion)>& texto_de,
                                          std::optional<DetallesLeidos> detalles = std::nullopt);
    QLineEdit* editor(int posicion) const;

    QDate fecha_actual_;
    std::array<QWidget*, store::columnas_registro> campos_{};
    CampoFecha* fecha_ = nullptr;
    QComboBox* estado_ = nullptr;
    PanelDetalles* detalles_ = nullptr;
    LectorDetalles lector_;
    std::optional<Cargado> cargado_;
    std::optional<Descartados> descartados_;
};
