#pragma once

#include "store/almacen.h"
#include "store/registro.h"

#include <string>

// Every statement the program runs against its database. Values are always bound with `?`.
namespace store::sql {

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
    std::string listado;
    std::string suma;
};

// The statements of a filter: "SELECT * FROM registros" and its "SELECT SUM(monto)", with
// "WHERE <column> LIKE ?" for a search; the column's name comes from the column table, never from input.
Consulta consulta_de(const Filtro& filtro);
// The search's one parameter, the text with a "%" on each side; none for every order.
Parametros parametros_de(const Filtro& filtro);

inline constexpr const char* insertar =
    "INSERT INTO registros (fecha, nombre, producto, marca, falla, reparacion, "
    "estado, monto) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr const char* actualizar =
    "UPDATE registros SET fecha=?, nombre=?, producto=?, marca=?, falla=?, "
    "reparacion=?, estado=?, monto=? WHERE id=?";
inline constexpr const char* eliminar = "DELETE FROM registros WHERE id=?";
inline constexpr const char* buscar_por_id = "SELECT * FROM registros WHERE ID = ?";

} // namespace store::sql
