/*
 * Shows a list of names as plain text, one a line, and turns the text back into a list on request.
 * The settings read at the start are kept whole, so the part this page does not edit returns
 * unchanged.
 */
#include "desk/dialogos/pagina_mostrador.h"

#include <QLabel>
#include <QPlainTextEdit>
#include <QStringList>
#include <QVBoxLayout>

PaginaMostrador::PaginaMostrador(AjustesMostrador leidos, QWidget* padre)
    : QWidget(padre), leidos_(std::move(leidos)), personas_(new QPlainTextEdit(this))
{
    setObjectName(QStringLiteral("pagina_mostrador"));
    auto* pila = new QVBoxLayout(this);
    auto* rotulo = new QLabel(QStringLiteral("Perso&nas que atienden (una por renglón):"), this);
    rotulo->setBuddy(personas_);
    QStringList nombres;
    for (const std::string& nombre : leidos_.personas)
        nombres << QString::fromStdString(nombre);
    personas_->setObjectName(QStringLiteral("personas_mostrador"));
    personas_->setPlainText(nombres.join(QLatin1Char('\n')));
    // Tab leaves the field instead of typing a tab into a name.
    personas_->setTabChangesFocus(true);
    personas_->setToolTip(QStringLiteral("Se eligen en la ventana, en «Atiende» (Ctrl+Mayús+T); cada pago "
                                         "guarda quién lo tomó. No son contraseñas: es un registro."));
    auto* nota = new QLabel(QStringLiteral("Cada puesto elige quién atiende en la ventana, junto a la línea "
                                           "de estado (Ctrl+Mayús+T)."),
                            this);
    nota->setWordWrap(true);
    pila->addWidget(rotulo);
    pila->addWidget(personas_, 1);
    pila->addWidget(nota);
}

AjustesMostrador PaginaMostrador::mostrador() const
{
    std::vector<std::string> escritas;
    // Splitting empty text still yields one empty line, and blank lines pass through too;
    // limpiar_personas() receives them as typed.
    for (const QString& renglon : personas_->toPlainText().split(QLatin1Char('\n')))
        escritas.push_back(renglon.toStdString());
    // atiende is carried over from what was read.
    return {limpiar_personas(escritas), leidos_.atiende};
}
