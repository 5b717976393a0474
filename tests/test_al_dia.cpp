// Two desks on one set of orders: what one stores shows at the other without a reload, and a server
// that cannot be reached leaves the desk open and waiting for it.
#include "desk/dialogos/acceso_servidor.h"
#include "escritorio_prueba.h"
#include "rol_con_clave.h"
#include "servidor_postgres.h"

#include "store/almacen.h"

#include <QHeaderView>
#include <QLabel>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>

namespace {

// A libpq service file holding one service, its keywords one a line, as the setting gives them.
void escribir_servicio(const std::filesystem::path& archivo, const std::string& nombre,
                       const std::string& ajuste)
{
    std::ofstream escrito(archivo);
    escrito << "[" << nombre << "]\n";
    std::istringstream claves(ajuste);
    for (std::string par; claves >> par;)
        escrito << par << "\n";
}

class AlDia : public EscritorioPrueba {
protected:
    // Lets the window's loop run until the condition holds, for a while at most.
    static bool esperar(const std::function<bool()>& condicion, int ms = 2000)
    {
        return QTest::qWaitFor(condicion, ms);
    }

    QString mensaje() const { return widget<QLabel>("mensaje_label")->text(); }
    QString cantidad() const { return widget<QLabel>("cantidad_label")->text(); }
    QLineEdit* busqueda() const { return widget<QLineEdit>("busqueda_entry"); }

