#pragma once

#include "busquedas.h"

#include "store/almacen.h"
#include "store/registro.h"

#include <QDate>
#include <QImage>
#include <QString>

#include <array>
#include <exception>
#include <filesystem>
#include <functional>
#include <future>
#include <memory>
#include <optional>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QToolButton;
class QTimer;
class QWidget;

class CampoFecha;
class CargaInicial;
class ModeloRegistros;
struct Listado;
struct DatosTaller;

// The start-up's pictures, decoded on a thread of their own while the widgets are made: the logo,
// whose failure ends start-up, and the background at the window's first size, whose failure is the
// first resize's to report.
struct ImagenesIniciales {
    QImage logo;
    QImage fondo;
    std::exception_ptr error_fondo;
};

// Before the first desk: the locale, Qt's own texts in Spanish, the appearance and the folder of the
// shipped pictures. Once per process.
void preparar_aplicacion();

// The work-order desk: the main window with every widget in it, and the actions its buttons, its
// list and its window run. Built whole (the database created on first run, the first listing made)
// and destroyed whole with the window. Constructing throws when start-up cannot go on (a missing
// logo, an unreadable database).
//
// The widget pointers are the window's children, owned by it; the desk only reaches them.
class Escritorio {
public:
    explicit Escritorio(std::filesystem::path archivo_datos = store::base_predeterminada,
                        QDate fecha_actual = QDate::currentDate());
    ~Escritorio();
    Escritorio(const Escritorio&) = delete;
    Escritorio& operator=(const Escritorio&) = delete;

    QWidget* ventana() const { return ventana_.get(); }
    const std::filesystem::path& archivo_datos() const { return archivo_datos_; }
    QDate fecha_actual() const { return fecha_actual_; }

    // The window's configure event: reads the background afresh and stretches it over the window.
    // A picture that cannot be read leaves the previous one (throws).
    void cargar_imagen_fondo();

    // The form.
    store::Registro valores() const;
    void limpiar_campos();
    void cargar_datos_seleccionados();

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

    // The message line under the list: what the last action could not do, or what it did.
    enum class Aviso { error, nota };
    void mostrar_mensaje(const QString& texto, Aviso aviso);
    void limpiar_mensaje();

    // The button panel.
    void guardar_o_actualizar_registro();
    void eliminar_registro();
    void imprimir_registro();

    QLabel* label_bg = nullptr;
    QFrame* frame_principal = nullptr;
    QFrame* frame_botones = nullptr;
    QFrame* frame_campos_izquierda = nullptr;
    QFrame* frame_campos_derecha = nullptr;
    QFrame* tree_frames1 = nullptr;
    QFrame* tree_frames2 = nullptr;
    QFrame* tree_frames3 = nullptr;
    QFrame* tree_frame = nullptr;
    QLabel* logo_label = nullptr;
    QLabel* header_text = nullptr;

    // The form's field of each column of the table, by position; none for the Id.
    std::array<QWidget*, 9> campos{};
    CampoFecha* fecha_entry = nullptr;
    QComboBox* estado_combobox = nullptr;

    QLabel* total_label = nullptr;
    QLineEdit* total_entry = nullptr;
    std::array<QPushButton*, busquedas.size()> botones_busqueda{};

    QTableView* tree = nullptr;
    ModeloRegistros* modelo = nullptr;

    QPushButton* boton_nuevo = nullptr;
    QPushButton* boton_guardar = nullptr;
    QPushButton* boton_editar = nullptr;
    QPushButton* boton_eliminar = nullptr;

    QLabel* mensaje_label = nullptr;
    QLabel* orden_actual_label = nullptr;

    // The state line: what "Guardar" will do with the form as it is.
    void actualizar_estado();
    // Brings back the edits that choosing another row dropped, and the choice they belonged to.
    void recuperar_descartados();

    // The list's own: sorting by a heading (in the model), finding an order.
    // Scrolls the list to the order with this Id, choosing nothing; nothing when it is not listed.
    void mostrar_orden(std::int64_t id);

