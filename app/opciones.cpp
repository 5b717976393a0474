#include "opciones.h"

#include "contrasena_terminal.h"

#include "desk/copia_taller.h"

#include "store/almacen.h"
#include "store/servidor.h"

#include <ostream>

namespace {

struct Conocida {
    const char* nombre;
    std::optional<std::string> Opciones::*valor;
};

constexpr Conocida con_valor[] = {
    {"--base", &Opciones::base},
    {"--copiar-a", &Opciones::copiar_a},
};

} // namespace

Opciones leer_opciones(const QStringList& argumentos)
{
    Opciones opciones;
    for (qsizetype i = 1; i < argumentos.size(); ++i) {
        const QString& argumento = argumentos[i];
        if (argumento == QStringLiteral("--documentos")) {
            opciones.documentos = true;
            continue;
        }
        for (const Conocida& conocida : con_valor) {
            const QString nombre = QString::fromLatin1(conocida.nombre);
            std::optional<QString> valor;
            if (argumento == nombre) {
                if (i + 1 >= argumentos.size() || argumentos[i + 1].isEmpty())
                    throw OpcionInvalida(std::string(conocida.nombre) + " pide una conexión o un archivo");
                valor = argumentos[++i];
            } else if (argumento.startsWith(nombre + QLatin1Char('='))) {
                valor = argumento.mid(nombre.size() + 1);
                if (valor->isEmpty())
                    throw OpcionInvalida(std::string(conocida.nombre) + " pide una conexión o un archivo");
            }
            if (!valor)
                continue;
            if (opciones.*conocida.valor)
                throw OpcionInvalida(std::string(conocida.nombre) + " se dio más de una vez");
            opciones.*conocida.valor = valor->toStdString();
        }
    }
    return opciones;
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
