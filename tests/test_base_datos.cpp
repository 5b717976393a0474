// Choosing the store: the command line, the setting remembered per folder, the "Base de datos" part of
// the ⚙ dialog with its connection test and copy, and `bruvela --copiar-a` as a user runs it.
#include "escritorio_prueba.h"
#include "puerto_cerrado.h"
#include "rol_con_clave.h"
#include "servidor_postgres.h"

#include "app/opciones.h"
#include "desk/dialogos/base_recordada.h"
#include "desk/dialogos/taller.h"
#include "desk/ventana/etiqueta_acotada.h"
#include "store/almacen.h"

#include <QCoreApplication>
#include <QDir>
#include <QEvent>
#include <QLabel>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QToolButton>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// Whether a widget was ever shown, however briefly.
struct VistoAlgunaVez : QObject {
    bool visto = false;
    bool eventFilter(QObject*, QEvent* evento) override
    {
        visto = visto || evento->type() == QEvent::ShowToParent;
        return false;
    }
};

std::string leer_bytes(const char* archivo)
{
    std::ifstream entrada(archivo, std::ios::binary);
    return {std::istreambuf_iterator<char>(entrada), {}};
}

// The program's settings go to a folder of the test's own, never the user's.
class AjustesPropios {
public:
    AjustesPropios()
    {
        QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, carpeta_.path());
        QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, carpeta_.path());
    }
    QString archivo() const { return carpeta_.filePath(QStringLiteral("Bruvela/Bruvela.conf")); }

private:
    QTemporaryDir carpeta_;
};

struct ServidorEnCampos {
    std::string host;
    int puerto;
    std::string base;
    std::string usuario;
};

// "host=/tmp/x dbname=prueba_3 user=bruvela" split into the dialog's fields.
ServidorEnCampos campos_de(const std::string& ajuste)
{
    const auto valor = [&](const std::string& clave) {
        const std::size_t desde = ajuste.find(clave + "=") + clave.size() + 1;
        return ajuste.substr(desde, ajuste.find(' ', desde) - desde);
    };
    return {valor("host"), 5432, valor("dbname"), valor("user")};
}

// The program itself, started without a screen from the current directory.
void arrancar_programa(QProcess& programa, const QStringList& argumentos)
{
    QProcessEnvironment entorno = QProcessEnvironment::systemEnvironment();
    entorno.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    // Qt's own warning about a missing one would be a second line on stderr.
    entorno.insert(QStringLiteral("XDG_RUNTIME_DIR"), QDir::currentPath());
    programa.setProcessEnvironment(entorno);
    programa.start(QCoreApplication::applicationDirPath() + QStringLiteral("/bruvela"), argumentos);
}

} // namespace