    // The workshop's details, kept in taller.ini beside the database (taller.cpp). The dialog that
    // edits them opens from the small button in the frame's corner or with Ctrl+,.
    void crear_acceso_taller();
    void abrir_datos_taller();
    // The details to print: from a damaged or unreadable file the sample ones, said on the message line.
    DatosTaller datos_taller_para_imprimir();
    QToolButton* boton_taller = nullptr;

private:
    void crear_ventana();
    void crear_frames();
    void crear_cabecera();
    void crear_campos();
    void crear_total();
    void crear_botones_busqueda();
    void colocar_campos();
    void crear_lista();
    void crear_botones();
    void crear_mensaje();
    void preparar_teclado();
    // The logo decoded whole and scaled to 40 × 40; a missing or damaged one throws.
    QImage leer_logo() const;
    // The first listing and its total, each read on a thread of its own while the widgets are made,
    // when the file is already there. A long listing shows its first rows at once and the rest as
    // soon as they are read, or as soon as any action needs them; a failed one is read again here,
    // to fail as any reload fails.
    void comenzar_carga();
    void cargar_registros_iniciales();
    void abandonar_carga();
    // Runs one user action at the window's edge: a failure ends it there, leaves its line on standard
    // error and says on the message line what did not happen (`que_no_se_hizo_`, which the action
    // may change as it goes) and why.
    void ejecutar(const char* nombre, const QString& que_no_se_hizo, const std::function<void()>& accion,
                  bool es_eleccion = false);
    // The same guard without the start of an action: the message line is left as it is unless it fails.
    void proteger_accion(const char* nombre, const QString& que_no_se_hizo,
                         const std::function<void()>& accion);
    void poner_texto(int posicion, const QString& texto);

    std::filesystem::path archivo_datos_;
    QDate fecha_actual_;
    std::future<ImagenesIniciales> imagenes_iniciales_;
    std::unique_ptr<store::Almacen> almacen_;
    std::optional<ImagenesIniciales> fondo_inicial_; // until the first resize takes it
    std::unique_ptr<QWidget> ventana_;
    // While the first listing is still being read. After the window, so that it goes first: its thread
    // posts to the window.
    std::unique_ptr<CargaInicial> carga_;
    QString que_no_se_hizo_;

    // The form's eight texts, in the order of its values.
    QStringList textos_formulario() const;
    bool hay_cambios() const;
    void comprobar_monto();
    // Why the typed amount would not count in the total, in the user's words; none when it would.
    std::optional<QString> aviso_monto(const QString& escrito) const;
    struct Cargado {
        std::int64_t id;
        QStringList textos; // as the chosen row put them in the form
    };
    std::optional<Cargado> cargado_;
    struct Descartados {
        std::optional<Cargado> origen;
        bool elegida; // whether that order was chosen in the list, or only its texts were in the form
        QStringList textos;
    };
    std::optional<Descartados> descartados_;
    std::optional<std::int64_t> elegida_; // the order chosen in the list, as of the last change of choice

    // The list's own (lista.cpp, busqueda.cpp): sorting by a heading, showing an order, and the field
    // that finds any order as the user types, with the count of the orders shown beside it.
public:
    QLineEdit* busqueda_entry = nullptr;
    QLabel* cantidad_label = nullptr;
    // Puts the keyboard in the search field with its text chosen, so that typing replaces it.
    void enfocar_busqueda();
    // Narrows the list to what the field holds, now; typing does it as soon as the window is free.
    void aplicar_busqueda();
    // Enter in the field: chooses the one order left, or the shown one whose number was typed.
    void elegir_encontrada();

private:
    void crear_busqueda();
    void colocar_busqueda();
    void mostrar_cantidad();
    void escribir_total(const store::Valor& suma);
    store::Valor total_sql_; // the listing's own SUM, shown again when the field is emptied
    QTimer* busqueda_pendiente_ = nullptr;
};
