#pragma once

#include "busquedas.h"
#include "imagenes_ventana.h"
#include "linea_mensaje.h"
#include "segundo_plano.h"

#include "store/ajuste.h"
#include "store/almacen.h"
#include "store/registro.h"

#include <QDate>
#include <QString>

#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>
#include <thread>

class AccionesLista;
class FormularioIngreso;
class ImagenesVentana;
class PanelBotones;
class PanelLista;
class QDialog;
class VigiaCambios;
class QFrame;
class QToolButton;
class QWidget;
struct DatosTaller;
struct HojaResumen;

// Before the first desk: the locale, Qt's own texts in Spanish, the appearance and the folder of the
// shipped pictures. Once per process.
void preparar_aplicacion();

// The work-order desk: the main window, assembled from its parts (the form, the list panel, the
// buttons, the message line, the pictures), and the actions that go between them and the store. Built
// whole (the store created on first run, the first listing begun) and destroyed whole with the window.
// Constructing throws when start-up cannot go on (a missing logo, an unreadable database).
//
// Every action the user starts runs inside one guard: a failure ends it there, leaves its line on
// standard error and says on the message line what did not happen and why.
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
    // shows; a search or another desk's change that leaves it out of the list does not make it new.
    std::optional<std::int64_t> orden_del_formulario() const;
    // Scrolls the list to the order with this Id, choosing nothing; nothing when it is not listed.
    void mostrar_orden(std::int64_t id);
    // Narrows the list to what the search field holds, now.
    void aplicar_busqueda();

    using Aviso = LineaMensaje::Aviso;
    void mostrar_mensaje(const QString& texto, Aviso aviso);

    // The button panel.
    // "Nuevo": an empty form; unsaved typing it drops is said, and Ctrl+Z brings it back.
    void empezar_orden_nueva();
    void guardar_o_actualizar_registro();
    void eliminar_registro();
    void imprimir_registro();

    // The history of the chosen order and the deleted ones, in a window of its own.
    void abrir_historial();
    // Brings back the order deleted last here, with its Id and values, chosen in the list.
    void recuperar_eliminada();

    // The owner's figures of a period, in a window of its own.
    void abrir_resumen();

