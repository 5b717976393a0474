#!/usr/bin/env bash
# Closing the window over a half-typed order asks first: Cancelar (the default, Esc) keeps the window
# and the typing; Guardar stores it, as Ctrl+S would, and the program ends.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

base="$trabajo/dir/midata.db"
consultar() { sqlite3 -batch -noheader "$base" "$1"; }

arrancar
teclear "$(esperar_ventana 'Bienvenido!')" Return
ventana="$(esperar_ventana 'Aplicación BRUVELA')"
escribir_campos "$ventana" "Dora" "Tostadora" "Philips"

pedir_cierre "$ventana"
pregunta="$(esperar_ventana 'Cerrar')"
teclear "$pregunta" Escape
esperar_cierre 'Cerrar'
hay_ventana 'Aplicación BRUVELA' || fallar "Cancelar cerró la ventana"
[ "$(consultar "SELECT count(*) FROM registros")" = "0" ] || fallar "Cancelar guardó la orden"

# The typing is still there: asked again, and saved this time. Cancelar has the focus; Guardar is
# the first of the three.
pedir_cierre "$ventana"
teclear "$(esperar_ventana 'Cerrar')" shift+Tab shift+Tab space
teclear "$(esperar_ventana 'Éxito')" Return
esperar_fin
[ "$(consultar "SELECT id, nombre, producto, marca, estado FROM registros")" = \
    "1|Dora|Tostadora|Philips|POR REVISAR" ] ||
    fallar "la orden guardada al cerrar no es la escrita: $(consultar 'SELECT * FROM registros')"
echo "ok"
