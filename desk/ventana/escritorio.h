#pragma once

#include "desk/lista/busquedas.h"
#include "desk/ventana/aplicacion.h"
#include "desk/ventana/imagenes_ventana.h"
#include "desk/ventana/llegada_almacenes.h"
#include "desk/ventana/marcos_ventana.h"

#include "store/ajuste.h"
#include "store/almacen.h"
#include "store/registro.h"

#include <QDate>

#include <cstdint>
#include <future>
#include <memory>
#include <optional>

class AccesoCobro;
class AccesoCopias;
class AccesoHistorial;
class AccesoCaja;
class AccesoResumen;
class AccesoTaller;
class AccionesLista;
class Atiende;
class AvisoCliente;
class EtiquetaOrden;
class Impresoras;
class FichaCliente;
class PuestaAlDia;
class Buscador;
class FormularioIngreso;
class GuardiaAcciones;
class GuardadoOrden;
class ImpresionOrden;
class LineaMensaje;
class Mesa;
class PaginaDetalles;
class PanelBotones;
class PanelLista;
class QWidget;
class Recuperacion;
class SaldoOrden;

// The work-order desk: the main window, assembled from its parts (the form, the list panel, the
// buttons, the message line, the pictures) and the flows that go between them and the store: saving,
// printing, searching, undoing, keeping up to date, and a dialog each for the workshop, the history, the
// summary and the backups. It routes each button and shortcut to its flow and holds the guard every
// action runs inside. Built whole (the store created on first run, the first listing begun) and
// destroyed whole with the window. Constructing throws when start-up cannot go on (a missing logo, an
// unreadable database).
class Escritorio {
public:
    // Without `esperar_servidor` (the clerk stopped waiting for it already), a server that does not
    // answer at once is not waited for: the window opens without it and tries again.
    explicit Escritorio(store::Ajuste ajuste = store::base_predeterminada,
                        QDate fecha_actual = QDate::currentDate(), bool esperar_servidor = true);
    ~Escritorio();
    Escritorio(const Escritorio&) = delete;
    Escritorio& operator=(const Escritorio&) = delete;

    QWidget* ventana() const { return ventana_.get(); }
    QDate fecha_actual() const { return fecha_actual_; }

    // The form.
    store::Registro valores() const;
    void limpiar_campos();

    // The list, its searches and the total.
    void cargar_registros(const store::Filtro& filtro = {});
    void buscar(const Busqueda& busqueda);
    void buscar_cliente() { buscar(busqueda_cliente); }
    void buscar_equipo() { buscar(busqueda_equipo); }
    void buscar_estado() { buscar(busqueda_estado); }
    void buscar_todos() { buscar(ver_todos); }
    // Waits for the rest of a long first listing, if any is still being read, and shows it with its total.
    void terminar_carga();
    // The first selected row, the one every action concerns; none when nothing is selected.
    std::optional<int> fila_elegida() const;
    // The order "Guardar", "Eliminar" and "Imprimir" concern: the chosen row's, or else the one the form
    // shows.
    std::optional<std::int64_t> orden_del_formulario() const;
    // Scrolls the list to the order with this Id, choosing nothing; nothing when it is not listed.
    void mostrar_orden(std::int64_t id);
    // Narrows the list to what the search field holds, now.
    void aplicar_busqueda();

private:
    // Builds the window and its parts, begins the first listing, creates the store on first run.
    void armar();
    void crear_ventana();
    // Each button, search, choice and announcement to the part that answers it.
    void conectar_partes();
    // The Tab order and the shortcuts of the buttons and the search field.
    void preparar_teclado();

    store::Ajuste ajuste_;
    QDate fecha_actual_;
    std::future<ImagenesIniciales> imagenes_iniciales_;
    LlegadaAlmacenes llegada_;
    std::unique_ptr<store::Almacen> almacen_;

    MarcosVentana marcos_{};
    PaginaDetalles* detalles_ = nullptr; // the window's, as the form's widgets are
    std::unique_ptr<ImagenesVentana> imagenes_;
    std::unique_ptr<FormularioIngreso> formulario_;
    std::unique_ptr<PanelLista> lista_;
    std::unique_ptr<PanelBotones> botones_;
    std::unique_ptr<LineaMensaje> linea_;
    std::unique_ptr<GuardiaAcciones> guardia_;
    std::unique_ptr<Mesa> mesa_;
    std::unique_ptr<PuestaAlDia> al_dia_;
    std::unique_ptr<GuardadoOrden> guardado_;
    std::unique_ptr<Impresoras> impresoras_;
    std::unique_ptr<ImpresionOrden> impresion_;
    std::unique_ptr<EtiquetaOrden> etiqueta_;
    std::unique_ptr<Buscador> buscador_;
    std::unique_ptr<AccionesLista> acciones_lista_;
    std::unique_ptr<AvisoCliente> aviso_cliente_;
    std::unique_ptr<Atiende> atiende_;
    SaldoOrden* saldo_ = nullptr; // the window's, as its label is
    std::unique_ptr<AccesoCobro> cobro_;
    FichaCliente* ficha_cliente_ = nullptr; // the form's own child
    std::unique_ptr<Recuperacion> recuperacion_;
    std::unique_ptr<AccesoTaller> taller_;
    std::unique_ptr<AccesoHistorial> historial_;
    std::unique_ptr<AccesoCaja> caja_;
    std::unique_ptr<AccesoResumen> resumen_;
    std::unique_ptr<AccesoCopias> copias_;
    // The window owns every widget; the parts only reach theirs. Declared last, it goes first, also
    // when the constructor fails midway: closing it still sends its widgets' signals to the parts.
    std::unique_ptr<QWidget> ventana_;
};
