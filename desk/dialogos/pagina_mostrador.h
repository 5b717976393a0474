#pragma once

#include "document/mostrador.h"

#include <QWidget>

class QPlainTextEdit;

// The "Mostrador" page of "Datos del taller": the names of who may be at this desk's counter, one a
// line, offered by "Atiende" in the window. Saved with the rest of the dialog; who attends now is chosen
// in the window and kept as it was read.
class PaginaMostrador : public QWidget {
public:
    PaginaMostrador(AjustesMostrador leidos, QWidget* padre);

    AjustesMostrador mostrador() const;

private:
    AjustesMostrador leidos_;
    QPlainTextEdit* personas_;
};
