#!/usr/bin/env bash
# A start that cannot go on ends at once with status 1 and one line saying why, with no box: without
# the logo picture, over a "midata.db" that is an empty file or a directory, and over a table whose
# columns are laid out otherwise. A window or a box
# waiting for an answer would keep it running until the timeout.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

# Runs the program in the working directory and checks that it failed as it should; $1 names the
# case, $2 is a text the one line on stderr must hold.
debe_fallar() {
    local estado=0 lineas
    (cd "$trabajo/dir" && timeout "$espera" "$programa" >"$trabajo/salida" 2>"$trabajo/errores") || estado=$?
    [ "$estado" -ne 124 ] || fallar "$1: el programa siguió abierto ${espera} s"
    [ "$estado" -eq 1 ] || fallar "$1: el programa terminó con estado $estado, no 1"
    lineas="$(wc -l <"$trabajo/errores")"
    [ "$lineas" -eq 1 ] || fallar "$1: se esperaba una línea en stderr y hubo $lineas (\$ = fin de línea):" \
        "$(cat -A "$trabajo/errores")"
    grep -q "$2" "$trabajo/errores" || fallar "$1: el mensaje no dice \"$2\": $(cat "$trabajo/errores")"
}

mv "$trabajo/dir/imagenes/logo.jpg" "$trabajo/logo.jpg"
debe_fallar "sin logo" "logo.jpg"
[ ! -e "$trabajo/dir/midata.db" ] || fallar "sin logo: se creó midata.db"
mv "$trabajo/logo.jpg" "$trabajo/dir/imagenes/logo.jpg"

: >"$trabajo/dir/midata.db"
debe_fallar "midata.db vacío" "registros"
[ ! -s "$trabajo/dir/midata.db" ] || fallar "midata.db vacío: el archivo cambió"

rm "$trabajo/dir/midata.db"
mkdir "$trabajo/dir/midata.db"
debe_fallar "midata.db es un directorio" "midata.db\|database"
[ -z "$(ls -A "$trabajo/dir/midata.db")" ] || fallar "midata.db es un directorio: se escribió dentro"

rmdir "$trabajo/dir/midata.db"
sqlite3 "$trabajo/dir/midata.db" "CREATE TABLE registros(Prioridad INTEGER, Id INTEGER PRIMARY KEY AUTOINCREMENT,
    Nombre TEXT, Producto TEXT, Fecha TEXT, Marca TEXT, Falla TEXT, Reparacion TEXT, Estado TEXT, Monto REAL);
    INSERT INTO registros(Prioridad, Nombre) VALUES (1, 'Ana')"
antes="$(sqlite3 "$trabajo/dir/midata.db" .dump)"
debe_fallar "una tabla con otras columnas" "columnas"
[ "$(sqlite3 "$trabajo/dir/midata.db" .dump)" = "$antes" ] || fallar "una tabla con otras columnas: cambió"

echo "ok"
