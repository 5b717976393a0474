#include "desk/lista/buscador.h"

#include "desk/apoyo/dialogos.h"
#include "desk/lista/panel_lista.h"
#include "desk/orden/formulario.h"
#include "desk/ventana/mesa.h"

#include "store/columnas.h"

#include <utility>

Buscador::Buscador(Mesa& mesa) : mesa_(mesa) {}

void Buscador::buscar(const Busqueda& busqueda)
{
    store::Filtro filtro;
    if (busqueda.titulo) {
        // A cancelled or empty answer changes nothing.
        auto respuesta =
            dialogos::pedir_texto(QString::fromUtf8(busqueda.titulo), QString::fromUtf8(busqueda.pregunta),
                                  busqueda.ofrece_opciones ? estado_opciones : QStringList{});
        if (!respuesta || respuesta->isEmpty())
            return;
        // The answer is used exactly as typed; one word may list every order instead.
        if (!busqueda.palabra_todos || *respuesta != QLatin1String(busqueda.palabra_todos))
            filtro = {busqueda.buscada, respuesta->toStdString()};
    } else {
        filtro.columna = busqueda.buscada;
    }
    // The store refuses a longer text; the list is kept rather than emptied by the failure.
    if (filtro.texto.size() > store::largo_maximo_busqueda) {
        mesa_.mostrar_mensaje(
            QStringLiteral("No se buscó: el texto buscado es demasiado largo (como mucho %1 "
                           "letras sin acentos, menos con acentos).")
                .arg(store::largo_maximo_busqueda),
            Mesa::Aviso::error);
        return;
    }
    cargar_sin_perder(filtro);
    // The button matches as the store's LIKE does; the search field also reads past accents.
    if (!filtro.texto.empty() && mesa_.lista().cantidad_listada() == 0 && mesa_.linea().texto().isEmpty())
        mesa_.mostrar_mensaje(
            QStringLiteral("Ninguna orden tiene «%1» en %2 tal como está escrito. El campo de "
                           "búsqueda (Ctrl+F) no distingue acentos ni mayúsculas: pruebe allí.")
                .arg(QString::fromStdString(filtro.texto),
                     QString::fromUtf8(store::columnas[static_cast<std::size_t>(filtro.columna)].encabezado)),
            Mesa::Aviso::nota);
}

void Buscador::cargar_sin_perder(const store::Filtro& filtro)
{
    // The typing stays in the form, still that order's for "Guardar"; what a fresh listing drops is
    // only the row's choice, which Ctrl+Z makes again.
    auto cambios = mesa_.formulario().cambios(mesa_.lista().id_elegido());
    mesa_.cargar_registros(filtro);
    if (!cambios || !cambios->elegida)
        return;
    mesa_.mostrar_mensaje(
        QStringLiteral("La orden #%1 ya no está elegida en la lista; Guardar sigue guardando en "
                       "ella sus cambios, y Ctrl+Z la vuelve a elegir.")
            .arg(cambios->origen->id),
        Mesa::Aviso::nota);
    mesa_.formulario().guardar_descartados(std::move(*cambios));
}
