#pragma once

#include "desk/ventana/linea_mensaje.h"

#include "document/taller.h"

#include <QDate>
#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>

namespace store {
struct TallerServidor;
}

class PaginaAvisos;
class PaginaImpresoras;
class PaginaMostrador;
class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "Datos del taller": on its "Impresión" page the workshop's name, its three lines and its conditions
// (one a line), with the heading as the printed order shows it, letters the page cannot print as the
// "?" they print as; on its "Avisos" page what the notices to the client use (avisos_taller.h); on its
// "Impresoras" page what this desk prints on (pagina_impresoras.h); on its "Mostrador" page who may attend
// its counter (pagina_mostrador.h).
// "Guardar" writes only what changed and closes; when the file cannot be written the dialog stays
// open and says why, here and on the message line, so that nothing typed is lost.
class DialogoTaller : public QDialog {
    // So that the window finds it by its own type: without it, any dialog would pass for it.
    Q_OBJECT

public:
    using Avisar = std::function<void(const QString&, LineaMensaje::Aviso)>;
    // `leida` is the file as read; `avisar` puts the outcome of a save on the message line.
    DialogoTaller(std::filesystem::path archivo, LecturaTaller leida, QDate hoy, Avisar avisar,
                  QWidget* padre);

    DatosTaller datos() const;
    contacto::AjustesAviso avisos() const;
    AjustesImpresion impresion() const;
    AjustesMostrador mostrador() const;
    PaginaImpresoras* pagina_impresoras() const { return pagina_impresoras_; }
    void accept() override;

private:
    void crear_campos(const DatosTaller& datos);
    void crear_muestra(QDate hoy);
    void actualizar_muestra();
    void mostrar_aviso(const QString& texto);
    // Writes the file; false when it was not written, said here and on the message line.
    bool guardar();

    std::filesystem::path archivo_;
    LecturaTaller leida_;
    Avisar avisar_;
    QLineEdit* nombre_ = nullptr;
    std::array<QLineEdit*, 3> lineas_{};
    QPlainTextEdit* condiciones_ = nullptr;
    QLabel* muestra_nombre_ = nullptr;
    std::array<QLabel*, 3> muestra_lineas_{};
    QLabel* letras_ = nullptr;
    QLabel* aviso_ = nullptr;
    PaginaAvisos* pagina_avisos_ = nullptr;
    PaginaImpresoras* pagina_impresoras_ = nullptr;
    PaginaMostrador* pagina_mostrador_ = nullptr;
};

// The details a server keeps, as the file holds them.
DatosTaller datos_de(const store::TallerServidor& guardado);
// The file's name alone, as the clerk sees it in the folder.
QString nombre_archivo(const std::filesystem::path& archivo);
// What the message line says of letters the PDF prints as "?".
QString decir_no_imprimibles(const std::string& letras);
