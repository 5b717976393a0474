/*
 * Lists the backup copies of the data file, makes new ones and puts a chosen one back in place of
 * the file in use. actualizar_lista reads the copies into copias_, whose indexes are the table's
 * rows, and starts a chain of background counts that fill the orders column. A new copy runs on
 * copiador_, which stays joinable until terminar_copia joins it; the other methods take that as
 * the sign of a copy under way. When the orders are on a server, the dialog only explains who
 * makes the copies.
 */
#include "desk/dialogos/copias.h"

#include "desk/apoyo/dialogos.h"
#include "desk/apoyo/espera.h"
#include "desk/apoyo/segundo_plano.h"

#include "document/archivo_seguro.h"
#include "document/taller.h"
#include "document/visor.h"
#include "store/almacen.h"
#include "store/copias.h"

#include <QDate>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QTableWidget>
#include <QTime>
#include <QVBoxLayout>

#include <iostream>

namespace fs = std::filesystem;
using Aviso = LineaMensaje::Aviso;

namespace {

// Not constant: fijar_espera_copia_diaria replaces it and espera_copia_diaria reads it.
std::chrono::milliseconds espera_inicial = std::chrono::seconds(3);

// The order must match the header labels in crear_lista; num_columnas comes last, so its value is
// the number of columns.
enum Columna { col_fecha, col_ordenes, col_tipo, col_archivo, num_columnas };

// What a copy made in the dialog says when it ends.
struct CopiaTerminada {
    QString dicho;
    bool hecha;
};

QString escribir_dia(store::copias::Fecha fecha)
{
    // A chrono month or day converts only to unsigned, hence the second cast to the int that QDate
    // takes.
    return QDate(static_cast<int>(fecha.year()), static_cast<int>(static_cast<unsigned>(fecha.month())),
                 static_cast<int>(static_cast<unsigned>(fecha.day())))
        .toString(QStringLiteral("dd/MM/yyyy"));
}

QString nombre_de(const fs::path& archivo)
{
    return QString::fromStdString(archivo.filename().string());
}

QString ruta_de(const fs::path& archivo)
{
    // Keeps just the last folder and the file name, so "/taller/copias/a.db" is told as
    // "copias/a.db".
    return QString::fromStdString((archivo.parent_path().filename() / archivo.filename()).string());
}

} // namespace

// The way back from escribir_dia: takes a valid QDate and gives the date type the copies use.
store::copias::Fecha fecha_copia(QDate fecha)
{
    using namespace std::chrono;
    return year_month_day{year(fecha.year()), month(static_cast<unsigned>(fecha.month())),
                          day(static_cast<unsigned>(fecha.day()))};
}

void fijar_espera_copia_diaria(std::chrono::milliseconds espera)
{
    // Only stores the value: it counts for whoever asks espera_copia_diaria afterwards.
    espera_inicial = espera;
}

std::chrono::milliseconds espera_copia_diaria()
{
    return espera_inicial;
}

