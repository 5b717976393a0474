#!/usr/bin/env bash
# First start in an empty folder: a welcome box, then the main window and a new database.
# Second start in the same folder: straight to the main window.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

base="$trabajo/dir/midata.db"

arrancar
caja="$(esperar_ventana 'Bienvenido!')"
# The box is modal and comes before the main window is shown.
[ -z "$(xdotool search --onlyvisible --name '^Aplicación BRUVELA$')" ] ||
    fallar "la ventana principal se muestra antes de cerrar \"Bienvenido!\""
teclear "$caja" Return
esperar_cierre 'Bienvenido!'

principal="$(esperar_ventana 'Aplicación BRUVELA')"
[ "$(tamano "$principal")" = "1000x600" ] || fallar "la ventana principal mide $(tamano "$principal"), no 1000x600"

[ -f "$base" ] || fallar "no se creó midata.db"
[ "$(head -c 15 "$base")" = "SQLite format 3" ] || fallar "midata.db no es una base SQLite"
grep -aq 'CREATE TABLE "registros"' "$base" || fallar "midata.db no tiene la tabla registros"
parar

arrancar
principal="$(esperar_ventana 'Aplicación BRUVELA')"
! hay_ventana 'Bienvenido!' || fallar "el segundo arranque volvió a mostrar \"Bienvenido!\""
[ "$(tamano "$principal")" = "1000x600" ] || fallar "la ventana principal mide $(tamano "$principal"), no 1000x600"
parar

echo "ok"