private:
    // Builds the window and its parts, begins the first listing, creates the store on first run.
    void armar();
    void crear_ventana();
    void crear_frames();
    void conectar_partes();
    void preparar_teclado();
    void crear_acceso_taller();
    void abrir_datos_taller();
    // The "Base de datos" part, below the workshop's details, saved with them.
    void agregar_base_datos(QDialog& dialogo);
    // Backups of the database file: the day's on a thread of its own, a few seconds after the window
    // is up, and the dialog. That thread first clears what a kill left at an earlier run: partial
    // copies, and hidden temporaries of printed orders and exports in the working directory and beside
    // the orders.
    void crear_acceso_copias();
    void abrir_copias();
    void comenzar_copia_diaria();
    // The details to print: from a damaged or unreadable file the sample ones, said on the message line.
    DatosTaller datos_taller_para_imprimir();
    // The workshop's details a server keeps for every counter; none from a file.
    std::optional<store::TallerServidor> leer_taller_guardado();

    // Runs one user action at the window's edge; `es_eleccion` keeps typing dropped by a choice of row
    // recoverable, which any other action ends. A step past the action's point of no return fails with
    // its own text (`seguir_tras`).
    void ejecutar(const char* nombre, const QString& que_no_se_hizo, const std::function<void()>& accion,
                  bool es_eleccion = false);
    // The same guard without the start of an action: the message line is left as it is unless it fails.
    void proteger_accion(const char* nombre, const QString& que_no_se_hizo,
                         const std::function<void()>& accion);

    // What a save did: the order's Id and what the message line said of it.
    struct Guardada {
        std::int64_t id;
        QString dicho;
        Aviso aviso;
    };
    // Saves the form as "Guardar" does; none when nothing was saved.
    std::optional<Guardada> guardar();
    // Saves over the chosen order only while it is stored as the form read it; when another desk changed
    // it meanwhile, the clerk is shown what changed and decides (orden_modificada.cpp).
    enum class Sobrescritura { hecha, no_existe, dejada };
    Sobrescritura actualizar_elegida(const store::Registro& cambiado);
    // Settles a save over another desk's change with the clerk: the order to write, merged field by
    // field; none when the clerk looks at the changes first or cancels.
    std::optional<store::Registro> decidir_fusion(const store::Registro& leido,
                                                  const store::Registro& cambiado,
                                                  const store::Leida& guardada);
    // An amount that reads two ways is asked about before it is stored, and the chosen reading typed
    // back into its field; false when the clerk goes back to correct it.
    bool decidir_monto();
    // An order found gone by a save or a delete: said, and the form's typing kept as a new order's.
    void decir_desaparecida(std::int64_t id);
    // Shows the order as stored now in the form, the typing kept for Ctrl+Z, the order still chosen.
    void ver_cambios(const store::Leida& guardada);
    // Prints an order as stored now; what saving it said, if it was just saved, goes first.
    void imprimir_orden(std::int64_t id, const std::optional<Guardada>& guardada = std::nullopt);
    // Whether printing may go on: unsaved typing in the form is saved first, or left, or the printing
    // cancelled, as the user answers. The order to print; none to print nothing.
    std::optional<std::int64_t> decidir_que_imprimir(std::optional<Guardada>& guardada);

    void mostrar_elegida();
    // The state line: what "Guardar" will do with the form as it is.
    void actualizar_estado();
    // Brings back the edits that choosing another row, "Nuevo" or a search dropped, and the choice they
    // belonged to; what the form held instead is kept for the next Ctrl+Z.
    void recuperar_descartados();

    // Unsaved typing is never dropped silently: the window asks before it closes over it, and Ctrl+Z
    // reaches its recovery wherever the focus is.
    void vigilar_cambios_sin_guardar();
    // Whether the window may close: unsaved typing is saved, dropped or kept, as the user answers.
    bool decidir_cierre();
    // Whether the form holds typing "Guardar" has not stored, for the order "Guardar" would store.
    bool hay_cambios_sin_guardar() const;
    // Lists afresh for a search: the chosen order's unsaved typing stays in the form, and Ctrl+Z chooses
    // that order again.
    void cargar_sin_perder(const store::Filtro& filtro);
    void avisar_descartados(std::optional<std::int64_t> de_orden);
    // Chooses again the order dropped typing belonged to, or nothing.
    void volver_a_elegir(std::optional<std::int64_t> id);
    void comprobar_monto();
    // Ctrl+Z: the most recent of what can be undone, a delete or typing dropped by a choice of row.
    void deshacer();
    void preparar_historial();
    void preparar_resumen();
    void imprimir_resumen(const HojaResumen& hoja, const std::string& archivo);
    // Puts a deleted order back and chooses it; false, said on the message line, when it cannot be.
    bool recuperar_orden(std::int64_t id);

    // Orders written elsewhere: the list is listed afresh, keeping what this desk shows.
    void poner_al_dia();
    void mostrar_al_dia(const std::function<void()>& mostrar);
    // The store could not be reached, or can again.
    void decir_sin_conexion(const std::exception_ptr& fallo);
    void volver_a_conectar();

    store::Ajuste ajuste_;
    QDate fecha_actual_;
    std::future<ImagenesIniciales> imagenes_iniciales_;
    // The window's store, and one for the first listing's thread, opened and being reached.
    struct AlmacenesIniciales {
        std::unique_ptr<store::Almacen> ventana;
        std::unique_ptr<store::Almacen> carga;
        bool existe = false;
        std::exception_ptr sin_conexion; // why the store could not be asked whether it exists
    };
    bool esperar_servidor_;
    // What the stores' opening answers to, until the window stops waiting for it.
    std::unique_ptr<QObject> llegada_almacenes_;
    // The stores once opened aside, as they arrived; none before.
    std::optional<segundo_plano::Resultado<AlmacenesIniciales>> almacenes_iniciales_;
    // Opens them aside, begun before the widgets are made.
    void abrir_almacenes_iniciales();
    // The stores once reached; a server that does not answer at once is waited for in sight, and the
    // clerk may open the window without it.
    AlmacenesIniciales tomar_almacenes_iniciales();
    std::unique_ptr<store::Almacen> almacen_;
    std::optional<std::int64_t> elegida_; // the order chosen in the list, as of the last change of choice
    // The order just saved as new, which Ctrl+P prints while the emptied form is left alone.
    std::optional<std::int64_t> recien_guardada_;
    QString aviso_monto_;                   // the amount's warning as the message line last showed it
    std::optional<std::int64_t> eliminada_; // the order deleted last here, until it is brought back
    // The order the form's typing belonged to, found gone by a save: the next save stores it anew.
    std::optional<std::int64_t> desaparecida_;
    bool eliminada_sin_escribir_ = false; // nothing typed in a field since that delete
    bool listada_ = false;                // whether the store was ever listed: a server down at start was not
    std::unique_ptr<VigiaCambios> vigia_;
    std::jthread copia_diaria_;

    QFrame* frame_principal_ = nullptr;
    QFrame* frame_botones_ = nullptr;
    QFrame* frame_campos_izquierda_ = nullptr;
    QFrame* frame_campos_derecha_ = nullptr;
    QFrame* tree_frames1_ = nullptr;
    QFrame* tree_frames2_ = nullptr;
    QFrame* tree_frames3_ = nullptr;
    QToolButton* boton_taller_ = nullptr;
    std::unique_ptr<ImagenesVentana> imagenes_;
    std::unique_ptr<FormularioIngreso> formulario_;
    std::unique_ptr<PanelLista> lista_;
    std::unique_ptr<PanelBotones> botones_;
    std::unique_ptr<LineaMensaje> linea_;
    std::unique_ptr<AccionesLista> acciones_lista_;
    // The window owns every widget; the parts only reach theirs. Declared last, it goes first, also
    // when the constructor fails midway: closing it still sends its widgets' signals to the parts.
    std::unique_ptr<QWidget> ventana_;
};