TEST(LineaDeOrdenes, TheOptionsAreReadWithTheirValues)
{
    struct Caso {
        const char* descripcion;
        QStringList argumentos;
        Opciones esperadas;
        const char* error;
    };
    const Caso casos[] = {
        {"nothing given opens the folder's own file", {}, {}, nullptr},
        {"a connection string after --base chooses the server",
         {"--base", "host=servidor dbname=taller user=caja"},
         {"host=servidor dbname=taller user=caja", std::nullopt, false},
         nullptr},
        {"a URI joined with an equals sign",
         {"--base=postgresql://caja@servidor/taller"},
         {"postgresql://caja@servidor/taller", std::nullopt, false},
         nullptr},
        {"a service name", {"--base", "service=taller"}, {"service=taller", std::nullopt, false}, nullptr},
        {"a file's path", {"--base", "/srv/otro.db"}, {"/srv/otro.db", std::nullopt, false}, nullptr},
        {"the copy and the menu's folder together",
         {"--documentos", "--copiar-a", "service=taller"},
         {std::nullopt, "service=taller", true},
         nullptr},
        {"options Qt or others read are left alone",
         {"-style", "fusion", "--base", "a.db"},
         {"a.db", std::nullopt, false},
         nullptr},
        {"--base without its value is refused", {"--base"}, {}, "--base pide una conexión o un archivo"},
        {"--copiar-a with an empty value is refused",
         {"--copiar-a="},
         {},
         "--copiar-a pide una conexión o un archivo"},
        {"--base twice is refused", {"--base", "a.db", "--base=b.db"}, {}, "--base se dio más de una vez"},
        {"a mistyped option is refused as typed, not read as no option at all",
         {"--bse", "host=servidor dbname=taller"},
         {},
         "opción desconocida: --bse (las opciones son --base, --copiar-a, --documentos y --help)"},
        {"an argument that is no option is refused",
         {"host=servidor"},
         {},
         "argumento inesperado: host=servidor (las opciones son --base, --copiar-a, --documentos y --help)"},
        {"a value after a switch is refused", {"--documentos=sí"}, {}, "--documentos no lleva valor"},
        {"--help asks for the help and ends nothing itself",
         {"--help"},
         {std::nullopt, std::nullopt, false, true},
         nullptr},
        {"-h is --help", {"-h"}, {std::nullopt, std::nullopt, false, true}, nullptr},
        {"Qt's options that Qt left, with their values, are let through",
         {"-platform", "offscreen", "-display", ":0", "-reverse", "-qwindowgeometry=800x600", "--base",
          "a.db"},
         {"a.db", std::nullopt, false},
         nullptr},
    };
    for (const Caso& caso : casos) {
        const QStringList argumentos = QStringList{QStringLiteral("bruvela")} + caso.argumentos;
        try {
            EXPECT_EQ(leer_opciones(argumentos), caso.esperadas) << caso.descripcion;
            EXPECT_EQ(caso.error, nullptr) << caso.descripcion;
        } catch (const OpcionInvalida& error) {
            EXPECT_STREQ(error.what(), caso.error ? caso.error : "") << caso.descripcion;
        }
    }
}

// As a user runs it: the help, or a line that is refused, ends the program at once, with no window and
// nothing opened.
TEST(LineaDeOrdenes, TheHelpOrARefusedLineEndsTheProgramWithoutAWindow)
{
    struct Caso {
        const char* descripcion;
        QStringList argumentos;
        int salida;
        const char* dicho;
    };
    const Caso casos[] = {
        {"--help prints the usage on standard output", {"--help"}, 0, "Uso: bruvela [opciones]\n"},
        {"a mistyped option is one line on standard error",
         {"--bse", "host=servidor"},
         2,
         "bruvela: opción desconocida: --bse (las opciones son --base, --copiar-a, --documentos y --help)\n"},
    };
    for (const Caso& caso : casos) {
        DirectorioTemporal carpeta;
        // A folder it could open its window in, which would keep it running.
        copiar_imagenes();
        QProcess programa;
        arrancar_programa(programa, caso.argumentos);
        if (!programa.waitForFinished(30000)) {
            ADD_FAILURE() << caso.descripcion << ": the program kept running";
            programa.kill();
            programa.waitForFinished();
            continue;
        }
        EXPECT_EQ(programa.exitCode(), caso.salida) << caso.descripcion;
        const QString salida = QString::fromUtf8(programa.readAllStandardOutput());
        const QString errores = QString::fromUtf8(programa.readAllStandardError());
        if (caso.salida == 0) {
            EXPECT_TRUE(salida.startsWith(QString::fromUtf8(caso.dicho))) << salida.toStdString();
            EXPECT_EQ(errores, QString()) << caso.descripcion;
        } else {
            EXPECT_EQ(errores, QString::fromUtf8(caso.dicho)) << caso.descripcion;
        }
        EXPECT_FALSE(std::filesystem::exists("midata.db")) << caso.descripcion;
    }
}

