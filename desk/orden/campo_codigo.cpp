/*
 * Edits a kind of unlocking code and the code itself, with a drop-down list and two editors, a
 * text field and a pattern, of which at most one shows. The list's current item is the only record
 * of the kind; tipo() reads it, and codigo() and the layout follow it. Values enter through
 * poner(), with the list's signals blocked, or by the clerk's choice through elegir_tipo(), which
 * empties the editor the new kind does not use. Both then call mostrar_campo() to rearrange the
 * grid and emit cambiado().
 */
#include "desk/orden/campo_codigo.h"

#include "desk/orden/patron_desbloqueo.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

#include <limits>

namespace {

struct NombreTipo {
    store::TipoCodigo tipo;
    const char* nombre;
};
// Listed in this order. "Ninguno" must stay first, because poner() falls back to index 0 for a
// kind that is not here; the others are found by their value, not their place.
constexpr NombreTipo nombres_tipos[] = {
    {store::TipoCodigo::ninguno, "Ninguno"},
    {store::TipoCodigo::pin, "PIN"},
    {store::TipoCodigo::clave, "Contraseña"},
    {store::TipoCodigo::patron, "Patrón"},
};

} // namespace

CampoCodigo::CampoCodigo(QWidget* padre)
    : QWidget(padre), rejilla_(new QGridLayout(this)), tipos_(new QComboBox(this)),
      mostrar_(new QCheckBox(QStringLiteral("Mostrar"), this)), clave_(new QLineEdit(this)),
      patron_(new PatronDesbloqueo(this)), nota_(new QLabel(QStringLiteral("Borrado al entregar"), this))
{
    rejilla_->setContentsMargins(0, 0, 0, 0);
    rejilla_->setHorizontalSpacing(6);
    rejilla_->setVerticalSpacing(6);

    tipos_->setObjectName(QStringLiteral("codigo_tipo_combobox"));
    tipos_->setAccessibleName(QStringLiteral("Tipo de código de desbloqueo"));
    for (const NombreTipo& nombre : nombres_tipos)
        tipos_->addItem(QString::fromUtf8(nombre.nombre), static_cast<int>(nombre.tipo));

    mostrar_->setObjectName(QStringLiteral("codigo_mostrar"));
    mostrar_->setAccessibleName(QStringLiteral("Mostrar el código de desbloqueo"));
    mostrar_->setToolTip(
        QStringLiteral("Muestra el código o el patrón; al elegir otra orden vuelve a ocultarse."));

    clave_->setObjectName(QStringLiteral("codigo_entry"));
    clave_->setAccessibleName(QStringLiteral("Código de desbloqueo"));
    clave_->setEchoMode(QLineEdit::Password);
    // A QLineEdit cuts text beyond its maximum length, 32767 by default; a longer stored code
    // would be shortened on loading and then saved that way.
    clave_->setMaxLength(std::numeric_limits<int>::max());
    clave_->setFixedWidth(120);
    tipos_->setFixedWidth(120);

    patron_->setObjectName(QStringLiteral("patron_desbloqueo"));
    patron_->setFixedSize(78, 78);

    nota_->setObjectName(QStringLiteral("codigo_nota"));
    nota_->setWordWrap(true);
    nota_->setToolTip(
        QStringLiteral("Al guardar la orden como ENTREGADO se borra su código; el historial lo anota."));
    nota_->hide();

    rejilla_->addWidget(tipos_, 0, 0, 1, 2, Qt::AlignLeft);
    // Row 4 and column 2 stay empty in both arrangements, which use rows 0 to 3 and columns 0 and
    // 1; they take the spare room and keep the fields together at the top left.
    rejilla_->setRowStretch(4, 1);
    rejilla_->setColumnStretch(2, 1);

    // Connected after the list is filled: the first addItem() moves the current index from -1 to
    // 0, which would otherwise run elegir_tipo() during construction.
    connect(tipos_, &QComboBox::currentIndexChanged, this, [this] { elegir_tipo(); });
    connect(mostrar_, &QCheckBox::toggled, this, [this](bool a_la_vista) {
        // Changes only what is drawn; text() gives the real code in either mode.
        clave_->setEchoMode(a_la_vista ? QLineEdit::Normal : QLineEdit::Password);
        patron_->enmascarar(!a_la_vista);
    });
    connect(clave_, &QLineEdit::textChanged, this, &CampoCodigo::cambiado);
    connect(patron_, &PatronDesbloqueo::cambiado, this, &CampoCodigo::cambiado);
    mostrar_campo();
}

