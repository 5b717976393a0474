#pragma once

#include "desk/lista/panel_lista.h"
#include "desk/ventana/linea_mensaje.h"

#include "document/exportar_tabla.h"

#include <QDate>
#include <QString>

#include <filesystem>
#include <functional>

// What the list offers for a spreadsheet, from its context menu and the keyboard: copying the chosen
// rows (Ctrl+C in the list) and exporting what it shows to a workbook (Ctrl+E) or a CSV file
// (Ctrl+Shift+E), with its search, sort and total, and each order's further details read from `almacen`.
class AccionesLista {
public:
    using Mensaje = std::function<void(const QString& texto, LineaMensaje::Aviso aviso)>;

    // `carpeta` is where the file dialog starts; `hoy` names the proposed file.
    AccionesLista(PanelLista& lista, store::Almacen& almacen, PanelLista::Guardia guardia, Mensaje mensaje,
                  std::filesystem::path carpeta, QDate hoy);

    void copiar_filas();
    void exportar(exportar::Formato formato);

private:
    void escribir(exportar::Formato formato, const std::filesystem::path& destino);

    PanelLista& lista_;
    store::Almacen& almacen_;
    PanelLista::Guardia guardia_;
    Mensaje mensaje_;
    std::filesystem::path carpeta_;
    QDate hoy_;
};