TEST(BaseRecordada, EachFolderRemembersItsOwnStoreAndTheCommandLineWins)
{
    AjustesPropios ajustes;
    const std::string servidor = armar_conexion({"192.168.1.10", 5432, "taller", "caja"});
    recordar_base(QStringLiteral("/home/ana/Bruvela"), servidor);
    recordar_base(QStringLiteral("/home/ana/Otro taller"), std::string("service=otro"));
    recordar_base(QStringLiteral("/home/ana/Otro taller"), std::nullopt);
    struct Caso {
        const char* descripcion;
        std::optional<std::string> de_linea;
        QString carpeta;
        std::string esperada;
    };
    const Caso casos[] = {
        {"a folder set to the server opens it", std::nullopt, "/home/ana/Bruvela", servidor},
        {"a folder never set opens its own file", std::nullopt, "/home/ana", "midata.db"},
        {"a folder set back to its own file opens it", std::nullopt, "/home/ana/Otro taller", "midata.db"},
        {"--base wins over what the folder remembers", "service=prueba", "/home/ana/Bruvela",
         "service=prueba"},
    };
    for (const Caso& caso : casos)
        EXPECT_EQ(elegir_base(caso.de_linea, caso.carpeta), caso.esperada) << caso.descripcion;
    std::ifstream escrito(ajustes.archivo().toStdString());
    EXPECT_TRUE(escrito.is_open());
}

TEST(BaseRecordada, TheServersFieldsMakeASettingThatReadsBackAndNamesTheServer)
{
    struct Caso {
        const char* descripcion;
        ServidorTaller campos;
        std::string ajuste;
        QString titulo;
    };
    const Caso casos[] = {
        {"the usual port is left out",
         {"192.168.1.10", 5432, "taller", "caja"},
         "host='192.168.1.10' dbname='taller' user='caja'",
         "Aplicación BRUVELA — servidor del taller en 192.168.1.10"},
        {"another port is kept",
         {"servidor", 5433, "taller", "caja"},
         "host='servidor' port=5433 dbname='taller' user='caja'",
         "Aplicación BRUVELA — servidor del taller en servidor"},
        {"quotes and spaces are escaped",
         {"servidor", 5432, "el taller", "o'neil"},
         "host='servidor' dbname='el taller' user='o\\'neil'",
         "Aplicación BRUVELA — servidor del taller en servidor"},
        {"no user leaves libpq's own",
         {"servidor", 5432, "taller", ""},
         "host='servidor' dbname='taller'",
         "Aplicación BRUVELA — servidor del taller en servidor"},
    };
    for (const Caso& caso : casos) {
        EXPECT_EQ(armar_conexion(caso.campos), caso.ajuste) << caso.descripcion;
        EXPECT_EQ(leer_conexion(caso.ajuste), caso.campos) << caso.descripcion;
        EXPECT_EQ(titulo_ventana(caso.ajuste), caso.titulo) << caso.descripcion;
    }
    struct Otro {
        const char* descripcion;
        std::string ajuste;
        QString titulo;
    };
    const Otro otros[] = {
        {"the folder's own file", "midata.db", "Aplicación BRUVELA"},
        {"another file", "/srv/otro.db", "Aplicación BRUVELA — otro.db"},
        {"a URI", "postgresql://caja@192.168.1.10/taller",
         "Aplicación BRUVELA — servidor del taller en 192.168.1.10"},
        {"a service", "service=taller", "Aplicación BRUVELA — servidor del taller (taller)"},
    };
    for (const Otro& otro : otros) {
        EXPECT_EQ(titulo_ventana(otro.ajuste), otro.titulo) << otro.descripcion;
        EXPECT_EQ(leer_conexion(otro.ajuste), std::nullopt) << otro.descripcion;
    }
}

