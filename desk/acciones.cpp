#include "acciones.h"

#include "dialogos.h"
#include "escritorio.h"
#include "formulario.h"
#include "guardia.h"
#include "lista.h"
#include "modelo_registros.h"

#include "document/orden.h"
#include "store/conexion.h"
#include "store/esquema.h"

#include <QFrame>
#include <QGridLayout>
#include <QPushButton>

using namespace escritorio;

namespace acciones {

namespace {

QPushButton* crear_boton(const char* nombre, const char* texto, void (*comando)(), int fila)
{
    auto* boton = new QPushButton(QString::fromUtf8(texto), frame_botones);
    boton->setObjectName(QString::fromLatin1(nombre));
    boton->setFixedWidth(120);
    QObject::connect(boton, &QPushButton::clicked, [texto, comando] { proteger(texto, comando); });
    static_cast<QGridLayout*>(frame_botones->layout())->addWidget(boton, fila, 0, Qt::AlignCenter);
    return boton;
}

std::string texto(const store::Valor& valor)
{
    if (const auto* cadena = std::get_if<std::string>(&valor))
        return *cadena;
    if (const auto* entero = std::get_if<std::int64_t>(&valor))
        return std::to_string(*entero);
    if (const auto* real = std::get_if<double>(&valor))
        return texto_numero(*real);
    return {};
}

store::Parametros parametros(const formulario::Valores& valores)
{
    store::Parametros resultado;
    for (const QString& valor : valores)
        resultado.emplace_back(valor.toStdString());
    return resultado;
}

} // namespace

void crear_botones()
{
    boton_nuevo = crear_boton("boton_nuevo", "Nuevo", formulario::limpiar_campos, 0);
    boton_guardar = crear_boton("boton_guardar", "Guardar", guardar_o_actualizar_registro, 1);
    boton_editar = crear_boton("boton_editar", "Imprimir", imprimir_registro, 2);
    boton_eliminar = crear_boton("boton_eliminar", "Eliminar", eliminar_registro, 3);
}

void guardar_o_actualizar_registro()
{
    const auto fila = lista::fila_elegida();
    const formulario::Valores valores = formulario::valores();
    if (valores[1].isEmpty() || valores[2].isEmpty() || valores[3].isEmpty()) {
        dialogos::advertencia(QStringLiteral("Error"),
                              QStringLiteral("Los campos Nombre, Producto y Marca son obligatorios"));
        return;
    }

    // Committed and closed before any box shows: the box then reports what is really stored, and
    // no write lock is held while it waits for the user.
    QString mensaje;
    if (fila) {
        store::Parametros argumentos = parametros(valores);
        argumentos.emplace_back(modelo->id(*fila));
        if (store::Conexion().escribir(store::sql::actualizar, argumentos) == 0) {
            // Deleted meanwhile by another program: keep the typing so that "Guardar" can store it anew.
            dialogos::advertencia(QStringLiteral("Advertencia"), QStringLiteral("El registro ya no existe."));
            lista::cargar_registros();
            return;
        }
        mensaje = QStringLiteral("Registro actualizado correctamente");
    } else {
        store::Conexion().escribir(store::sql::insertar, parametros(valores));
        mensaje = QStringLiteral("Registro insertado correctamente");
    }
    dialogos::informacion(QStringLiteral("Éxito"), mensaje);
    lista::cargar_registros();
    formulario::limpiar_campos();
}

void eliminar_registro()
{
    const auto fila = lista::fila_elegida();
    if (!fila) {
        dialogos::advertencia(QStringLiteral("Advertencia"),
                              QStringLiteral("Selecciona un registro para eliminar."));
        return;
    }
    const std::int64_t id = modelo->id(*fila);
    if (!dialogos::preguntar(QStringLiteral("Confirmación"),
                             QStringLiteral("¿Estás seguro de que deseas eliminar este registro?")))
        return;
    store::Conexion().escribir(store::sql::eliminar, {id});
    lista::cargar_registros();
    formulario::limpiar_campos();
    dialogos::informacion(QStringLiteral("Éxito"), QStringLiteral("Registro eliminado correctamente"));
}

void imprimir_registro()
{
    const auto fila = lista::fila_elegida();
    if (!fila) {
        dialogos::advertencia(QStringLiteral("Advertencia"),
                              QStringLiteral("No se ha seleccionado ningún elemento."));
        return;
    }
    // Printed as stored now, not as the form or the list show it.
    const auto registros = store::Conexion().consultar(store::sql::buscar_por_id, {modelo->id(*fila)});
    for (const store::Registro& r : registros)
        crear_pdf_orden(std::get<std::int64_t>(r[store::Id]), texto(r[store::Fecha]), texto(r[store::Nombre]),
                        texto(r[store::Producto]), texto(r[store::Marca]), texto(r[store::Falla]),
                        texto(r[store::Reparacion]), r[store::Monto], condiciones);
}

} // namespace acciones
