#pragma once

#include "document/ajustes_impresion.h"

#include <QString>
#include <QWidget>

#include <functional>
#include <string>
#include <vector>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSpinBox;

// The "Impresoras" page of "Datos del taller": where "Imprimir" sends an order (the PDF and the viewer, a
// printer, the receipt printer), the copies and the two copies to a sheet, the receipt printer's width,
// character table and image mode, and the label printer and its size. Each printer has its test page;
// the system's printers are listed aside, so that a print system that does not answer never holds the
// dialog. Saved with the rest of the dialog.
class PaginaImpresoras : public QWidget {
public:
    enum class Prueba { hoja, ticket };
    // Sends a test page as the page now stands and tells how it went.
    using Probar =
        std::function<void(Prueba, const AjustesImpresion&, std::function<void(const QString&, bool)>)>;

    PaginaImpresoras(const AjustesImpresion& ajustes, QWidget* padre);

    AjustesImpresion ajustes() const;
    void al_probar(Probar probar) { probar_ = std::move(probar); }
    // The system's queues, once known; what was typed or chosen stays.
    void mostrar_impresoras(const std::vector<std::string>& colas, const QString& problema = {});

private:
    void crear_hoja(const AjustesImpresion& ajustes);
    void crear_ticket(const AjustesImpresion& ajustes);
    void crear_etiquetas(const AjustesImpresion& ajustes);
    void probar(Prueba prueba);

    QComboBox* destino_ = nullptr;
    QComboBox* impresora_ = nullptr;
    QSpinBox* copias_ = nullptr;
    QCheckBox* dos_copias_ = nullptr;
    QComboBox* ticketera_ = nullptr;
    QComboBox* columnas_ = nullptr;
    QComboBox* codigos_ = nullptr;
    QSpinBox* numero_codigos_ = nullptr;
    QCheckBox* como_imagen_ = nullptr;
    QComboBox* etiquetadora_ = nullptr;
    QComboBox* etiqueta_ = nullptr;
    QLabel* resultado_ = nullptr;
    Probar probar_;
};
