#pragma once

#include "document/taller.h"

#include <QDate>
#include <QDialog>

#include <array>
#include <filesystem>
#include <functional>

class QLabel;
class QLineEdit;
class QPlainTextEdit;

// "Datos del taller": the workshop's name, its three lines and its conditions (one a line), with the
// heading as the printed order shows it. "Guardar" writes the file and closes; when the file cannot
// be written the dialog stays open and says why, so that nothing typed is lost.
class DialogoTaller : public QDialog {
public:
    // `al_guardar` runs once the file is written.
    DialogoTaller(std::filesystem::path archivo, const DatosTaller& datos, QDate hoy,
                  std::function<void()> al_guardar, QWidget* padre);

    DatosTaller datos() const;
    void accept() override;

private:
    void crear_campos(const DatosTaller& datos);
    void crear_muestra(QDate hoy);
    void actualizar_muestra();

    std::filesystem::path archivo_;
    std::function<void()> al_guardar_;
    QLineEdit* nombre_ = nullptr;
    std::array<QLineEdit*, 3> lineas_{};
    QPlainTextEdit* condiciones_ = nullptr;
    QLabel* muestra_nombre_ = nullptr;
    std::array<QLabel*, 3> muestra_lineas_{};
    QLabel* aviso_ = nullptr;
};