DialogoCopias::DialogoCopias(Opciones opciones, QWidget* padre)
    : QDialog(padre), opciones_(std::move(opciones))
{
    setObjectName(QStringLiteral("dialogo_copias"));
    setWindowTitle(QStringLiteral("Copias de seguridad"));
    auto* pila = new QVBoxLayout(this);
    explicacion_ = new QLabel(this);
    explicacion_->setObjectName(QStringLiteral("copias_explicacion"));
    explicacion_->setWordWrap(true);
    pila->addWidget(explicacion_);
    auto* cerrar = new QDialogButtonBox(QDialogButtonBox::Close, this);
    cerrar->setObjectName(QStringLiteral("copias_cerrar"));
    cerrar->button(QDialogButtonBox::Close)->setText(QStringLiteral("Cerrar"));
    connect(cerrar, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // The dialog ends here for a server: no list, progress bar or copy buttons are made, and no
    // folder is read.
    if (opciones_.es_servidor) {
        explicacion_->setText(QStringLiteral(
            "Las órdenes están en un servidor PostgreSQL: las copias de seguridad las hace el administrador "
            "del servidor (por ejemplo, cada noche con pg_dump), no este programa."));
        pila->addWidget(cerrar);
        return;
    }
    explicacion_->setText(QStringLiteral(
        "Cada día, al abrir el programa, se copia la base de datos con los datos del taller en "
        "la carpeta «copias» junto a ella. Se guardan las copias de los últimos 30 días y la "
        "última de cada uno de los últimos 12 meses."));
    crear_lista();
    pila->addWidget(lista_);
    progreso_ = new QProgressBar(this);
    progreso_->setObjectName(QStringLiteral("copias_progreso"));
    progreso_->setRange(0, 100);
    progreso_->setVisible(false);
    pila->addWidget(progreso_);
    aviso_ = new QLabel(this);
    aviso_->setObjectName(QStringLiteral("copias_aviso"));
    aviso_->setWordWrap(true);
    pila->addWidget(aviso_);

    auto* fila = new QHBoxLayout;
    boton_copiar_ = new QPushButton(QStringLiteral("Hacer una copia ahora"), this);
    boton_copiar_->setObjectName(QStringLiteral("boton_copiar"));
    boton_restaurar_ = new QPushButton(QStringLiteral("Restaurar la copia elegida…"), this);
    boton_restaurar_->setObjectName(QStringLiteral("boton_restaurar"));
    // Nothing is selected yet; the selection handler in crear_lista turns it on.
    boton_restaurar_->setEnabled(false);
    boton_carpeta_ = new QPushButton(QStringLiteral("Abrir la carpeta"), this);
    boton_carpeta_->setObjectName(QStringLiteral("boton_abrir_carpeta"));
    for (QPushButton* boton : {boton_copiar_, boton_restaurar_, boton_carpeta_}) {
        // Keeps Enter from starting a copy or a restore by accident.
        boton->setAutoDefault(false);
        fila->addWidget(boton);
    }
    fila->addStretch(1);
    fila->addWidget(cerrar);
    pila->addLayout(fila);
    connect(boton_copiar_, &QPushButton::clicked, this, [this] { hacer_copia_ahora(); });
    connect(boton_restaurar_, &QPushButton::clicked, this, [this] { restaurar_elegida(); });
    connect(boton_carpeta_, &QPushButton::clicked, this, [this] { abrir_carpeta(); });
    resize(640, 420);
    // Comes last because it uses the table and the restore button made above.
    actualizar_lista();
}

// Joining here, before the members and child widgets are destroyed, keeps the worker from
// outliving what it reports to. With no copy under way there is nothing to join and closing does
// not wait.
DialogoCopias::~DialogoCopias()
{
    // A copy being written stops between two chunks, its part file removed, before the dialog goes.
    copiador_.request_stop();
    if (copiador_.joinable())
        copiador_.join();
}

void DialogoCopias::crear_lista()
{
    lista_ = new QTableWidget(0, num_columnas, this);
    lista_->setObjectName(QStringLiteral("copias_lista"));
    lista_->setHorizontalHeaderLabels({QStringLiteral("Fecha"), QStringLiteral("Órdenes"),
                                       QStringLiteral("Copia"), QStringLiteral("Archivo")});
    lista_->setSelectionBehavior(QAbstractItemView::SelectRows);
    lista_->setSelectionMode(QAbstractItemView::SingleSelection);
    lista_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lista_->verticalHeader()->setVisible(false);
    lista_->horizontalHeader()->setStretchLastSection(true);
    // Restoring needs a chosen row and no copy under way. The selection is checked as it changes,
    // so after a copy ends a row has to be chosen again.
    connect(lista_, &QTableWidget::itemSelectionChanged, this, [this] {
        boton_restaurar_->setEnabled(!lista_->selectedItems().isEmpty() && !copiador_.joinable());
    });
}

void DialogoCopias::actualizar_lista()
{
    // Counts still under way are for the list as it was: what they say goes nowhere.
    ++vuelta_cuenta_;
    copias_ = store::copias::leer_copias(opciones_.archivo_datos);
    // Going through zero rows drops the old items and the selection with them, so no earlier count
    // or choice is left on a row that now stands for another copy.
    lista_->setRowCount(0);
    lista_->setRowCount(static_cast<int>(copias_.size()));
    // Row i shows copias_[i]. contar_desde and restaurar_elegida rely on this, so the rows must
    // not be sorted or moved on their own.
    for (std::size_t i = 0; i < copias_.size(); ++i) {
        const auto& copia = copias_[i];
        const int fila = static_cast<int>(i);
        QString cuando = escribir_dia(copia.fecha);
        // A copy may carry no hour; then only its day is shown.
        if (!copia.hora.empty())
            cuando += QLatin1Char(' ') + QString::fromStdString(copia.hora);
        const QString tipo = copia.tipo == store::copias::Copia::Tipo::diaria
                                 ? QStringLiteral("del día")
                                 : QStringLiteral("antes de restaurar");
        // Stands in until contar_desde has the number, so a large file does not hold up the list.
        auto* ordenes = new QTableWidgetItem(QStringLiteral("…"));
        ordenes->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lista_->setItem(fila, col_fecha, new QTableWidgetItem(cuando));
        lista_->setItem(fila, col_ordenes, ordenes);
        lista_->setItem(fila, col_tipo, new QTableWidgetItem(tipo));
        lista_->setItem(fila, col_archivo, new QTableWidgetItem(nombre_de(copia.archivo)));
    }
    lista_->resizeColumnsToContents();
    if (boton_restaurar_)
        boton_restaurar_->setEnabled(false);
    contar_desde(0);
}

void DialogoCopias::contar_desde(std::size_t i)
{
    // Ends the chain after the last copy, and at once when there are none.
    if (i >= copias_.size())
        return;
    // One copy at a time, the next once this one is said; not waited for when the dialog goes.
    segundo_plano::ejecutar(
        this, [archivo = copias_[i].archivo] { return store::copias::contar_ordenes(archivo); },
        [this, i, vuelta = vuelta_cuenta_](segundo_plano::Resultado<std::optional<std::int64_t>> contada) {
            // The list was read again meanwhile and has started its own chain from row 0, so this
            // one stops without touching the table.
            if (vuelta != vuelta_cuenta_)
                return;
            const std::optional<std::int64_t> cantidad = contada.tomar();
            // The same round means the same copias_ and the same rows, so item i is still there. A
            // copy whose orders cannot be counted is marked as unreadable, and the chain goes on
            // to the next.
            lista_->item(static_cast<int>(i), col_ordenes)
                ->setText(cantidad ? QLocale(QLocale::Spanish).toString(static_cast<qlonglong>(*cantidad))
                                   : QStringLiteral("ilegible"));
            contar_desde(i + 1);
        });
}

// The label keeps the message inside the dialog; avisar, when given, passes it on to the caller as
// well.
void DialogoCopias::decir(const QString& texto, Aviso aviso)
{
    aviso_->setText(texto);
    if (opciones_.avisar)
        opciones_.avisar(texto, aviso);
}

void DialogoCopias::hacer_copia_ahora()
{
    // One copy at a time: giving copiador_ new work before it is joined would mix two copies.
    if (copiador_.joinable())
        return;
    boton_copiar_->setEnabled(false);
    boton_restaurar_->setEnabled(false);
    progreso_->setValue(0);
    progreso_->setVisible(true);
    aviso_->setText(QStringLiteral("Copiando la base de datos…"));
    const QTime ahora = QTime::currentTime();
    // The hour is rebuilt from its parts, without the milliseconds: 14:05:09 is 14 h, 5 min and 9
    // s, or 50709 seconds.
    const store::copias::Hora hora(std::chrono::hours(ahora.hour()) + std::chrono::minutes(ahora.minute()) +
                                   std::chrono::seconds(ahora.second()));
    // On the dialog's own thread: what it writes is never left half-written to the process's end.
    segundo_plano::ejecutar(
        this, copiador_,
        [archivo = opciones_.archivo_datos, acompanantes = opciones_.acompanantes,
         hoy = fecha_copia(QDate::currentDate()), hora, dialogo = QPointer<QObject>(this),
         progreso = progreso_](std::stop_token parar) -> std::optional<CopiaTerminada> {
            // Each way the copy can end becomes a value: a text and whether it was made, or
            // nothing when it was stopped. The clauses below go from the particular to the
            // general, so the last one takes only what the others do not.
            try {
                const fs::path copia = store::copias::hacer_copia(
                    archivo, acompanantes, hoy,
                    [dialogo, progreso](double parte) {
                        // The bar is the dialog's: there while the dialog is.
                        segundo_plano::entregar(dialogo, [progreso, parte] {
                            // The part done goes from 0 to 1 and the bar from 0 to 100: 0.5 shows
                            // 50. The cast drops decimals, so 0.999 shows 99, not a finished copy.
                            progreso->setValue(static_cast<int>(parte * 100));
                        });
                    },
                    parar, hora);
                return CopiaTerminada{QStringLiteral("Copia de seguridad hecha: %1.").arg(ruta_de(copia)),
                                      true};
            } catch (const store::LecturaInterrumpida&) {
                return std::nullopt;
            } catch (const store::copias::FalloCopia& fallo) {
                // The technical detail goes to the error output, while the dialog shows the
                // explanation meant for the user.
                std::cerr << "bruvela: copia de seguridad: " << fallo.what() << std::endl;
                return CopiaTerminada{QStringLiteral("No se hizo la copia de seguridad: %1.")
                                          .arg(QString::fromStdString(fallo.explicacion())),
                                      false};
            } catch (const std::exception& error) {
                std::cerr << "bruvela: copia de seguridad: " << error.what() << std::endl;
                return CopiaTerminada{QStringLiteral("No se hizo la copia de seguridad: ocurrió un error "
                                                     "inesperado (el detalle está en la salida de errores)."),
                                      false};
            }
        },
        [this](segundo_plano::Resultado<std::optional<CopiaTerminada>> terminada) {
            // Stopped only as the dialog goes: then there is nobody to tell.
            if (const std::optional<CopiaTerminada> dicha = terminada.tomar())
                terminar_copia(dicha->dicho, dicha->hecha);
        });
}

// Joins first, because hacer_copia_ahora, restaurar_elegida and the selection handler refuse to
// act while copiador_ is joinable. The list is then read again to show the new copy, which leaves
// restoring off until a row is chosen.
void DialogoCopias::terminar_copia(const QString& dicho, bool hecha)
{
    if (copiador_.joinable())
        copiador_.join();
    progreso_->setVisible(false);
    boton_copiar_->setEnabled(true);
    actualizar_lista();
    decir(dicho, hecha ? Aviso::nota : Aviso::error);
}

void DialogoCopias::restaurar_elegida()
{
    const int fila = lista_->currentRow();
    // Checked again here whatever state the button is in: there may be no current row, and a
    // restore must not replace the file while it is being copied.
    if (fila < 0 || fila >= static_cast<int>(copias_.size()) || copiador_.joinable())
        return;
    // Taken by value, since reading the list again replaces copias_ while this copy's name is
    // still needed for the messages.
    const store::copias::Copia copia = copias_[static_cast<std::size_t>(fila)];
    // Day and hour come from a single reading, so around midnight the name cannot pair one day
    // with the hour of another.
    const QDateTime ahora = QDateTime::currentDateTime();
    const QTime hora = ahora.time();
    // Worked out before asking because the question names the copy that will hold today's orders;
    // the same path is then passed to the restore.
    const fs::path antes = store::copias::ruta_antes_de_restaurar(
        opciones_.archivo_datos, fecha_copia(ahora.date()),
        store::copias::Hora(std::chrono::hours(hora.hour()) + std::chrono::minutes(hora.minute()) +
                            std::chrono::seconds(hora.second())));
    const QString base = nombre_de(opciones_.archivo_datos);
    // Counted aside: a large file, or one another program is writing, takes a while.
    std::optional<std::int64_t> en_copia;
    // Either count stays empty when its file cannot be read; the question then says so, and the
    // user can still go ahead.
    std::optional<std::int64_t> en_uso;
    espera::esperar(QStringLiteral("Contando las órdenes…"), [&](std::stop_token) {
        en_copia = store::copias::contar_ordenes(copia.archivo);
        en_uso = store::copias::contar_ordenes(opciones_.archivo_datos);
    });
    // One gives "1 orden"; zero and the rest take the plural, as in "0 órdenes".
    const auto contadas = [](const std::optional<std::int64_t>& cantidad) {
        if (!cantidad)
            return QStringLiteral("un número ilegible de órdenes");
        return QStringLiteral("%1 %2").arg(
            QLocale(QLocale::Spanish).toString(static_cast<qlonglong>(*cantidad)),
            *cantidad == 1 ? QStringLiteral("orden") : QStringLiteral("órdenes"));
    };
    // All the values go into one arg call: %2 is filled in both places, and a percent sign in a
    // file name is left alone. Up to this point nothing has been changed, so a refusal just
    // returns.
    if (!dialogos::preguntar(
            QStringLiteral("Restaurar copia"),
            QStringLiteral("¿Poner las órdenes de la copia %1 en lugar de las de %2?\n\nLa copia tiene %3; "
                           "%2 tiene ahora %4.\n\nLas órdenes de ahora se guardan antes en la copia %5, por "
                           "si hicieran falta.")
                .arg(nombre_de(copia.archivo), base, contadas(en_copia), contadas(en_uso), nombre_de(antes))))
        return;
    // Called once the user agrees and before the file is touched. It is also called for a restore
    // that then fails, whereas al_restaurar runs only after one that succeeds.
    if (opciones_.antes_de_restaurar)
        opciones_.antes_de_restaurar();
    try {
        espera::esperar(QStringLiteral("Restaurando la copia %1…").arg(nombre_de(copia.archivo)),
                        [&](std::stop_token) {
                            store::copias::restaurar_copia(opciones_.archivo_datos, copia.archivo, antes);
                        });
    } catch (const store::copias::FalloCopia& fallo) {
        std::cerr << "bruvela: restaurar copia: " << fallo.what() << std::endl;
        decir(QStringLiteral("No se restauró la copia: %1.").arg(QString::fromStdString(fallo.explicacion())),
              Aviso::error);
        // Read again even after a failure, so that the list shows the folder as it is now.
        actualizar_lista();
        return;
    } catch (const std::exception& error) {
        // A button of the dialog runs outside the desk's guard: nothing may reach the event loop.
        std::cerr << "bruvela: restaurar copia: " << error.what() << std::endl;
        decir(QStringLiteral(
                  "No se restauró la copia: ocurrió un error inesperado (el detalle está en la salida "
                  "de errores)."),
              Aviso::error);
        return;
    }
    if (opciones_.al_restaurar)
        opciones_.al_restaurar();
    // Brings in the copy just made of the earlier orders, so it is in the list by the time the
    // message names it.
    actualizar_lista();
    decir(QStringLiteral("Se restauró la copia %1; las órdenes de antes quedaron en %2.")
              .arg(nombre_de(copia.archivo), ruta_de(antes)),
          Aviso::nota);
}

void DialogoCopias::abrir_carpeta()
{
    try {
        // The folder is prepared first, so that the button also serves before any copy has been
        // made.
        const fs::path carpeta = store::copias::preparar_carpeta(opciones_.archivo_datos);
        // The viewer gets an absolute path, so opening the folder does not depend on the directory
        // it runs in.
        if (!abrir_con_visor(fs::absolute(carpeta).string()))
            decir(QStringLiteral("No se pudo abrir la carpeta %1.")
                      .arg(QString::fromStdString(carpeta.string())),
                  Aviso::error);
    } catch (const store::copias::FalloCopia& fallo) {
        decir(QStringLiteral("No se abrió la carpeta: %1.").arg(QString::fromStdString(fallo.explicacion())),
              Aviso::error);
    }
}
