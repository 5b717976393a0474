#include "desk/orden/completador_clientes.h"

#include "desk/apoyo/segundo_plano.h"

#include <QAbstractItemView>
#include <QCompleter>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTimer>

#include <cstdio>
#include <memory>
#include <utility>

namespace {

// Enough to choose from at a glance.
constexpr std::size_t ofrecidos_maximos = 8;
// Typing faster than this asks once, with the latest text.
constexpr int pausa_ms = 150;
constexpr int rol_completado = Qt::UserRole + 1;

} // namespace

CompletadorClientes::CompletadorClientes(QLineEdit* campo, store::Almacen& almacen, Completa completa)
    : QObject(campo), campo_(campo), almacen_(almacen), completa_(completa)
{
    setObjectName(campo->objectName() + QStringLiteral("_clientes"));
    modelo_ = new QStandardItemModel(this);
    completador_ = new QCompleter(modelo_, this);
    completador_->setObjectName(campo->objectName() + QStringLiteral("_completador"));
    // The store chose them: every one offered shows, and the field takes only the name or the phone.
    completador_->setCompletionMode(QCompleter::UnfilteredPopupCompletion);
    completador_->setCompletionRole(rol_completado);
    completador_->setWidget(campo_);
    completador_->popup()->setObjectName(campo->objectName() + QStringLiteral("_clientes_popup"));
    completador_->popup()->setAccessibleName(QStringLiteral("Clientes conocidos"));
    pausa_ = new QTimer(this);
    pausa_->setSingleShot(true);
    pausa_->setInterval(pausa_ms);
    connect(pausa_, &QTimer::timeout, this, &CompletadorClientes::preguntar);
    // What the clerk types asks; what the program writes into the field (an order chosen) does not.
    connect(campo_, &QLineEdit::textEdited, pausa_, [this] { pausa_->start(); });
    connect(completador_, qOverload<const QModelIndex&>(&QCompleter::activated), this,
            [this](const QModelIndex& indice) {
                const auto fila = static_cast<std::size_t>(indice.row());
                if (fila >= ofrecidos_.size())
                    return;
                const store::ClienteConocido cliente = ofrecidos_[fila];
                campo_->setText(QString::fromStdString(completa_ == Completa::nombre ? cliente.nombre
                                                                                     : cliente.telefono));
                emit elegido(cliente);
            });
}

void CompletadorClientes::preguntar()
{
    const QString texto = campo_->text().trimmed();
    if (texto.size() < 2 || texto == preguntado_) {
        if (texto.size() < 2)
            ofrecer({});
        return;
    }
    preguntado_ = texto;
    // The task owns its store; a later question, or the field gone, drops what this one brings.
    segundo_plano::ejecutar(
        this,
        [almacen = almacen_.abrir_para_hilo(), texto = texto.toStdString()] {
            return almacen->clientes_conocidos(texto, ofrecidos_maximos);
        },
        [this, vuelta = ++vuelta_](segundo_plano::Resultado<std::vector<store::ClienteConocido>> respuesta) {
            if (vuelta != vuelta_)
                return;
            try {
                ofrecer(respuesta.tomar());
            } catch (const std::exception& fallo) {
                // Nothing offered is nothing lost: the clerk types the name as always.
                std::fprintf(stderr, "bruvela: no se buscaron clientes conocidos: %s\n", fallo.what());
                ofrecer({});
            }
        });
}

void CompletadorClientes::ofrecer(std::vector<store::ClienteConocido> clientes)
{
    ofrecidos_ = std::move(clientes);
    modelo_->clear();
    for (const store::ClienteConocido& cliente : ofrecidos_) {
        QString texto = QString::fromStdString(cliente.nombre);
        if (!cliente.telefono.empty())
            texto += QStringLiteral(" · ") + QString::fromStdString(cliente.telefono);
        auto* item = new QStandardItem(texto);
        item->setData(
            QString::fromStdString(completa_ == Completa::nombre ? cliente.nombre : cliente.telefono),
            rol_completado);
        item->setEditable(false);
        modelo_->appendRow(item);
    }
    // Offered only while the field still has the focus: a clerk gone on to another field is not interrupted.
    if (ofrecidos_.empty() || !campo_->hasFocus())
        completador_->popup()->hide();
    else
        completador_->complete();
}
