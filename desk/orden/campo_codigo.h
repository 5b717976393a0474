#pragma once

#include "store/detalles.h"

#include <QString>
#include <QWidget>

#include <vector>

class PatronDesbloqueo;
class QCheckBox;
class QComboBox;
class QGridLayout;
class QLabel;
class QLineEdit;

// How a device unlocks: its kind (none, PIN, password, pattern) and the code, masked until "Mostrar"
// (a PIN or a password in a field that shows dots, a pattern on the pattern widget). A note beside it
// says when delivering the order erased the code.
class CampoCodigo : public QWidget {
    Q_OBJECT
public:
    explicit CampoCodigo(QWidget* padre);

    // Shows a kind and its code masked. A code stored without a kind is kept as it came.
    void poner(store::TipoCodigo tipo, const QString& codigo);
    store::TipoCodigo tipo() const;
    QString codigo() const;

    // Masks the code again, as every order shown starts.
    void ocultar();
    bool oculto() const;
    // Says, or stops saying, that the code was erased when the order was delivered.
    void anotar_borrado(bool borrado);

    QComboBox* lista_tipos() const { return tipos_; }
    // The fields in the order Tab walks them: the kind, the code, "Mostrar".
    std::vector<QWidget*> orden_tabulacion() const;

signals:
    void cambiado();

private:
    // Only the field the kind needs shows; the note goes where there is room beside it.
    void mostrar_campo();
    void elegir_tipo();

    QGridLayout* rejilla_;
    QComboBox* tipos_;
    QCheckBox* mostrar_;
    QLineEdit* clave_;
    PatronDesbloqueo* patron_;
    QLabel* nota_;
};
