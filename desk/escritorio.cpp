#include "escritorio.h"
#include "espera.h"

#include "dialogos.h"
#include "formulario.h"
#include "guardia.h"
#include "panel_lista.h"
#include "vigia_cambios.h"

#include "comun/fallo.h"

namespace {

// What stopped an action, in the user's words; the technical line goes to standard error.
QString explicar(Causa causa, const QString& base_datos)
{
    switch (causa) {
    case Causa::base_ocupada:
        return QStringLiteral("otro programa está usando la base de datos");
    case Causa::solo_lectura:
        return QStringLiteral("la base de datos %1 o su carpeta son de solo lectura").arg(base_datos);
    case Causa::disco_lleno:
        return QStringLiteral("el disco está lleno");
    case Causa::no_es_base:
        return QStringLiteral("el archivo %1 no es una base de datos válida").arg(base_datos);
    case Causa::falta_base:
        return QStringLiteral("no se encuentra el archivo %1 (¿se movió o se borró?)").arg(base_datos);
    case Causa::tabla_distinta:
        return QStringLiteral("la tabla de órdenes de %1 no tiene las columnas que este programa lee")
            .arg(base_datos);
    case Causa::imagen:
        return QStringLiteral("falta la imagen del logo o está dañada");
    case Causa::archivo_no_escribible:
        return QStringLiteral("no se pudo escribir el documento PDF (la carpeta es de solo lectura o el "
                              "archivo está abierto en otro programa)");
    case Causa::sin_servidor:
        return QStringLiteral("no hay conexión con el servidor del taller");
    case Causa::conexion_rechazada:
        return QStringLiteral("el servidor del taller no admitió la conexión");
    case Causa::orden_ocupada:
        return QStringLiteral("otro puesto la está guardando en este momento; vuelva a intentarlo en unos "
                              "segundos (lo escrito sigue en el formulario)");
    case Causa::sin_permiso:
        return QStringLiteral(
            "sin permiso: el usuario de este puesto en el servidor solo puede consultar las "
            "órdenes");
    case Causa::desconocida:
        break;
    }
    return QStringLiteral("ocurrió un error inesperado (el detalle está en la salida de errores)");
}

// Why a connection to the server failed, in its own words (libpq's or the server's): who else can say
// whether the password, the database or the network is wrong.
QString detalle_conexion(const std::exception_ptr& fallo)
{
    QString detalle;
    try {
        std::rethrow_exception(fallo);
    } catch (const std::exception& conocido) {
        detalle = QString::fromUtf8(conocido.what()).simplified();
    } catch (...) {
    }
    for (const QString& prefijo : {QStringLiteral("no se pudo conectar con PostgreSQL: "),
                                   QStringLiteral("PostgreSQL: "), QStringLiteral("FATAL: ")})
        if (detalle.startsWith(prefijo))
            detalle.remove(0, prefijo.size());
    detalle.replace(QStringLiteral(" FATAL: "), QStringLiteral(" "));
    constexpr int largo_maximo = 200;
    if (detalle.size() > largo_maximo)
        detalle = detalle.left(largo_maximo) + QStringLiteral("…");
    return detalle;
}

QString explicar(const std::exception_ptr& fallo, Causa causa, const QString& base_datos)
{
    QString texto = explicar(causa, base_datos);
    if (causa == Causa::sin_servidor || causa == Causa::conexion_rechazada)
        if (const QString detalle = detalle_conexion(fallo); !detalle.isEmpty())
            texto += QStringLiteral(" (%1)").arg(detalle);
    return texto;
}

Causa causa_de(const std::exception_ptr& fallo)
{
    try {
        std::rethrow_exception(fallo);
    } catch (const Fallo& conocido) {
        return conocido.causa();
    } catch (...) {
        return Causa::desconocida;
    }
}

} // namespace

void Escritorio::ejecutar(const char* nombre, const QString& que_no_se_hizo,
                          const std::function<void()>& accion, bool es_eleccion)
{
    linea_->limpiar();
    // Edits dropped by choosing a row can be brought back only until the next action.
    if (!es_eleccion)
        formulario_->olvidar_descartados();
    // Every action sees the whole list: the rest of a long first listing is shown first.
    proteger_accion(nombre, que_no_se_hizo, [&] {
        terminar_carga();
        accion();
    });
}

