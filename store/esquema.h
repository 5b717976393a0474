#pragma once

#include "registro.h"

#include <string>

// Every statement the program runs against its database. Values are always bound with `?`.
namespace store::sql {

inline constexpr const char* nombre_base_datos = "midata.db";

// Kept byte for byte: SQLite stores this text in the file's schema.
inline constexpr const char* crear_tabla =
    "CREATE TABLE \"registros\" (\n"
    "                            \"Id\" INTEGER PRIMARY KEY AUTOINCREMENT,\n"
    "                            \"Nombre\" TEXT,\n"
    "                            \"Producto\" TEXT,\n"
    "                            \"Fecha\" TEXT,\n"
    "                            \"Marca\" TEXT,\n"
    "                            \"Falla\" TEXT,\n"
    "                            \"Reparacion\" TEXT,\n"
    "                            \"Estado\" TEXT,\n"
    "                            \"Monto\" REAL\n"
    "                          )";

// A listing and the sum of the amounts it lists: the same filter, the same parameter.
struct Consulta {
    const char* listado;
    const char* suma;
};

inline constexpr Consulta todos = {"SELECT * FROM registros", "SELECT SUM(monto) FROM registros"};
inline constexpr Consulta por_nombre = {"SELECT * FROM registros WHERE nombre LIKE ?",
                                        "SELECT SUM(monto) FROM registros WHERE nombre LIKE ?"};
inline constexpr Consulta por_producto = {"SELECT * FROM registros WHERE producto LIKE ?",
                                          "SELECT SUM(monto) FROM registros WHERE producto LIKE ?"};
inline constexpr Consulta por_estado = {"SELECT * FROM registros WHERE estado LIKE ?",
                                        "SELECT SUM(monto) FROM registros WHERE estado LIKE ?"};

// What a reload lists and sums: one statement pair and its parameters.
struct Filtro {
    Consulta consulta = todos;
    Parametros parametros;
};

// The longest LIKE pattern SQLite accepts by default, in bytes.
inline constexpr std::size_t largo_maximo_patron = 50000;

// The orders whose column contains `texto` anywhere, as LIKE matches it: ASCII letters in any case,
// and "%" and "_" as its wildcards.
inline Filtro contiene(const Consulta& consulta, const std::string& texto)
{
    return {consulta, {"%" + texto + "%"}};
}

inline constexpr const char* insertar =
    "INSERT INTO registros (fecha, nombre, producto, marca, falla, reparacion, "
    "estado, monto) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr const char* actualizar =
    "UPDATE registros SET fecha=?, nombre=?, producto=?, marca=?, falla=?, "
    "reparacion=?, estado=?, monto=? WHERE id=?";
inline constexpr const char* eliminar = "DELETE FROM registros WHERE id=?";
inline constexpr const char* buscar_por_id = "SELECT * FROM registros WHERE ID = ?";

} // namespace store::sql
