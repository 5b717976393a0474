#include "opciones.h"

#include "contrasena_terminal.h"

#include "desk/dialogos/copia_taller.h"

#include "store/almacen.h"
#include "store/servidor.h"

#include <QCommandLineOption>
#include <QCommandLineParser>
#include <QHash>

#include <iterator>
#include <ostream>

namespace {

struct Propia {
    const char* nombre;
    const char* corto;
    // The value's name in the help; none for a switch.
    const char* valor;
    const char* descripcion;
    std::optional<std::string> Opciones::*destino;
    bool Opciones::*interruptor;
};

// In the order the help lists them.
constexpr Propia propias[] = {
    {"base", nullptr, "conexión", "abre esa base esta vez: un servidor o un archivo SQLite", &Opciones::base,
     nullptr},
    {"copiar-a", nullptr, "conexión", "copia midata.db y taller.ini a un servidor vacío y termina",
     &Opciones::copiar_a, nullptr},
    {"documentos", nullptr, nullptr, "trabaja en la carpeta de documentos (así lo abre el menú)", nullptr,
     &Opciones::documentos},
    {"help", "h", nullptr, "muestra esta ayuda y termina", nullptr, &Opciones::ayuda},
};

// Qt's own, as the documentation of QGuiApplication, QApplication and the X11 platform lists them. Qt takes
// out of arguments() those it reads, but one meant for another platform (-display under Wayland) stays,
// and it is no mistake of the user's.
constexpr char de_qt_con_valor[] = "platform platformpluginpath platformtheme plugin qmljsdebugger "
                                   "qwindowgeometry qwindowicon qwindowtitle session style stylesheet "
                                   "display geometry title icon name visual";
constexpr char de_qt_sin_valor[] = "reverse widgetcount nograb dograb";

QStringList separar(const char* nombres)
{
    return QString::fromLatin1(nombres).split(QLatin1Char(' '));
}

QString convertir(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// "--base, --copiar-a, --documentos y --help"
std::string nombrar_propias()
{
    std::string lista;
    for (const Propia& propia : propias) {
        if (!lista.empty())
            lista += &propia == std::end(propias) - 1 ? " y " : ", ";
        lista += std::string("--") + propia.nombre;
    }
    return lista;
}

// The option's name in an argument: "-style=fusion" and "--style" are both "style".
QString extraer_nombre(const QString& argumento)
{
    const qsizetype guiones = argumento.startsWith(QStringLiteral("--")) ? 2 : 1;
    return argumento.mid(guiones).section(QLatin1Char('='), 0, 0);
}

// The argument as the user wrote it, without its value, for a name the parser found.
std::string citar_argumento(const QStringList& argumentos, const QString& nombre)
{
    for (const QString& argumento : argumentos.mid(1))
        if (argumento.startsWith(QLatin1Char('-')) && extraer_nombre(argumento) == nombre)
            return argumento.section(QLatin1Char('='), 0, 0).toStdString();
    return "--" + nombre.toStdString();
}

void anadir_opciones(QCommandLineParser& lector)
{
    for (const Propia& propia : propias) {
        QStringList nombres{convertir(propia.nombre)};
        if (propia.corto)
            nombres.prepend(convertir(propia.corto));
        lector.addOption(QCommandLineOption(nombres, convertir(propia.descripcion),
                                            propia.valor ? convertir(propia.valor) : QString()));
    }
    const auto anadir_de_qt = [&](const QString& nombre, const QString& valor) {
        QCommandLineOption opcion(nombre, QString(), valor);
        opcion.setFlags(QCommandLineOption::HiddenFromHelp);
        lector.addOption(opcion);
    };
    for (const QString& nombre : separar(de_qt_con_valor))
        anadir_de_qt(nombre, QStringLiteral("valor"));
    for (const QString& nombre : separar(de_qt_sin_valor))
        anadir_de_qt(nombre, QString());
}

const Propia* buscar_propia(const QString& nombre)
{
    for (const Propia& propia : propias)
        if (nombre == convertir(propia.nombre) || (propia.corto && nombre == convertir(propia.corto)))
            return &propia;
    return nullptr;
}

bool pide_valor(const QString& nombre)
{
    if (const Propia* propia = buscar_propia(nombre))
        return propia->valor != nullptr;
    return separar(de_qt_con_valor).contains(nombre);
}

} // namespace

Opciones leer_opciones(const QStringList& argumentos)
{
    QCommandLineParser lector;
    // Qt's options come with one dash: "-style" is one option, not -s -t -y -l -e.
    lector.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    anadir_opciones(lector);
    const bool leidas = lector.parse(argumentos);
    const std::string cuales = " (las opciones son " + nombrar_propias() + ")";
    if (!lector.unknownOptionNames().isEmpty())
        throw OpcionInvalida("opción desconocida: " +
                             citar_argumento(argumentos, lector.unknownOptionNames().first()) + cuales);

    // In the order given, so that the first fault is the one told.
    Opciones opciones;
    QHash<QString, qsizetype> vistas;
    for (const QString& nombre : lector.optionNames()) {
        const Propia* propia = buscar_propia(nombre);
        const qsizetype vez = vistas[propia ? convertir(propia->nombre) : nombre]++;
        if (!propia) {
            // The parser keeps no value for a last option that lacks it.
            if (pide_valor(nombre) && vez >= lector.values(nombre).size())
                throw OpcionInvalida(citar_argumento(argumentos, nombre) + " pide un valor");
            continue;
        }
        if (propia->interruptor) {
            opciones.*propia->interruptor = true;
            continue;
        }
        const QStringList valores = lector.values(nombre);
        const std::string dicha = std::string("--") + propia->nombre;
        if (vez >= valores.size() || valores[vez].isEmpty())
            throw OpcionInvalida(dicha + " pide una conexión o un archivo");
        if (vez > 0)
            throw OpcionInvalida(dicha + " se dio más de una vez");
        opciones.*propia->destino = valores[vez].toStdString();
    }
    // The one fault left to the parser: a value after a switch, "--documentos=sí".
    if (!leidas) {
        for (const QString& argumento : argumentos.mid(1))
            if (argumento.startsWith(QLatin1Char('-')) && argumento.contains(QLatin1Char('=')) &&
                !pide_valor(extraer_nombre(argumento)))
                throw OpcionInvalida(argumento.section(QLatin1Char('='), 0, 0).toStdString() +
                                     " no lleva valor");
        throw OpcionInvalida("no se entiende la línea de órdenes" + cuales);
    }
    if (!lector.positionalArguments().isEmpty())
        throw OpcionInvalida("argumento inesperado: " + lector.positionalArguments().first().toStdString() +
                             cuales);
    return opciones;
}

std::string texto_ayuda()
{
    QString ayuda =
        QStringLiteral("Uso: bruvela [opciones]\n"
                       "Abre las órdenes de trabajo del taller: sin --base, la base elegida para esta\n"
                       "carpeta en ⚙ o, si no se eligió ninguna, su midata.db.\n\n"
                       "Opciones:\n");
    for (const Propia& propia : propias) {
        QString nombres = QStringLiteral("--") + convertir(propia.nombre);
        if (propia.corto)
            nombres = QStringLiteral("-%1, %2").arg(convertir(propia.corto), nombres);
        if (propia.valor)
            nombres += QStringLiteral(" <%1>").arg(convertir(propia.valor));
        ayuda += QStringLiteral("  ") + nombres.leftJustified(23) + convertir(propia.descripcion) +
                 QLatin1Char('\n');
    }
    ayuda +=
        QStringLiteral("\nUna conexión es una cadena de libpq («host=servidor dbname=taller user=caja»),\n"
                       "una URI («postgresql://caja@servidor/taller»), «service=NOMBRE» o la ruta de un\n"
                       "archivo SQLite. También valen las opciones de Qt, como -platform o -style.\n");
    return ayuda.toStdString();
}

int copiar_desde_linea(const Opciones& opciones, std::ostream& salida, std::ostream& errores)
{
    const std::string origen = opciones.base.value_or(store::base_predeterminada);
    const std::string& destino = *opciones.copiar_a;
    try {
        // A server that wants a password none of libpq's places holds is asked at the terminal, as psql
        // asks; without a terminal the copy fails below with the server's own reason.
        if (store::es_servidor(destino) &&
            store::probar_conexion(destino).resultado == store::PruebaConexion::Resultado::falta_contrasena)
            if (const auto clave = leer_contrasena_terminal("Contraseña del servidor: ", errores))
                store::recordar_contrasena(destino, *clave);
        const store::ResumenCopia resumen = copiar_taller(origen, destino);
        salida << "bruvela: se copiaron al servidor " << resumen.ordenes << " órdenes de " << origen
               << (resumen.taller ? " y los datos del taller" : " (no hay taller.ini que copiar)")
               << std::endl;
        return 0;
    } catch (const std::exception& error) {
        std::string linea = error.what();
        // libpq's messages run over several lines; the user gets one.
        for (char& letra : linea)
            if (letra == '\n' || letra == '\r')
                letra = ' ';
        while (linea.ends_with(' '))
            linea.pop_back();
        errores << "bruvela: no se copió nada al servidor: " << linea << std::endl;
        return 1;
    }
}
