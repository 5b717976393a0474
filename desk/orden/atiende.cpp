/*
 * Keeps the name of who attends, shows it on a button in the message line and lets it be chosen
 * from the button's menu. The constructor places the button and loads the stored name; each
 * opening of the menu rebuilds its entries from the settings file. A picked entry goes through the
 * guard to elegir(), which writes the file first and then updates nombre_, the button and the
 * message line. mostrar() draws from nombre_, so it must be set before.
 */
#include "desk/orden/atiende.h"

#include "desk/ventana/guardia_acciones.h"
#include "desk/ventana/mesa.h"

#include "document/taller.h"

#include <QAction>
#include <QFrame>
#include <QGridLayout>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QShortcut>
#include <QToolButton>

#include <iostream>

Atiende::Atiende(Mesa& mesa, const store::Ajuste& ajuste)
    : mesa_(mesa), ajuste_(ajuste), boton_(new QToolButton(mesa.linea().marco())), menu_(new QMenu(boton_))
{
    // This frame must already have its grid layout and the label orden_actual_label: both are used
    // below without a check.
    QFrame* linea = mesa_.linea().marco();
    boton_->setObjectName(QStringLiteral("boton_atiende"));
    menu_->setObjectName(QStringLiteral("menu_atiende"));
    boton_->setAutoRaise(true);
    // Ctrl+Mayús+T reaches it; Tab keeps the counter's own round of the window.
    boton_->setFocusPolicy(Qt::NoFocus);
    boton_->setPopupMode(QToolButton::InstantPopup);
    boton_->setMenu(menu_);
    boton_->setToolTip(QStringLiteral("Quién atiende en este puesto; cada pago lo guarda (Ctrl+Mayús+T). "
                                      "Los nombres se escriben en Datos del taller › Mostrador."));
    // As tall as the state beside it, so that the line keeps its height.
    boton_->setFixedHeight(linea->findChild<QLabel*>(QStringLiteral("orden_actual_label"))->maximumHeight());
    static_cast<QGridLayout*>(linea->layout())->addWidget(boton_, 0, 2);
    QObject::connect(menu_, &QMenu::aboutToShow, boton_, [this] { preparar_menu(); });
    auto* atajo = new QShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_T), linea->window());
    // showMenu() emits aboutToShow like a click does, so the shortcut also gets freshly read
    // names.
    QObject::connect(atajo, &QShortcut::activated, boton_, &QToolButton::showMenu);

    // Set directly rather than through elegir(), which would write the file again and announce a
    // choice nobody made.
    nombre_ = QString::fromStdString(leer_datos_taller(ruta_datos_taller(ajuste_)).mostrador.atiende);
    mostrar();
}

void Atiende::preparar_menu()
{
    // Also deletes the actions of the last opening, and their connections with them.
    menu_->clear();
    const AjustesMostrador leidos = leer_datos_taller(ruta_datos_taller(ajuste_)).mostrador;
    for (const std::string& persona : leidos.personas) {
        const QString nombre = QString::fromStdString(persona);
        QAction* accion = menu_->addAction(nombre);
        accion->setCheckable(true);
        // A name since removed from the settings matches no entry: the menu then shows none
        // checked, though nombre_ still holds it.
        accion->setChecked(nombre == nombre_);
        QObject::connect(accion, &QAction::triggered, boton_, [this, nombre] {
            mesa_.guardia().ejecutar("Atiende", QStringLiteral("No se cambió quién atiende"),
                                     [this, nombre] { elegir(nombre); });
        });
    }
    if (leidos.personas.empty())
        menu_->addAction(QStringLiteral("(Escriba los nombres en Datos del taller › Mostrador)"))
            ->setEnabled(false);
}

void Atiende::elegir(const QString& nombre)
{
    try {
        // Written before nombre_ changes. Only a FalloTaller is handled here; another exception
        // leaves through the caller with the old name still in place.
        guardar_atiende(ruta_datos_taller(ajuste_), nombre.toStdString());
    } catch (const FalloTaller& fallo) {
        std::cerr << "bruvela: Atiende: " << fallo.what() << std::endl;
        // Still the one at the counter now: only the next start would not know it.
        nombre_ = nombre;
        mostrar();
        mesa_.mostrar_mensaje(QStringLiteral("Atiende %1, pero no quedó guardado para la próxima vez: %2.")
                                  .arg(nombre, QString::fromStdString(fallo.explicacion())),
                              Mesa::Aviso::error);
        return;
    }
    nombre_ = nombre;
    mostrar();
    mesa_.mostrar_mensaje(QStringLiteral("Atiende %1 en este puesto.").arg(nombre), Mesa::Aviso::nota);
}

void Atiende::mostrar()
{
    boton_->setText(nombre_.isEmpty() ? QStringLiteral("Atiende: —") : QStringLiteral("Atiende: ") + nombre_);
    boton_->setAccessibleName(nombre_.isEmpty() ? QStringLiteral("Atiende: nadie elegido")
                                                : QStringLiteral("Atiende: ") + nombre_);
}
