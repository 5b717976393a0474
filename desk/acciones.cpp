#include "campo_fecha.h"
#include "dialogos.h"
#include "escritorio.h"
#include "modelo_registros.h"

#include "document/orden.h"
#include "store/columnas.h"

#include <QDate>
#include <QFrame>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QTableView>

#include <vector>

void Escritorio::crear_botones()
{
    struct Boton {
        QPushButton* Escritorio::*miembro;
        const char* nombre;
        const char* texto;
        void (Escritorio::*comando)();
        const char* que_no_se_hizo; // said on the message line when the action fails
    };
    const Boton botones[] = {
        {&Escritorio::boton_nuevo, "boton_nuevo", "Nuevo", &Escritorio::limpiar_campos,
         "No se limpió el formulario"},
        {&Escritorio::boton_guardar, "boton_guardar", "Guardar", &Escritorio::guardar_o_actualizar_registro,
         "No se guardó la orden"},
        {&Escritorio::boton_editar, "boton_editar", "Imprimir", &Escritorio::imprimir_registro,
         "No se imprimió la orden"},
        {&Escritorio::boton_eliminar, "boton_eliminar", "Eliminar", &Escritorio::eliminar_registro,
         "No se eliminó la orden"},
    };
    int fila = 0;
    for (const Boton& b : botones) {
        auto* boton = new QPushButton(QString::fromUtf8(b.texto), frame_botones);
        boton->setObjectName(QString::fromLatin1(b.nombre));
        boton->setFixedWidth(120);
        QObject::connect(boton, &QPushButton::clicked, ventana_.get(), [this, b] {
            ejecutar(b.texto, QString::fromUtf8(b.que_no_se_hizo), [&] { (this->*b.comando)(); });
        });
        static_cast<QGridLayout*>(frame_botones->layout())->addWidget(boton, fila++, 0, Qt::AlignCenter);
        this->*b.miembro = boton;
    }
}

void Escritorio::guardar_o_actualizar_registro()
{
    const auto fila = fila_elegida();
    const store::Registro registro = valores();
    if (registro.nombre.empty() || registro.producto.empty() || registro.marca.empty()) {
        dialogos::advertencia(QStringLiteral("Error"),
                              QStringLiteral("Los campos Nombre, Producto y Marca son obligatorios"));
        // Straight to the first field still to fill.
        for (const int posicion : {store::Nombre, store::Producto, store::Marca})
            if (store::texto_columna(registro, posicion).empty()) {
                campos[static_cast<std::size_t>(posicion)]->setFocus();
                break;
            }
        return;
    }
    // A typed date must be a real one; a stored odd date text, chosen and left as it was, saves back.
    const QString fecha = QString::fromStdString(registro.fecha);
    const bool fecha_intacta = cargado_ && fecha == cargado_->textos.front();
    if (!fecha.isEmpty() && !fecha_intacta &&
        QDate::fromString(fecha, QString::fromLatin1(CampoFecha::patron))
                .toString(QString::fromLatin1(CampoFecha::patron)) != fecha) {
        dialogos::advertencia(QStringLiteral("Error"),
                              QStringLiteral("Fecha Recibido: escriba una fecha como 2026-02-28"));
        fecha_entry->setFocus();
        return;
    }
    const auto aviso = aviso_monto(QString::fromStdString(std::get<std::string>(registro.monto)));

    // Committed and closed before any box shows: the box then reports what is really stored, and
    // no write lock is held while it waits for the user.
    QString mensaje;
    QString hecho;
    std::int64_t id = 0;
    if (fila) {
        store::Registro cambiado = registro;
        cambiado.id = id = modelo->id(*fila);
        if (!almacen_->actualizar(cambiado)) {
            // Deleted meanwhile by another program: keep the typing so that "Guardar" can store it anew.
            dialogos::advertencia(QStringLiteral("Advertencia"), QStringLiteral("El registro ya no existe."));
            cargar_registros();
            return;
        }
        mensaje = QStringLiteral("Registro actualizado correctamente");
        hecho = QStringLiteral("Orden #%1 actualizada").arg(id);
    } else {
        id = almacen_->insertar(registro);
        mensaje = QStringLiteral("Registro insertado correctamente");
        hecho = QStringLiteral("Orden #%1 guardada").arg(id);
    }
    que_no_se_hizo_ = QStringLiteral("La orden se guardó, pero no se pudo volver a cargar la lista");
    dialogos::informacion(QStringLiteral("Éxito"), mensaje);
    cargar_registros();
    limpiar_campos();
    mostrar_orden(id);
    if (aviso)
        mostrar_mensaje(hecho + QStringLiteral(". ") + *aviso, Aviso::error);
    else
        mostrar_mensaje(hecho, Aviso::nota);
}

void Escritorio::eliminar_registro()
{
    const auto fila = fila_elegida();
    if (!fila) {
        dialogos::advertencia(QStringLiteral("Advertencia"),
                              QStringLiteral("Selecciona un registro para eliminar."));
        return;
    }
    const std::int64_t id = modelo->id(*fila);
    if (!dialogos::preguntar(QStringLiteral("Confirmación"),
                             QStringLiteral("¿Estás seguro de que deseas eliminar este registro?")))
        return;
    if (!almacen_->eliminar(id)) {
        // Deleted meanwhile by another program: nothing was deleted here, so nothing is reported done.
        dialogos::advertencia(QStringLiteral("Advertencia"), QStringLiteral("El registro ya no existe."));
        cargar_registros();
        return;
    }
    que_no_se_hizo_ = QStringLiteral("La orden se eliminó, pero no se pudo volver a cargar la lista");
    cargar_registros();
    limpiar_campos();
    dialogos::informacion(QStringLiteral("Éxito"), QStringLiteral("Registro eliminado correctamente"));
    mostrar_mensaje(QStringLiteral("Orden #%1 eliminada").arg(id), Aviso::nota);
}

void Escritorio::imprimir_registro()
{
    const auto fila = fila_elegida();
    if (!fila) {
        dialogos::advertencia(QStringLiteral("Advertencia"),
                              QStringLiteral("No se ha seleccionado ningún elemento."));
        return;
    }
    // Printed as stored now, not as the form or the list show it.
    if (const std::optional<store::Registro> guardado = almacen_->leer(modelo->id(*fila))) {
        const store::Registro& registro = *guardado;
        // The logo is judged as start-up judged it, by decoding it whole: the document only embeds it.
        leer_logo();
        const DatosTaller taller = datos_taller_para_imprimir();
        // A damaged taller.ini has been said already; the result of printing goes before it.
        const QString aviso_taller = mensaje_label->text();
        const std::vector<unsigned char> pdf = componer_pdf_orden(registro, taller);
        const bool visor = publicar_pdf_orden(registro.id, pdf);
        QString hecho =
            QStringLiteral("PDF generado: ") + QString::fromStdString(nombre_archivo_orden(registro.id));
        if (!visor)
            hecho += QStringLiteral("; no se pudo abrir el visor");
        if (!aviso_taller.isEmpty())
            hecho += QStringLiteral(". ") + aviso_taller;
        mostrar_mensaje(hecho, visor && aviso_taller.isEmpty() ? Aviso::nota : Aviso::error);
    }
}