class BaseDatos : public EscritorioPrueba {
protected:
    void abrir_dialogo()
    {
        // A dialog just closed is gone only once its deletion is delivered.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        widget<QToolButton>("boton_taller")->click();
        dialogo = ventana->findChild<DialogoTaller*>();
        ASSERT_TRUE(dialogo);
    }
    template <typename T> T* parte(const char* nombre) const
    {
        return dialogo->findChild<T*>(QString::fromLatin1(nombre));
    }
    void llenar(const ServidorEnCampos& campos)
    {
        parte<QRadioButton>("base_servidor")->click();
        for (const auto& [nombre, valor] :
             {std::pair{"servidor_host", campos.host}, std::pair{"servidor_base", campos.base},
              std::pair{"servidor_usuario", campos.usuario}}) {
            auto* campo = parte<QLineEdit>(nombre);
            campo->selectAll();
            campo->del();
            escribir(campo, QString::fromStdString(valor));
        }
        parte<QSpinBox>("servidor_puerto")->setValue(campos.puerto);
    }
    QString resultado() const { return parte<QLabel>("resultado_conexion")->text(); }

    AjustesPropios ajustes;
    DialogoTaller* dialogo = nullptr;
};

TEST_F(BaseDatos, TheDialogRemembersTheChoiceForThisFolderAndSaysWhenItTakesEffect)
{
    iniciar();
    guion.al_mostrar(
        [](const dialogos::Mostrado& mostrado) { ADD_FAILURE() << mostrado.texto.toStdString(); });
    abrir_dialogo();
    EXPECT_TRUE(parte<QRadioButton>("base_local")->isChecked());
    EXPECT_FALSE(parte<QLabel>("nota_base")->isVisibleTo(dialogo));
    llenar({"192.168.1.10", 5433, "taller", "caja"});
    EXPECT_TRUE(parte<QLabel>("nota_base")->isVisibleTo(dialogo));
    widget<QPushButton>("boton_guardar_taller")->click();
    EXPECT_EQ(leer_base_recordada(QDir::currentPath()),
              "host='192.168.1.10' port=5433 dbname='taller' user='caja'");

    abrir_dialogo();
    EXPECT_TRUE(parte<QRadioButton>("base_servidor")->isChecked());
    EXPECT_EQ(parte<QLineEdit>("servidor_host")->text(), QStringLiteral("192.168.1.10"));
    EXPECT_EQ(parte<QSpinBox>("servidor_puerto")->value(), 5433);
    parte<QRadioButton>("base_local")->click();
    widget<QPushButton>("boton_guardar_taller")->click();
    EXPECT_EQ(leer_base_recordada(QDir::currentPath()), std::nullopt);
}

// Choosing the server, trying it and what the try says leave every field and button where it was.
TEST_F(BaseDatos, TheFieldsStayWhereTheyAreWhateverThePanelShowsOrSays)
{
    iniciar();
    abrir_dialogo();
    const auto lugares = [&] {
        // Whatever waits to be laid out is, as it would be before the user sees it.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        std::vector<std::string> dichos{"dialog " + std::to_string(dialogo->width()) + "x" +
                                        std::to_string(dialogo->height())};
        for (const char* nombre :
             {"nombre_taller", "condiciones_taller", "base_local", "base_servidor", "servidor_host",
              "servidor_usuario", "boton_probar_conexion", "boton_copiar_servidor", "boton_guardar_taller"}) {
            const auto* w = parte<QWidget>(nombre);
            const QPoint donde = w->mapTo(dialogo, QPoint(0, 0));
            dichos.push_back(std::string(nombre) + " at " + std::to_string(donde.x()) + "," +
                             std::to_string(donde.y()) + " " + std::to_string(w->width()) + "x" +
                             std::to_string(w->height()));
        }
        return dichos;
    };
    const QString largo = QStringLiteral("No se pudo conectar: ") +
                          QStringLiteral("could not connect to server: Connection refused\n").repeated(12);
    struct Paso {
        const char* descripcion;
        std::function<void()> hacer;
    };
    const Paso pasos[] = {
        {"choosing the server", [&] { parte<QRadioButton>("base_servidor")->click(); }},
        {"typing its details",
         [&] {
             llenar({"127.0.0.1", puerto_cerrado(), "taller", "bruvela"});
         }},
        {"trying it and being refused at a closed port",
         [&] {
             parte<QPushButton>("boton_probar_conexion")->click();
             QTRY_VERIFY_WITH_TIMEOUT(parte<QPushButton>("boton_probar_conexion")->isEnabled(), 15000);
             EXPECT_TRUE(resultado().startsWith(QStringLiteral("127.0.0.1 rechazó la conexión")))
                 << resultado().toStdString();
         }},
        {"an answer too long for its lines",
         [&] {
             auto* dicho = dynamic_cast<EtiquetaAcotada*>(parte<QLabel>("resultado_conexion"));
             ASSERT_TRUE(dicho);
             dicho->setText(largo);
             EXPECT_TRUE(dicho->cortada());
             EXPECT_EQ(dicho->text(), largo) << "the whole answer stays, for its tooltip";
         }},
        {"going back to this computer's file", [&] { parte<QRadioButton>("base_local")->click(); }},
    };
    const std::vector<std::string> antes = lugares();
    for (const Paso& paso : pasos) {
        paso.hacer();
        EXPECT_EQ(lugares(), antes) << paso.descripcion;
    }
}