void CampoCodigo::poner(store::TipoCodigo tipo, const QString& codigo)
{
    // Keeps setCurrentIndex() from running elegir_tipo(), which takes a change of kind for the
    // clerk's own. The editors are not blocked, so cambiado() can be emitted more than once from
    // here.
    const QSignalBlocker bloqueo(tipos_);
    const int indice = tipos_->findData(static_cast<int>(tipo));
    tipos_->setCurrentIndex(indice < 0 ? 0 : indice);
    // The field the kind does not use keeps nothing; without a kind, an odd stored code waits unseen in
    // the text field, so that saving the order unchanged keeps it.
    if (tipo == store::TipoCodigo::patron) {
        clave_->clear();
        patron_->poner_texto(codigo);
    } else {
        patron_->vaciar();
        clave_->setText(codigo);
    }
    mostrar_campo();
    emit cambiado();
}

store::TipoCodigo CampoCodigo::tipo() const
{
    return static_cast<store::TipoCodigo>(tipos_->currentData().toInt());
}

QString CampoCodigo::codigo() const
{
    // Without a kind the hidden text field is still read: a code "1234" stored with `ninguno` goes
    // into it in poner() and comes back from here unchanged.
    return tipo() == store::TipoCodigo::patron ? patron_->texto() : clave_->text();
}

void CampoCodigo::ocultar()
{
    // Unchecking fires toggled, whose slot masks both editors; if the box is already unchecked,
    // nothing is emitted.
    mostrar_->setChecked(false);
}

bool CampoCodigo::oculto() const
{
    return !mostrar_->isChecked();
}

void CampoCodigo::anotar_borrado(bool borrado)
{
    // The note does not depend on the kind: mostrar_campo() moves it but leaves it shown or hidden
    // as set here.
    nota_->setVisible(borrado);
}

std::vector<QWidget*> CampoCodigo::orden_tabulacion() const
{
    return {tipos_, clave_, patron_, mostrar_};
}

void CampoCodigo::elegir_tipo()
{
    // Chosen by the clerk: "Ninguno" keeps no code, and a pattern is not a password.
    const store::TipoCodigo elegido = tipo();
    if (elegido == store::TipoCodigo::ninguno) {
        clave_->clear();
        patron_->vaciar();
    } else if (elegido == store::TipoCodigo::patron) {
        clave_->clear();
    } else {
        // The text field is kept, so "1234" typed as a PIN is still there after switching to
        // "Contraseña".
        patron_->vaciar();
    }
    mostrar_campo();
    emit cambiado();
}

void CampoCodigo::mostrar_campo()
{
    const store::TipoCodigo elegido = tipo();
    const bool es_patron = elegido == store::TipoCodigo::patron;
    const bool es_clave = elegido == store::TipoCodigo::pin || elegido == store::TipoCodigo::clave;
    clave_->setVisible(es_clave);
    patron_->setVisible(es_patron);
    mostrar_->setVisible(es_clave || es_patron);
    clave_->setPlaceholderText(elegido == store::TipoCodigo::pin ? QStringLiteral("PIN")
                                                                 : QStringLiteral("Contraseña"));
    // A hint for on-screen keyboards, not a check: letters typed on a physical keyboard still
    // enter a PIN.
    clave_->setInputMethodHints(elegido == store::TipoCodigo::pin ? Qt::ImhDigitsOnly : Qt::ImhNone);
    // Taken out of the grid first because the two arrangements share cells: the pattern and the
    // text field both start at row 1, column 0. removeWidget() neither hides nor deletes them, and
    // does nothing on the first call, when they are not in the grid yet.
    for (QWidget* hijo : {static_cast<QWidget*>(clave_), static_cast<QWidget*>(patron_),
                          static_cast<QWidget*>(mostrar_), static_cast<QWidget*>(nota_)})
        rejilla_->removeWidget(hijo);
    // Under the kind: a text field with "Mostrar" and the note below it, or the pattern with them beside.
    if (es_patron) {
        // The pattern spans rows 1 to 3, so that "Mostrar" in row 1 and the note in rows 2 and 3
        // fit beside it in column 1.
        rejilla_->addWidget(patron_, 1, 0, 3, 1, Qt::AlignLeft | Qt::AlignTop);
        rejilla_->addWidget(mostrar_, 1, 1, Qt::AlignLeft | Qt::AlignTop);
        rejilla_->addWidget(nota_, 2, 1, 2, 1, Qt::AlignLeft | Qt::AlignTop);
    } else {
        rejilla_->addWidget(clave_, 1, 0, 1, 2, Qt::AlignLeft);
        rejilla_->addWidget(mostrar_, 2, 0, 1, 2, Qt::AlignLeft);
        rejilla_->addWidget(nota_, 3, 0, 1, 2, Qt::AlignLeft | Qt::AlignTop);
    }
}