    std::unique_ptr<store::Almacen> otro_puesto = store::abrir_almacen("midata.db");
};

store::Registro orden(const std::string& nombre, const std::string& estado = "POR REVISAR")
{
    store::Registro registro;
    registro.nombre = nombre;
    registro.producto = "TV";
    registro.fecha = "2026-12-15";
    registro.marca = "Sony";
    registro.falla = "No enciende";
    registro.estado = estado;
    registro.monto = std::string("100");
    return registro;
}

TEST_F(AlDia, WhatAnotherDeskStoresShowsHereKeepingTheChoiceTheSortAndTheSearch)
{
    for (const char* nombre : {"Ana", "Beto", "Carla", "Anabel"})
        guardar_orden(nombre);
    iniciar();
    escritorio->terminar_carga();
    // Sorted by name, backwards, narrowed to "an", the order of Anabel chosen, and typing in the form.
    tree->horizontalHeader()->setSortIndicator(store::Nombre, Qt::DescendingOrder);
    busqueda()->setText(QStringLiteral("an"));
    escritorio->aplicar_busqueda();
    const auto fila_anabel = modelo->fila_de_id(4);
    ASSERT_TRUE(fila_anabel);
    elegir_fila(*fila_anabel);
    falla_entry->setText(QStringLiteral("Se apaga sola"));

    otro_puesto->insertar(orden("Mariana"));
    otro_puesto->insertar(orden("Zoe"));
    ASSERT_TRUE(esperar([&] { return modelo->fila_de_id(5).has_value(); })) << "the new order never showed";
    EXPECT_FALSE(modelo->fila_de_id(6)) << "the search field still narrows the list";
    QStringList nombres;
    for (int fila = 0; fila < modelo->rowCount(); ++fila)
        nombres << modelo->texto(fila, store::Nombre);
    EXPECT_EQ(nombres, (QStringList{"Mariana", "Anabel", "Ana"}));
    EXPECT_EQ(escritorio->fila_elegida(), modelo->fila_de_id(4));
    EXPECT_EQ(falla_entry->text(), QStringLiteral("Se apaga sola"));
    EXPECT_EQ(busqueda()->text(), QStringLiteral("an"));
    EXPECT_EQ(cantidad(), QStringLiteral("3 de 6 órdenes"));
    EXPECT_EQ(total_entry->text(), QStringLiteral("299.00")) << "the total of what is shown";
}

TEST_F(AlDia, TheChosenOrderFollowsWhatAnotherDeskDidToIt)
{
    struct Caso {
        const char* descripcion;
        std::function<void(store::Almacen&)> hacer;
        QString estado_mostrado;
        QString mensaje;
        QString escrito = {}; // typed in the fault's field before the other desk writes; empty for none
    };
    const auto reparada = [](store::Almacen& otro) {
        store::Registro cambiada = orden("Ana", "REPARADO");
        cambiada.id = 1;
        otro.actualizar(cambiada);
    };
    const Caso casos[] = {
        {"changed there, typed here: the typing stays and the clerk is told", reparada,
         QStringLiteral("POR REVISAR"),
         QStringLiteral("La orden #1 se modificó en otro equipo; lo que usted escribió sigue aquí y, al "
                        "guardar, se le preguntará qué queda."),
         QStringLiteral("Se apaga sola")},
        {"changed there, untouched here: the form shows it as stored",
         [](store::Almacen& otro) {
             store::Registro cambiada = orden("Ana", "REPARADO");
             cambiada.id = 1;
             otro.actualizar(cambiada);
         },
         QStringLiteral("REPARADO"),
         QStringLiteral("La orden #1 se modificó en otro equipo; se muestra como quedó.")},
        {"deleted there", [](store::Almacen& otro) { otro.eliminar(1); }, QStringLiteral("POR REVISAR"),
         QStringLiteral("La orden #1 se eliminó en otro equipo.")},
    };
    for (const Caso& caso : casos) {
        SCOPED_TRACE(caso.descripcion);
        std::filesystem::remove("midata.db");
        otro_puesto = store::abrir_almacen("midata.db");
        otro_puesto->crear_si_falta({});
        otro_puesto->insertar(orden("Ana"));
        iniciar();
        escritorio->terminar_carga();
        elegir_fila(0);
        ASSERT_EQ(estado_combobox->currentText(), QStringLiteral("POR REVISAR"));
        if (!caso.escrito.isEmpty())
            falla_entry->setText(caso.escrito);
        caso.hacer(*otro_puesto);
        EXPECT_TRUE(esperar([&] { return mensaje() == caso.mensaje; })) << mensaje().toStdString();
        EXPECT_EQ(estado_combobox->currentText(), caso.estado_mostrado);
        if (!caso.escrito.isEmpty()) {
            EXPECT_EQ(falla_entry->text(), caso.escrito);
        }
        cerrar();
    }
}

// Every change heard is listed afresh on a thread: on a server, always on the same kept session rather
// than on a connection made for each (a process on the server, and on a LAN a TLS handshake, each time).
TEST_F(AlDia, OnAServerTheListingsReadAsideKeepOneSession)
{
    EXIGIR_SERVIDOR_POSTGRES();
    const std::string base = servidor_postgres::crear_base();
    otro_puesto = store::abrir_almacen(base);
    otro_puesto->crear_si_falta({});
    otro_puesto->insertar(orden("Ana"));
    // Named, to tell this desk's sessions from the other desk's.
    escritorio = std::make_unique<Escritorio>(base + " application_name=puesto_a_prueba");
    ventana = escritorio->ventana();
    ventana->show();
    modelo = modelo_de(*escritorio);
    escritorio->terminar_carga();
    const auto sesiones = [&] {
        return servidor_postgres::consultar(
                   base, "SELECT string_agg(pid::text, ',' ORDER BY pid) "
                         "FROM pg_stat_activity WHERE application_name = 'puesto_a_prueba'")
            .value_or("");
    };
    ASSERT_TRUE(esperar([&] { return modelo->seguimiento() != nullptr; })) << "the details were never read";
    const std::string al_empezar = sesiones();
    EXPECT_EQ(std::count(al_empezar.begin(), al_empezar.end(), ',') + 1, 4)
        << "the window's, the watcher's, the reader's and the details' reader's: " << al_empezar;
    for (const char* nombre : {"Beto", "Carla", "Dora"}) {
        SCOPED_TRACE(nombre);
        const std::int64_t id = otro_puesto->insertar(orden(nombre));
        ASSERT_TRUE(esperar([&] { return modelo->fila_de_id(id).has_value(); }))
            << "the new order never showed";
        EXPECT_EQ(sesiones(), al_empezar);
    }
}

// The server goes through a service file, rewritten as the test goes: first at a folder where nobody
// listens, then at the real server, the desk's setting unchanged.
TEST_F(AlDia, ADeskStartedWithTheServerDownOpensSaysWhyAndListsOnceItIsBack)
{
    EXIGIR_SERVIDOR_POSTGRES();
    const std::string base = servidor_postgres::crear_base();
    const auto servicio = std::filesystem::absolute("servicios.conf");
    const auto apuntar = [&](const std::string& ajuste) { escribir_servicio(servicio, "taller", ajuste); };
    apuntar("host=/nonexistent dbname=taller");
    setenv("PGSERVICEFILE", servicio.c_str(), 1);
    escritorio = std::make_unique<Escritorio>("service=taller");
    ventana = escritorio->ventana();
    ventana->show();
    modelo = modelo_de(*escritorio);
    EXPECT_TRUE(mensaje().startsWith(QStringLiteral("No hay conexión con el servidor del taller: ")))
        << mensaje().toStdString();
    EXPECT_EQ(cantidad(), QStringLiteral("Sin conexión"));

    store::abrir_almacen(base)->crear_si_falta({});
    store::abrir_almacen(base)->insertar(orden("Ana"));
    apuntar(base);
    EXPECT_TRUE(esperar([&] { return modelo->rowCount() == 1; }, 5000));
    EXPECT_EQ(mensaje(), QStringLiteral("Conectado con el servidor del taller."));
    EXPECT_EQ(cantidad(), QStringLiteral("1 orden"));
    unsetenv("PGSERVICEFILE");
}

// A server that takes the connection and never answers (stopped, or a machine gone half-way): past a
// second the start says what it waits for, and "Cancelar" opens the window without it, long before the
// connection would give up; once the server answers, the list comes.
TEST_F(AlDia, AStartWaitingForASilentServerCanOpenTheWindowWithoutIt)
{
    EXIGIR_SERVIDOR_POSTGRES();
    const std::string base = servidor_postgres::crear_base();
    store::abrir_almacen(base)->crear_si_falta({});
    store::abrir_almacen(base)->insertar(orden("Ana"));
    const int callado = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in direccion{};
    direccion.sin_family = AF_INET;
    direccion.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(bind(callado, reinterpret_cast<sockaddr*>(&direccion), sizeof direccion), 0);
    ASSERT_EQ(listen(callado, 8), 0);
    socklen_t largo = sizeof direccion;
    getsockname(callado, reinterpret_cast<sockaddr*>(&direccion), &largo);
    const auto servicio = std::filesystem::absolute("servicios.conf");
    const auto apuntar = [&](const std::string& ajuste) { escribir_servicio(servicio, "taller", ajuste); };
    apuntar("host=127.0.0.1 port=" + std::to_string(ntohs(direccion.sin_port)) + " dbname=taller");
    setenv("PGSERVICEFILE", servicio.c_str(), 1);

    // The program first tries the server for its password, then opens the window: each wait can be left.
    for (const bool probada : {false, true}) {
        SCOPED_TRACE(probada ? "tried first" : "opened at once");
        escritorio.reset();
        guion.cancelar_progreso();
        const auto antes = std::chrono::steady_clock::now();
        const bool esperar = !probada || preparar_acceso("service=taller");
        EXPECT_FALSE(esperar && probada);
        escritorio = std::make_unique<Escritorio>("service=taller", QDate::currentDate(), esperar);
        const auto esperado = std::chrono::steady_clock::now() - antes;
        ventana = escritorio->ventana();
        ventana->show();
        modelo = modelo_de(*escritorio);
        EXPECT_LT(esperado, std::chrono::seconds(5)) << "the start waited for the connection to give up";
        EXPECT_EQ(cantidad(), QStringLiteral("Sin conexión"));
        EXPECT_TRUE(mensaje().startsWith(QStringLiteral("No hay conexión con el servidor del taller: ")))
            << mensaje().toStdString();
    }

    close(callado);
    apuntar(base);
    EXPECT_TRUE(esperar([&] { return modelo->rowCount() == 1; }, 20000)) << mensaje().toStdString();
    EXPECT_EQ(cantidad(), QStringLiteral("1 orden"));
    unsetenv("PGSERVICEFILE");
}

// Started while the server was down, the desk never heard that it wants a password: once it answers
// asking for one, the desk asks the clerk, once, and connects with what was typed.
TEST_F(AlDia, ADeskThatReconnectsToAServerAskingForAPasswordAsksOnceAndConnects)
{
    EXIGIR_SERVIDOR_POSTGRES();
    const std::string base = servidor_postgres::crear_base();
    store::abrir_almacen(base)->crear_si_falta({});
    store::abrir_almacen(base)->insertar(orden("Ana"));
    const std::string clave = rol_con_clave::crear(base);
    servidor_postgres::ejecutar_sql(base, std::string("GRANT ALL ON ALL TABLES IN SCHEMA public TO ") +
                                              rol_con_clave::nombre);
    servidor_postgres::ejecutar_sql(base, std::string("GRANT ALL ON ALL SEQUENCES IN SCHEMA public TO ") +
                                              rol_con_clave::nombre);
    const auto servicio = std::filesystem::absolute("servicios.conf");
    const auto apuntar = [&](const std::string& ajuste) {
        escribir_servicio(servicio, "taller_con_clave", ajuste);
    };
    apuntar("host=/nonexistent dbname=taller");
    setenv("PGSERVICEFILE", servicio.c_str(), 1);
    escritorio = std::make_unique<Escritorio>("service=taller_con_clave");
    ventana = escritorio->ventana();
    ventana->show();
    modelo = modelo_de(*escritorio);
    EXPECT_EQ(cantidad(), QStringLiteral("Sin conexión"));

    guion.olvidar();
    guion.responder_contrasena(dialogos::Contrasena{QString::fromStdString(clave), false});
    apuntar(rol_con_clave::con_usuario(base, rol_con_clave::nombre));
    EXPECT_TRUE(esperar([&] { return modelo->rowCount() == 1; }, 15000)) << mensaje().toStdString();
    EXPECT_EQ(mensaje(), QStringLiteral("Conectado con el servidor del taller."));
    ASSERT_EQ(guion.mostrados().size(), 1u);
    EXPECT_EQ(guion.mostrados().front().tipo, dialogos::Tipo::contrasena);
    unsetenv("PGSERVICEFILE");
}

} // namespace