TEST_F(BaseDatos, TryingTheConnectionSaysOkWithTheVersionOrTheCauseInPlainWords)
{
    EXIGIR_SERVIDOR_POSTGRES();
    const std::string base = servidor_postgres::crear_base();
    const std::string clave = rol_con_clave::crear(base);
    const ServidorEnCampos propio = campos_de(base);
    struct Caso {
        const char* descripcion;
        ServidorEnCampos campos;
        std::vector<std::optional<dialogos::Contrasena>> contrasenas;
        const char* dicho;
        int preguntas;
    };
    const Caso casos[] = {
        {"a running server connects", propio, {}, "Conexión correcta: PostgreSQL ", 0},
        {"a closed port is refused",
         {"127.0.0.1", puerto_cerrado(), "taller", "bruvela"},
         {},
         "127.0.0.1 rechazó la conexión: no hay un servidor PostgreSQL atendiendo en ese puerto",
         0},
        {"a missing database is named",
         {propio.host, 5432, "no_existe", "bruvela"},
         {},
         "El servidor no tiene una base de datos llamada «no_existe».",
         0},
        {"a wrong password is asked again, and cancelling says it was not accepted",
         {propio.host, 5432, propio.base, rol_con_clave::nombre},
         {dialogos::Contrasena{QStringLiteral("mala"), false}, std::nullopt},
         "El servidor no aceptó la contraseña",
         2},
        {"a role with a password asks for it and connects with the right one",
         {propio.host, 5432, propio.base, rol_con_clave::nombre},
         {dialogos::Contrasena{QString::fromStdString(clave), false}},
         "Conexión correcta: PostgreSQL ",
         1},
    };
    iniciar();
    for (const Caso& caso : casos) {
        abrir_dialogo();
        llenar(caso.campos);
        guion.olvidar();
        for (const auto& contrasena : caso.contrasenas)
            guion.responder_contrasena(contrasena);
        parte<QPushButton>("boton_probar_conexion")->click();
        // The try runs aside: the dialog says so and answers meanwhile, the buttons held.
        EXPECT_TRUE(resultado().startsWith(QStringLiteral("Probando la conexión con el servidor del taller")))
            << caso.descripcion << ": " << resultado().toStdString();
        EXPECT_FALSE(parte<QPushButton>("boton_probar_conexion")->isEnabled()) << caso.descripcion;
        QTRY_VERIFY_WITH_TIMEOUT(parte<QPushButton>("boton_probar_conexion")->isEnabled(), 15000);
        EXPECT_TRUE(resultado().startsWith(QString::fromUtf8(caso.dicho)))
            << caso.descripcion << ": " << resultado().toStdString();
        EXPECT_EQ(static_cast<int>(guion.mostrados().size()), caso.preguntas) << caso.descripcion;
        for (const dialogos::Mostrado& mostrado : guion.mostrados())
            EXPECT_EQ(mostrado.tipo, dialogos::Tipo::contrasena) << caso.descripcion;
        EXPECT_FALSE(resultado().contains(QString::fromStdString(clave))) << caso.descripcion;
        dialogo->reject();
    }
    // Nothing about the password reached the program's settings.
    std::ifstream escrito(ajustes.archivo().toStdString());
    const std::string guardado{std::istreambuf_iterator<char>(escrito), {}};
    EXPECT_EQ(guardado.find(clave), std::string::npos);
}

