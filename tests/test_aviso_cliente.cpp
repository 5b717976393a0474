// "Avisar al cliente": the link a fake browser receives, its message read back, and what the history keeps.
#include "escritorio_prueba.h"
#include "visor_falso.h"

#include "store/almacen.h"
#include "store/detalles.h"

#include <QLabel>
#include <QUrl>
#include <QUrlQuery>

#include <chrono>
#include <optional>
#include <string>

using namespace std::chrono_literals;

namespace {

class AvisoAlCliente : public EscritorioPrueba {
protected:
    std::int64_t guardar(const char* nombre, const char* estado, store::Detalles detalles)
    {
        const auto almacen = store::abrir_almacen("midata.db");
        almacen->crear_si_falta({});
        store::Registro registro;
        registro.nombre = nombre;
        registro.producto = "Celular";
        registro.marca = "Moto G";
        registro.estado = estado;
        registro.monto = std::string("45000");
        const std::int64_t id = almacen->insertar(registro);
        almacen->guardar_detalles(id, detalles);
        return id;
    }

    void avisar(std::int64_t id)
    {
        const std::optional<int> fila = modelo->fila_de_id(id);
        ASSERT_TRUE(fila);
        elegir_fila(*fila);
        pulsar_atajo();
    }

    // Ctrl+Mayús+A with the focus in the client's name, as a clerk at the form would.
    void pulsar_atajo()
    {
        ventana->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(ventana));
        QTest::keyClick(nombre_entry, Qt::Key_A, Qt::ControlModifier | Qt::ShiftModifier);
    }

    QString mensaje() const { return widget<QLabel>("mensaje_label")->text(); }

    VisorFalso visor{directorio.ruta() / "bin"};
};

store::Detalles con_telefono(const char* telefono, const char* correo = "")
{
    store::Detalles detalles;
    detalles.telefono = telefono;
    detalles.correo = correo;
    return detalles;
}

} // namespace

TEST_F(AvisoAlCliente, AMobileGetsItsStatusMessageOnWhatsAppAndTheHistoryKeepsIt)
{
    const std::int64_t id = guardar("María & José #2 Ñandú", "REPARADO", con_telefono("11 15-2233-4455"));
    iniciar();
    avisar(id);

    const std::optional<std::string> abierto = visor.esperar(10s);
    ASSERT_TRUE(abierto);
    // The record: the folder, the count of arguments, then the one argument, the link.
    const QStringList lineas = QString::fromStdString(*abierto).split(QLatin1Char('\n'));
    ASSERT_GE(lineas.size(), 3);
    EXPECT_EQ(lineas[1], QStringLiteral("1"));
    const QUrl enlace(lineas[2], QUrl::StrictMode);
    ASSERT_TRUE(enlace.isValid()) << lineas[2].toStdString();
    EXPECT_EQ(enlace.scheme(), QStringLiteral("https"));
    EXPECT_EQ(enlace.host(), QStringLiteral("wa.me"));
    EXPECT_EQ(enlace.path(), QStringLiteral("/5491122334455")) << "an Argentine mobile: 54 9, no 15";
    const QString texto = QUrlQuery(enlace).queryItemValue(QStringLiteral("text"), QUrl::FullyDecoded);
    EXPECT_TRUE(texto.contains(QStringLiteral("María & José #2 Ñandú"))) << texto.toStdString();
    EXPECT_TRUE(texto.contains(QStringLiteral("#%1").arg(id))) << texto.toStdString();
    EXPECT_FALSE(QUrlQuery(enlace).hasQueryItem(QStringLiteral("José"))) << "the \"&\" stays in the text";

    EXPECT_TRUE(mensaje().startsWith(QStringLiteral("Aviso por WhatsApp a "))) << mensaje().toStdString();
    const auto almacen = store::abrir_almacen("midata.db");
    const auto detalles = almacen->leer_detalles(id);
    ASSERT_TRUE(detalles && detalles->aviso);
    EXPECT_EQ(detalles->aviso->via, "WhatsApp");
    EXPECT_EQ(detalles->aviso->estado, "REPARADO");
    EXPECT_EQ(almacen->historial_detalles(id).front().despues, "WhatsApp · REPARADO");
}

TEST_F(AvisoAlCliente, WithoutAMobileTheMailOpensOrNothingIsSentAndWhyIsSaid)
{
    struct Caso {
        const char* descripcion;
        store::Detalles detalles;
        const char* abre;    // how the link starts; nullptr when nothing opens
        const char* se_dice; // on the message line
    };
    const Caso casos[] = {
        {"a landline and an e-mail: the mail", con_telefono("011 4567-8901", "ana@example.com"),
         "mailto:ana@example.com?", "Aviso por Correo a ana@example.com"},
        {"a landline alone: nothing, and why", con_telefono("011 4567-8901"), nullptr, "teléfono fijo"},
        {"no way to reach the client", store::Detalles{}, nullptr, "No se avisó al cliente de la orden"},
    };
    std::vector<std::int64_t> ids;
    for (const Caso& caso : casos)
        ids.push_back(guardar("Ana", "REPARADO", caso.detalles));
    iniciar();
    for (std::size_t i = 0; i < std::size(casos); ++i) {
        const Caso& caso = casos[i];
        std::filesystem::remove(visor.registro());
        tree->clearSelection();
        avisar(ids[i]);
        EXPECT_TRUE(mensaje().contains(QString::fromUtf8(caso.se_dice)))
            << caso.descripcion << ": " << mensaje().toStdString();
        if (caso.abre) {
            const std::optional<std::string> abierto = visor.esperar(10s);
            ASSERT_TRUE(abierto) << caso.descripcion;
            EXPECT_NE(abierto->find(caso.abre), std::string::npos) << caso.descripcion << ": " << *abierto;
        } else {
            EXPECT_FALSE(visor.esperar(300ms)) << caso.descripcion;
            const auto detalles = store::abrir_almacen("midata.db")->leer_detalles(ids[i]);
            EXPECT_FALSE(detalles && detalles->aviso) << caso.descripcion << ": nothing sent, nothing kept";
        }
    }
}

TEST_F(AvisoAlCliente, NothingChosenTellsToChooseFirst)
{
    guardar("Ana", "REPARADO", con_telefono("11 15-2233-4455"));
    iniciar();
    pulsar_atajo();
    EXPECT_TRUE(mensaje().contains(QStringLiteral("elija antes la orden"))) << mensaje().toStdString();
    EXPECT_FALSE(visor.esperar(300ms));
}
