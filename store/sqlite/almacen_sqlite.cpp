#include "almacen_sqlite.h"

#include "conexion.h"
#include "esquema.h"
#include "forma_suma.h"

#include "comun/fallo.h"
#include "store/columnas.h"

#include <cctype>
#include <fstream>
#include <system_error>

namespace store::sql {

Consulta consulta_de(const Filtro& filtro)
{
    Consulta consulta{"SELECT * FROM registros", "SELECT SUM(monto) FROM registros"};
    if (filtro.columna == Filtro::todas)
        return consulta;
    std::string columna = columnas.at(static_cast<std::size_t>(filtro.columna)).nombre;
    for (char& letra : columna)
        letra = static_cast<char>(std::tolower(static_cast<unsigned char>(letra)));
    const std::string donde = " WHERE " + columna + " LIKE ?";
    consulta.listado += donde;
    consulta.suma += donde;
    return consulta;
}

Parametros parametros_de(const Filtro& filtro)
{
    if (filtro.columna == Filtro::todas)
        return {};
    return {"%" + filtro.texto + "%"};
}

} // namespace store::sql

namespace store::sqlite {

namespace {

// SQLite refuses a LIKE pattern past 50,000 bytes; the search's own two "%" count.
void comprobar_largo(const Filtro& filtro)
{
    if (filtro.columna != Filtro::todas && filtro.texto.size() > largo_maximo_busqueda)
        throw Fallo(Causa::desconocida,
                    "el texto buscado pasa de " + std::to_string(largo_maximo_busqueda) + " bytes");
}

class AlmacenSqlite final : public Almacen {
public:
    explicit AlmacenSqlite(std::filesystem::path archivo)
        : archivo_(std::move(archivo)), ajuste_(archivo_.string())
    {}

    const std::string& ajuste() const override { return ajuste_; }

    std::unique_ptr<Almacen> abrir_para_hilo() const override
    {
        return std::make_unique<AlmacenSqlite>(std::filesystem::absolute(archivo_));
    }

    bool existe() const override { return std::filesystem::exists(archivo_); }

    bool crear_si_falta(const std::function<void()>& dar_bienvenida) override
    {
        return crear_base_datos(archivo_, dar_bienvenida);
    }

    void comprobar_tabla() override
    {
        Conexion(archivo_).recorrer_registros("SELECT * FROM registros LIMIT 0", {}, [](const Fila&) {});
    }

    Valor listar(const Filtro& filtro, const std::function<void(const FilaLeida&)>& visitar,
                 std::stop_token parar) override
    {
        comprobar_largo(filtro);
        const sql::Consulta consulta = sql::consulta_de(filtro);
        const Parametros parametros = sql::parametros_de(filtro);
        Conexion conexion(archivo_);
        conexion.interrumpir_con(parar);
        // The listing and its total see the same orders, whatever another program commits meanwhile.
        conexion.empezar_lectura();
        FilaLeida leida;
        conexion.recorrer_registros(consulta.listado, parametros, [&](const Fila& fila) {
            leida.id = fila.entero(Id);
            for (int posicion = 0; posicion < columnas_registro; ++posicion)
                if (lugar_texto[static_cast<std::size_t>(posicion)] >= 0)
                    leida.textos[static_cast<std::size_t>(posicion)] = fila.texto(posicion);
            if (fila.es_numero(Monto))
                leida.monto = {MontoLeido::Tipo::numero, fila.real(Monto), {}};
            else if (fila.es_nulo(Monto))
                leida.monto = {};
            else
                leida.monto = {MontoLeido::Tipo::texto, 0.0, fila.texto(Monto)};
            visitar(leida);
            if (parar.stop_requested())
                throw LecturaInterrumpida();
        });
        Valor total = conexion.consultar_valor(consulta.suma, parametros);
        conexion.terminar_lectura();
        return total;
    }

    Valor sumar(const Filtro& filtro) override
    {
        comprobar_largo(filtro);
        const sql::Consulta consulta = sql::consulta_de(filtro);
        return Conexion(archivo_).consultar_valor(consulta.suma, sql::parametros_de(filtro));
    }

    FormaSuma forma_suma() const override { return sqlite::forma_suma(); }

    std::size_t filas_estimadas() const override
    {
        // Every stored order takes some 64 bytes of the file at least; pages not written to cost nothing.
        std::error_code error;
        const auto tamano = std::filesystem::file_size(archivo_, error);
        return error ? 0 : tamano / 64 + 16;
    }

    std::optional<Registro> leer(std::int64_t id) override
    {
        auto registros = Conexion(archivo_).consultar(sql::buscar_por_id, {id});
        if (registros.empty())
            return std::nullopt;
        return std::move(registros.front());
    }

    std::int64_t insertar(const Registro& registro) override
    {
        Conexion conexion(archivo_);
        conexion.escribir(sql::insertar, parametros_valores(registro));
        return conexion.ultimo_id();
    }

    bool actualizar(const Registro& registro) override
    {
        Parametros parametros = parametros_valores(registro);
        parametros.emplace_back(registro.id);
        return Conexion(archivo_).escribir(sql::actualizar, parametros) > 0;
    }

    bool eliminar(std::int64_t id) override { return Conexion(archivo_).escribir(sql::eliminar, {id}) > 0; }

    Escritura actualizar_si_intacta(const Registro& registro, const Leida& leida) override
    {
        // The table keeps no version: the values read are compared with the stored ones under the lock.
        Escritura escritura;
        Conexion conexion(archivo_);
        conexion.escribir_si([&] {
            auto guardadas = conexion.consultar(sql::buscar_por_id, {registro.id});
            if (guardadas.empty()) {
                escritura.desenlace = Escritura::Desenlace::no_existe;
                return false;
            }
            if (!mismos_valores(guardadas.front(), leida.registro)) {
                escritura = {Escritura::Desenlace::cambiada, {std::move(guardadas.front()), 0}};
                return false;
            }
            Parametros parametros = parametros_valores(registro);
            parametros.emplace_back(registro.id);
            conexion.escribir(sql::actualizar, parametros);
            return true;
        });
        return escritura;
    }

    std::string marca_cambios() const override
    {
        // The header's change counter moves with every committed write in the journal modes the program
        // uses; the size and time of the file and of a write-ahead log cover the others.
        std::string marca;
        std::ifstream archivo(archivo_, std::ios::binary);
        char cabecera[28] = {};
        if (archivo.read(cabecera, sizeof cabecera))
            marca.assign(cabecera + 24, 4);
        for (const auto& ruta : {archivo_, std::filesystem::path(archivo_.string() + "-wal")}) {
            std::error_code error;
            const auto tamano = std::filesystem::file_size(ruta, error);
            const auto hora = std::filesystem::last_write_time(ruta, error);
            marca += '/' + std::to_string(error ? 0 : tamano) + '@' +
                     std::to_string(error ? 0 : hora.time_since_epoch().count());
        }
        return marca;
    }

private:
    std::filesystem::path archivo_;
    std::string ajuste_;
};

} // namespace

std::unique_ptr<Almacen> abrir(const std::filesystem::path& archivo)
{
    return std::make_unique<AlmacenSqlite>(archivo);
}

} // namespace store::sqlite