TEST_F(BaseDatos, TheDialogCopiesThisFoldersOrdersToTheServerWithItsProgress)
{
    EXIGIR_SERVIDOR_POSTGRES();
    guardar_orden("Ana");
    guardar_orden("Berta");
    const std::string destino = servidor_postgres::crear_base();
    iniciar();
    for (const char* esperado :
         {"Se copiaron 2 órdenes al servidor.", "No se copió nada: la base de destino"}) {
        abrir_dialogo();
        llenar(campos_de(destino));
        auto* progreso = parte<QProgressBar>("progreso_copia");
        VistoAlgunaVez visto;
        progreso->installEventFilter(&visto);
        parte<QPushButton>("boton_copiar_servidor")->click();
        // The server is tried aside first, then the copy runs with its progress, and the dialog answers.
        QTRY_VERIFY_WITH_TIMEOUT(resultado().startsWith(QString::fromUtf8(esperado)), 20000);
        EXPECT_TRUE(visto.visto);
        EXPECT_FALSE(progreso->isVisibleTo(dialogo));
        dialogo->reject();
    }
    EXPECT_EQ(
        servidor_postgres::consultar(destino, "SELECT string_agg(nombre, ',' ORDER BY id) FROM registros"),
        "Ana,Berta");
}

TEST(CopiarA, TheCommandEndsWithZeroOnlyWhenEverythingIsOnTheServer)
{
    EXIGIR_SERVIDOR_POSTGRES();
    struct Caso {
        const char* descripcion;
        bool con_base;
        bool destino_usado;
        int salida;
        const char* dicho;
    };
    const Caso casos[] = {
        {"an empty server gets every order and the details", true, false, 0,
         "bruvela: se copiaron al servidor 1 órdenes de midata.db y los datos del taller\n"},
        {"a server that already has orders is refused", true, true, 1,
         "bruvela: no se copió nada al servidor: la base de destino"},
        {"a folder without midata.db copies nothing", false, false, 1,
         "bruvela: no se copió nada al servidor: no hay midata.db en la carpeta de trabajo\n"},
    };
    for (const Caso& caso : casos) {
        DirectorioTemporal carpeta;
        if (caso.con_base) {
            const auto almacen = store::abrir_almacen("midata.db");
            almacen->crear_si_falta({});
            store::Registro orden;
            orden.nombre = "Ana";
            orden.monto = std::string("a convenir");
            almacen->insertar(orden);
            std::ofstream("taller.ini") << "[taller]\nnombre=Taller Sur\n";
        }
        const std::string destino = servidor_postgres::crear_base();
        if (caso.destino_usado) {
            const auto servidor = store::abrir_almacen(destino);
            servidor->crear_si_falta({});
            servidor->insertar(store::Registro{});
        }
        const std::string antes = leer_bytes("midata.db");
        QProcess programa;
        arrancar_programa(programa, {QStringLiteral("--copiar-a"), QString::fromStdString(destino)});
        ASSERT_TRUE(programa.waitForFinished(60000)) << caso.descripcion;
        EXPECT_EQ(programa.exitCode(), caso.salida) << caso.descripcion;
        const QString dicho = QString::fromUtf8(caso.salida == 0 ? programa.readAllStandardOutput()
                                                                 : programa.readAllStandardError());
        EXPECT_TRUE(dicho.startsWith(QString::fromUtf8(caso.dicho)))
            << caso.descripcion << ": " << dicho.toStdString();
        EXPECT_EQ(dicho.count(QLatin1Char('\n')), 1) << caso.descripcion << ": " << dicho.toStdString();
        EXPECT_EQ(leer_bytes("midata.db"), antes) << caso.descripcion;
        const bool con_tabla =
            servidor_postgres::consultar(destino, "SELECT to_regclass('registros') IS NOT NULL") == "t";
        EXPECT_EQ(con_tabla ? servidor_postgres::consultar(destino, "SELECT count(*) FROM registros").value()
                            : "sin tabla",
                  caso.salida == 0 || caso.destino_usado ? "1" : "sin tabla")
            << caso.descripcion;
    }
}