void Escritorio::proteger_accion(const char* nombre, const QString& que_no_se_hizo,
                                 const std::function<void()>& accion)
{
    std::exception_ptr fallo = proteger(nombre, accion);
    if (!fallo)
        return;
    QString no_hecho = que_no_se_hizo;
    try {
        std::rethrow_exception(fallo);
    } catch (const FalloTras& tras) {
        no_hecho = tras.que_no_se_hizo();
        fallo = tras.causa();
    } catch (const store::LecturaInterrumpida&) {
        // The clerk cancelled a wait: nothing failed.
        mostrar_mensaje(no_hecho + QStringLiteral(": se canceló la espera."), Aviso::nota);
        return;
    } catch (...) {
    }
    const QString base = QString::fromStdString(ajuste_.describir());
    mostrar_mensaje(no_hecho + QStringLiteral(": ") + explicar(fallo, causa_de(fallo), base) +
                        QLatin1Char('.'),
                    Aviso::error);
}

void Escritorio::mostrar_mensaje(const QString& texto, Aviso aviso)
{
    linea_->mostrar(texto, aviso);
}

store::Registro Escritorio::valores() const
{
    return formulario_->valores();
}

void Escritorio::limpiar_campos()
{
    recien_guardada_.reset();
    desaparecida_.reset();
    formulario_->limpiar();
    lista_->limpiar_eleccion();
}

void Escritorio::cargar_registros(const store::Filtro& filtro)
{
    elegida_.reset();
    // This listing shows every write up to now, this desk's own included: none is to be heard again.
    vigia_->dar_por_oido();
    lista_->cargar(filtro);
    // A reload chooses nothing; the form keeps its texts, which "Guardar" would now store anew.
    actualizar_estado();
}

void Escritorio::terminar_carga()
{
    // Every action passes here: the state line is worked out again only when rows arrived.
    if (lista_->terminar_carga())
        actualizar_estado();
}

std::optional<int> Escritorio::fila_elegida() const
{
    return lista_->fila_elegida();
}

std::optional<std::int64_t> Escritorio::orden_del_formulario() const
{
    if (const auto elegido = lista_->id_elegido())
        return elegido;
    if (const auto& cargado = formulario_->cargado())
        return cargado->id;
    return std::nullopt;
}

void Escritorio::mostrar_orden(std::int64_t id)
{
    lista_->mostrar_orden(id);
}

void Escritorio::aplicar_busqueda()
{
    lista_->aplicar_busqueda();
}

void Escritorio::mostrar_elegida()
{
    const auto fila = lista_->fila_elegida();
    if (!fila)
        return;
    auto descartados = formulario_->mostrar(lista_->leida(*fila),
                                            [&](int posicion) { return lista_->texto(*fila, posicion); });
    if (!descartados)
        return;
    // Whether the dropped typing belonged to an order chosen then, or to a new one.
    descartados->elegida = descartados->origen.has_value() && elegida_ == descartados->origen->id;
    avisar_descartados(descartados->elegida ? std::optional(descartados->origen->id) : std::nullopt);
    formulario_->guardar_descartados(std::move(*descartados));
}

void Escritorio::actualizar_estado()
{
    QString texto;
    const auto& cargado = formulario_->cargado();
    if (const auto id = lista_->id_elegido()) {
        texto = QStringLiteral("Orden #%1").arg(*id);
        if (cargado && cargado->id == *id && formulario_->hay_cambios())
            texto += QStringLiteral(" · cambios sin guardar");
    } else if (recien_guardada_ && !formulario_->hay_cambios()) {
        texto = QStringLiteral("Nueva orden · Ctrl+P imprime la orden #%1").arg(*recien_guardada_);
    } else if (cargado) {
        // A search or another desk left it out of the list: "Guardar" still writes over it.
        texto = QStringLiteral("Orden #%1 · no elegida en la lista").arg(cargado->id);
        if (formulario_->hay_cambios())
            texto += QStringLiteral(" · cambios sin guardar");
    } else if (desaparecida_ && formulario_->hay_cambios()) {
        texto = QStringLiteral("Nueva orden · con los datos de la orden #%1, que ya no existe")
                    .arg(*desaparecida_);
    } else {
        texto = QStringLiteral("Nueva orden");
    }
    linea_->poner_estado(texto);
}

