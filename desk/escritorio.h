#pragma once

#include <QDate>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QWidget;

class CampoFecha;
class ModeloRegistros;

// The window's widgets: created once by `iniciar_escritorio`, owned by `ventana`; these are
// non-owning pointers that every action reaches them through.
namespace escritorio {

inline QDate fecha_actual;

inline QWidget* ventana = nullptr;
inline QLabel* label_bg = nullptr;
inline QFrame* frame_principal = nullptr;
inline QFrame* frame_botones = nullptr;
inline QFrame* frame_campos_izquierda = nullptr;
inline QFrame* frame_campos_derecha = nullptr;
inline QFrame* tree_frames1 = nullptr;
inline QFrame* tree_frames2 = nullptr;
inline QFrame* tree_frames3 = nullptr;
inline QFrame* tree_frame = nullptr;
inline QLabel* logo_label = nullptr;
inline QLabel* header_text = nullptr;

inline CampoFecha* fecha_entry = nullptr;
inline QLineEdit* nombre_entry = nullptr;
inline QLineEdit* producto_entry = nullptr;
inline QLineEdit* marca_entry = nullptr;
inline QLineEdit* falla_entry = nullptr;
inline QLineEdit* reparacion_entry = nullptr;
inline QComboBox* estado_combobox = nullptr;
inline QLineEdit* monto_entry = nullptr;

inline QLabel* total_label = nullptr;
inline QLineEdit* total_entry = nullptr;
inline QPushButton* buscar_cliente_button = nullptr;
inline QPushButton* buscar_equipo_button = nullptr;
inline QPushButton* buscar_estado_button = nullptr;
inline QPushButton* ver_todos_button = nullptr;

inline QTableView* tree = nullptr;
inline ModeloRegistros* modelo = nullptr;

inline QPushButton* boton_nuevo = nullptr;
inline QPushButton* boton_guardar = nullptr;
inline QPushButton* boton_editar = nullptr;
inline QPushButton* boton_eliminar = nullptr;

// Builds the whole window up to the event loop: appearance, widgets, the database on first run and
// the first listing. Throws when start-up cannot go on (a missing logo, an unreadable database).
void iniciar_escritorio();

// The window's configure event: reads the background picture afresh and stretches it over the
// whole window. A picture that cannot be read leaves the previous one (throws).
void cargar_imagen_fondo();

// Destroys the window and forgets every widget, so that the next start-up begins afresh.
void cerrar_escritorio();

} // namespace escritorio
