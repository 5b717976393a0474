#pragma once

#include "contacto/aviso.h"

#include <QString>
#include <QWidget>

#include <map>

class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

// The "Avisos" page of "Datos del taller": the country the clients' phones are read for, the workshop's
// phone in the messages, the warranty a new order starts with, and the message sent for each status,
// with the message a sample order would get as it is typed. Saved with the rest of the dialog.
class PaginaAvisos : public QWidget {
public:
    PaginaAvisos(contacto::AjustesAviso avisos, QWidget* padre);

    // What the page shows: a message left as its status's default, or emptied, is none of the
    // workshop's own; the messages of statuses the page does not show stay as they were read.
    contacto::AjustesAviso avisos() const;
    // The workshop's name in the sample, as the other page has it.
    void mostrar_taller(const QString& nombre);

private:
    void crear_ajustes();
    void crear_mensajes();
    void mostrar_estado();
    void actualizar_muestra();

    contacto::AjustesAviso leidos_;
    // Each offered status's text as edited, from the one read or the default.
    std::map<QString, QString> textos_;
    QString taller_;
    QComboBox* pais_ = nullptr;
    QLineEdit* telefono_ = nullptr;
    QLineEdit* garantia_ = nullptr;
    QComboBox* estado_ = nullptr;
    QPlainTextEdit* texto_ = nullptr;
    QPushButton* restablecer_ = nullptr;
    QLabel* muestra_ = nullptr;
};

// The order the sample message is filled with: the workshop's name and phone as given.
contacto::Campos campos_de_muestra(const QString& taller, const QString& telefono_taller);
