#pragma once

#include <string>
#include <string_view>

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

inline constexpr const char* listar_todos = "SELECT * FROM registros";
inline constexpr const char* listar_por_nombre = "SELECT * FROM registros WHERE nombre LIKE ?";
inline constexpr const char* listar_por_producto = "SELECT * FROM registros WHERE producto LIKE ?";
inline constexpr const char* listar_por_estado = "SELECT * FROM registros WHERE estado LIKE ?";

inline constexpr const char* insertar =
    "INSERT INTO registros (fecha, nombre, producto, marca, falla, reparacion, "
    "estado, monto) VALUES (?, ?, ?, ?, ?, ?, ?, ?)";
inline constexpr const char* actualizar =
    "UPDATE registros SET fecha=?, nombre=?, producto=?, marca=?, falla=?, "
    "reparacion=?, estado=?, monto=? WHERE id=?";
inline constexpr const char* eliminar = "DELETE FROM registros WHERE id=?";
inline constexpr const char* buscar_por_id = "SELECT * FROM registros WHERE ID = ?";

// The sum of the amounts a listing query lists: "SELECT *" made "SELECT SUM(monto)", the rest (and so
// the filter and its parameter) unchanged.
inline std::string total_de(std::string listado)
{
    constexpr std::string_view todo = "SELECT *";
    for (auto pos = listado.find(todo); pos != std::string::npos; pos = listado.find(todo, pos + 1))
        listado.replace(pos, todo.size(), "SELECT SUM(monto)");
    return listado;
}

} // namespace store::sql
