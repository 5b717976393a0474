#pragma once

#include "store/registro.h"

#include <QString>

#include <optional>
#include <string>

// The list of work orders, its searches and the total of the listed amounts.
namespace lista {

struct Listado {
    std::string sql;
    store::Parametros parametros;
};

// The listing query for a reload: the first filter given and not empty decides; a client search
// for exactly "todos" lists every order.
Listado elegir_listado(const std::optional<QString>& filtro_nombre,
                       const std::optional<QString>& filtro_equipo,
                       const std::optional<QString>& filtro_estado);

void crear_total();
void crear_botones_busqueda();
void crear_lista();

void cargar_registros(const std::optional<QString>& filtro_nombre = std::nullopt,
                      const std::optional<QString>& filtro_equipo = std::nullopt,
                      const std::optional<QString>& filtro_estado = std::nullopt);
void actualizar_total(const std::string& sql, const store::Parametros& parametros);

void buscar_cliente();
void buscar_equipo();
void buscar_estado();
void buscar_todos();

// The first selected row, the one every action concerns; none when nothing is selected.
std::optional<int> fila_elegida();

} // namespace lista
