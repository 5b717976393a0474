#pragma once

#include "desk/ventana/linea_mensaje.h"

#include "store/copias.h"

#include <QDate>
#include <QDialog>

#include <chrono>
#include <filesystem>
#include <functional>
#include <thread>
#include <vector>

class QLabel;
class QProgressBar;
class QPushButton;
class QTableWidget;

// The day's copy is named by this date.
store::copias::Fecha fecha_copia(QDate fecha);

// How long after start-up the day's copy begins: the first listing has the machine to itself first.
void fijar_espera_copia_diaria(std::chrono::milliseconds espera);
std::chrono::milliseconds espera_copia_diaria();

// "Copias de seguridad": the copies of the database file in its folder "copias", newest first, with
// their dates and how many orders each holds (counted on a thread of their own, as a million-order
// copy takes a moment); a copy made now, with its progress; a chosen copy restored, the current
// orders kept aside first; the folder opened. On a server it only says who keeps the copies.
class DialogoCopias : public QDialog {
    // So that the window finds it by its own type: without it, any dialog would pass for it.
    Q_OBJECT

public:
    using Avisar = std::function<void(const QString&, LineaMensaje::Aviso)>;
    struct Opciones {
        std::filesystem::path archivo_datos;
        std::vector<std::filesystem::path> acompanantes; // copied beside each copy (the workshop's file)
        bool es_servidor = false;
        Avisar avisar;                            // the outcome on the message line
        std::function<void()> al_restaurar;       // the desk reloads its list
        std::function<void()> antes_de_restaurar; // the desk finishes what it reads first
    };
    DialogoCopias(Opciones opciones, QWidget* padre);
    ~DialogoCopias() override;

    // Lists the copies there are now and begins counting their orders.
    void actualizar_lista();
    void hacer_copia_ahora();
    void restaurar_elegida();
    void abrir_carpeta();

private:
    void crear_lista();
    // Counts the orders of the listed copies from the i-th on.
    void contar_desde(std::size_t i);
    void decir(const QString& texto, LineaMensaje::Aviso aviso);
    void terminar_copia(const QString& dicho, bool hecha);

    Opciones opciones_;
    std::vector<store::copias::Copia> copias_;
    QLabel* explicacion_ = nullptr;
    QTableWidget* lista_ = nullptr;
    QProgressBar* progreso_ = nullptr;
    QLabel* aviso_ = nullptr;
    QPushButton* boton_copiar_ = nullptr;
    QPushButton* boton_restaurar_ = nullptr;
    QPushButton* boton_carpeta_ = nullptr;
    // Tells the counts of the list as it is from those of an earlier one.
    unsigned vuelta_cuenta_ = 0;
    // The copy made now (see segundo_plano.h).
    std::jthread copiador_;
};