void Escritorio::recuperar_descartados()
{
    const auto recuperados = formulario_->tomar_descartados();
    if (!recuperados)
        return;
    // Typing in the form now takes their place, so bringing them back drops nothing either.
    auto en_curso = formulario_->cambios(lista_->id_elegido());
    if (en_curso && en_curso->textos == recuperados->textos)
        en_curso.reset();
    volver_a_elegir(recuperados->elegida ? std::optional(recuperados->origen->id) : std::nullopt);
    formulario_->restaurar(*recuperados);
    QString dicho = QStringLiteral("Se recuperaron los cambios sin guardar.");
    if (en_curso) {
        dicho += QStringLiteral(" Ctrl+Z vuelve a lo que había en el formulario.");
        formulario_->guardar_descartados(std::move(*en_curso));
    }
    mostrar_mensaje(dicho, Aviso::nota);
    actualizar_estado();
}

void Escritorio::comprobar_monto()
{
    if (!linea_)
        return;
    // Said the moment it happens; nothing stored changes because of it.
    const auto aviso = formulario_->comprobar_monto();
    if (aviso)
        mostrar_mensaje(*aviso, Aviso::error);
    else if (!aviso_monto_.isEmpty() && linea_->texto() == aviso_monto_)
        linea_->limpiar();
    aviso_monto_ = aviso.value_or(QString());
}

void Escritorio::poner_al_dia()
{
    // Read aside: a million orders take a second to list, and the clerk goes on working meanwhile.
    lista_->refrescar_aparte([this](const std::function<void()>& mostrar) {
        proteger_accion("poner al día", QStringLiteral("No se pudo poner al día la lista"),
                        [&] { mostrar_al_dia(mostrar); });
    });
}

void Escritorio::mostrar_al_dia(const std::function<void()>& mostrar)
{
    const std::optional<std::int64_t> elegida = elegida_;
    const auto fila_antes = lista_->fila_elegida();
    const std::optional<store::Leida> antes =
        elegida && fila_antes ? std::optional(lista_->leida(*fila_antes)) : std::nullopt;
    mostrar();
    if (!elegida) {
        actualizar_estado();
        return;
    }
    if (const auto fila = lista_->fila_elegida()) {
        // Unchanged by this desk, the form follows what the other one stored; typing is left alone,
        // and saving it over the other desk's change asks first.
        const store::Leida ahora = lista_->leida(*fila);
        const bool cambio = formulario_->mostrar_de_nuevo(
            ahora, [&](int posicion) { return lista_->texto(*fila, posicion); });
        const bool cambiada_alla = antes && (antes->version != ahora.version ||
                                             !store::mismos_valores(antes->registro, ahora.registro));
        if (cambio)
            mostrar_mensaje(QStringLiteral("La orden #%1 se modificó en otro equipo; se muestra como quedó.")
                                .arg(*elegida),
                            Aviso::nota);
        else if (cambiada_alla && formulario_->hay_cambios())
            mostrar_mensaje(
                QStringLiteral("La orden #%1 se modificó en otro equipo; lo que usted escribió sigue "
                               "aquí y, al guardar, se le preguntará qué queda.")
                    .arg(*elegida),
                Aviso::nota);
    } else {
        elegida_.reset();
        bool existe = false;
        espera::esperar(QStringLiteral("Leyendo la orden #%1…").arg(*elegida),
                        [&](std::stop_token) { existe = almacen_->leer(*elegida).has_value(); });
        mostrar_mensaje(
            existe ? QStringLiteral("La orden #%1 se modificó en otro equipo y ya no está en esta lista.")
                         .arg(*elegida)
                   : QStringLiteral("La orden #%1 se eliminó en otro equipo.").arg(*elegida),
            Aviso::nota);
    }
    actualizar_estado();
}

void Escritorio::decir_sin_conexion(const std::exception_ptr& fallo)
{
    mostrar_mensaje(QStringLiteral("No hay conexión con el servidor del taller: %1. Se vuelve a intentar "
                                   "cada %2 segundos; lo escrito en la orden se conserva.")
                        .arg(detalle_conexion(fallo))
                        .arg(VigiaCambios::intervalo_reintento_ms / 1000),
                    Aviso::error);
}

void Escritorio::volver_a_conectar()
{
    if (listada_) {
        poner_al_dia();
    } else {
        almacen_->crear_si_falta([] {
            dialogos::advertencia(QStringLiteral("Bienvenido!"),
                                  QStringLiteral("Se creará la base de datos..."));
        });
        cargar_registros();
        listada_ = true;
    }
    mostrar_mensaje(QStringLiteral("Conectado con el servidor del taller."), Aviso::nota);
}
