#pragma once

#include <QGroupBox>

#include "store/servidor.h"

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <thread>

class EtiquetaAcotada;
class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QSpinBox;

// "Base de datos" in the ⚙ dialog: whether this working folder keeps its orders in its own file or on
// the workshop's server (host, port, database, user), with "Probar conexión" and the copy of this
// folder's orders to an empty server. The choice is remembered for the folder when the dialog is saved
// (`guardar`) and takes effect at the next start; no password is ever written.
class PanelBaseDatos : public QGroupBox {
public:
    // `carpeta` is the working folder the choice is remembered for; `archivo_datos` its own file, the
    // source of a copy; `en_uso` the setting the desk opened.
    PanelBaseDatos(QString carpeta, std::filesystem::path archivo_datos, std::string en_uso, QWidget* padre);
    ~PanelBaseDatos() override;

    // The setting the panel shows: none for the folder's own file.
    std::optional<std::string> ajuste() const;
    void guardar() const;

private:
    void mostrar(const std::optional<std::string>& ajuste);
    void actualizar();
    void probar();
    void copiar();
    void copiar_probado(const std::string& conexion, store::PruebaConexion primera);
    // Tries the server aside: a host that does not answer holds libpq for its whole connect timeout,
    // and the dialog must answer meanwhile. `luego` gets the try here; a password is asked there.
    void probar_aparte(const std::string& conexion, std::function<void(store::PruebaConexion)> luego);
    void decir(const QString& texto, bool error);

    QString carpeta_;
    std::filesystem::path archivo_datos_;
    std::string en_uso_;
    std::optional<std::string> recordada_;
    // A remembered setting the fields cannot show (a URI, a service): kept while they are not edited.
    std::optional<std::string> sin_campos_;
    QRadioButton* local_ = nullptr;
    QRadioButton* servidor_ = nullptr;
    QLineEdit* host_ = nullptr;
    QSpinBox* puerto_ = nullptr;
    QLineEdit* base_ = nullptr;
    QLineEdit* usuario_ = nullptr;
    QPushButton* probar_ = nullptr;
    QPushButton* copiar_ = nullptr;
    QProgressBar* progreso_ = nullptr;
    EtiquetaAcotada* resultado_ = nullptr;
    QLabel* nota_ = nullptr;
    bool probando_ = false;
    // The copy to the server, waited for before the panel goes (see segundo_plano.h).
    std::jthread hilo_;
};