// A server that wants a password nothing configured holds: the command asks at the terminal, as psql
// does, without showing what is typed, and copies with it.
TEST(CopiarA, AskedForAPasswordTheCommandAsksAtTheTerminalWithoutShowingIt)
{
    EXIGIR_SERVIDOR_POSTGRES();
    DirectorioTemporal carpeta;
    const auto almacen = store::abrir_almacen("midata.db");
    almacen->crear_si_falta({});
    store::Registro orden;
    orden.nombre = "Ana";
    almacen->insertar(orden);
    const std::string base = servidor_postgres::crear_base();
    const std::string clave = rol_con_clave::crear(base);
    servidor_postgres::ejecutar_sql(base,
                                    std::string("GRANT ALL ON SCHEMA public TO ") + rol_con_clave::nombre);
    const std::string destino = rol_con_clave::con_usuario(base, rol_con_clave::nombre);
    const std::string programa =
        (QCoreApplication::applicationDirPath() + QStringLiteral("/bruvela")).toStdString();

    int terminal = -1;
    const pid_t hijo = forkpty(&terminal, nullptr, nullptr, nullptr);
    ASSERT_GE(hijo, 0);
    if (hijo == 0) {
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
        execl(programa.c_str(), programa.c_str(), "--copiar-a", destino.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Everything the terminal shows, until the program ends.
    std::string visto;
    const auto leer_hasta = [&](const std::string& buscado) {
        char bloque[512];
        for (int vuelta = 0; vuelta < 600 && visto.find(buscado) == std::string::npos; ++vuelta) {
            pollfd espera{terminal, POLLIN, 0};
            if (poll(&espera, 1, 100) <= 0)
                continue;
            const ssize_t leidos = read(terminal, bloque, sizeof bloque);
            if (leidos <= 0)
                return;
            visto.append(bloque, static_cast<std::size_t>(leidos));
        }
    };
    leer_hasta("Contraseña del servidor: ");
    ASSERT_NE(visto.find("Contraseña del servidor: "), std::string::npos) << visto;
    const std::string linea = clave + "\n";
    ASSERT_EQ(write(terminal, linea.data(), linea.size()), static_cast<ssize_t>(linea.size()));
    leer_hasta("órdenes");
    // A program still waiting for input after a minute is a failure, not a hang.
    int estado = 0;
    for (int vuelta = 0; vuelta < 600 && waitpid(hijo, &estado, WNOHANG) == 0; ++vuelta)
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    if (waitpid(hijo, &estado, WNOHANG) == 0) {
        kill(hijo, SIGKILL);
        waitpid(hijo, &estado, 0);
        ADD_FAILURE() << "the program never ended: " << visto;
    }
    close(terminal);
    EXPECT_TRUE(WIFEXITED(estado) && WEXITSTATUS(estado) == 0) << visto;
    EXPECT_EQ(visto.find(clave), std::string::npos) << "the password was shown: " << visto;
    EXPECT_NE(visto.find("se copiaron al servidor 1 órdenes"), std::string::npos) << visto;
    EXPECT_EQ(servidor_postgres::consultar(base, "SELECT count(*) FROM registros"), "1");
}
