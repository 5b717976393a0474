#pragma once

#include "desk/ventana/marcos_ventana.h"

#include <QObject>
#include <QPointer>
#include <QScrollArea>

class PanelDetalles;
class QToolButton;
class QWidget;

// The form's area has a second page, "Cliente y equipo", with the order's further details. Ctrl+D (from
// any field) or its tab above the form turns to it and back, and so do Esc on it and the tab "Orden". The
// page takes the form's place exactly, and the form's frames keep their place while hidden, so nothing
// else in the window moves either way. Turning to it puts the cursor in its first field; turning back,
// where it was. The tab says when the details hold anything ("Cliente y equipo •").
class PaginaDetalles : public QObject {
public:
    PaginaDetalles(QWidget* ventana, const MarcosVentana& marcos);

    PanelDetalles& panel() const { return *panel_; }
    bool a_la_vista() const;

    // Ctrl+D: the other page.
    void alternar();
    // The details' page, the cursor in its first field unless the caller puts it elsewhere.
    void mostrar(bool enfocar_primero = true);
    // The form's page, the cursor back where it was before the details'.
    void volver();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QToolButton* crear_pestana(const char* nombre, const QString& texto, const QString& ayuda);
    // Over the form's two frames, up to the buttons, as tall as their row; its fields line up with the
    // form's.
    void colocar();
    // The tabs: which page is in sight, and whether the details hold anything.
    void senalar();

    QWidget* ventana_;
    MarcosVentana marcos_;
    QPointer<QScrollArea> pagina_; // gone first when the window closes
    PanelDetalles* panel_;
    QWidget* pestanas_;
    QToolButton* pestana_orden_;
    QToolButton* pestana_detalles_;
    QPointer<QWidget> foco_previo_;
};
