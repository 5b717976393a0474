#include "rol_con_clave.h"

#include "servidor_postgres.h"

#include "store/servidor.h"

#include <chrono>
#include <random>
#include <thread>

namespace rol_con_clave {

std::string con_usuario(std::string ajuste, const std::string& usuario)
{
    return ajuste.replace(ajuste.find(" user=") + 6, std::string::npos, usuario);
}

const std::string& crear(const std::string& ajuste)
{
    static const std::string clave = [&] {
        std::random_device azar;
        std::string hecha = "c";
        for (int i = 0; i < 16; ++i)
            hecha += static_cast<char>('a' + azar() % 26);
        servidor_postgres::ejecutar_sql(ajuste, std::string("CREATE ROLE ") + nombre + " LOGIN PASSWORD '" +
                                                    hecha + "'");
        // Rules are read from the top: the role's first, then the trust every other test relies on.
        const std::string hba = *servidor_postgres::consultar(ajuste, "SHOW hba_file");
        servidor_postgres::ejecutar_sql(
            ajuste, "COPY (SELECT unnest(ARRAY['local all " + std::string(nombre) +
                        " scram-sha-256', 'local all all trust', 'host all all 127.0.0.1/32 trust'])) TO '" +
                        hba + "'");
        servidor_postgres::ejecutar_sql(ajuste, "SELECT pg_reload_conf()");
        // The server reads its rules again a moment after it is asked to.
        const std::string del_rol = con_usuario(ajuste, nombre);
        for (int intento = 0; intento < 100; ++intento) {
            if (store::probar_conexion(del_rol).resultado ==
                store::PruebaConexion::Resultado::falta_contrasena)
                break;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return hecha;
    }();
    return clave;
}

} // namespace rol_con_clave
