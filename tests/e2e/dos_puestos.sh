#!/usr/bin/env bash
# Two desks on one set of orders, as a counter and a bench PC: what desk A saves shows at desk B
# without a reload, and when both change order #1, B's save over A's asks first ("Orden modificada")
# and Cancelar leaves A's save as it is. Usage: dos_puestos.sh <bruvela> <source dir> sqlite|postgres;
# "sqlite" runs both programs in one folder on its midata.db, "postgres" gives each its own folder and
# one throwaway server that this script starts and stops.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

modo="${3:?falta la base: sqlite o postgres}"
servidor=""
programas_pg=""
como_servidor=()
pid_b=""

limpiar_puestos() {
    if [ -n "$pid_b" ]; then kill "$pid_b" 2>/dev/null || true; fi
    if [ -n "$servidor" ]; then
        # The desks are gone or going; nothing on the server needs keeping.
        "${como_servidor[@]}" "$programas_pg/pg_ctl" -D "$servidor/datos" -m immediate stop \
            >/dev/null 2>&1 || true
        rm -rf "$servidor"
    fi
    limpiar
}
trap limpiar_puestos EXIT

# A cluster of its own in a temporary folder, reached only through its socket there. Under root the
# server runs as nobody, as PostgreSQL refuses root.
iniciar_servidor() {
    programas_pg="$(find /usr/lib/postgresql -mindepth 2 -maxdepth 2 -name bin 2>/dev/null | sort -V | tail -n1)"
    if [ -z "$programas_pg" ] || [ ! -x "$programas_pg/initdb" ] || ! command -v psql >/dev/null; then
        [ "${CI:-}" = true ] && fallar "PostgreSQL no está instalado (paquete postgresql)"
        echo "SALTADA: PostgreSQL no está instalado (paquete postgresql)"
        exit 77
    fi
    servidor="$(mktemp -d)"
    if [ "$(id -u)" = 0 ]; then
        chown "$(id -u nobody):$(id -g nobody)" "$servidor"
        como_servidor=(setpriv --reuid="$(id -u nobody)" --regid="$(id -g nobody)" --clear-groups --)
    fi
    "${como_servidor[@]}" "$programas_pg/initdb" -D "$servidor/datos" -U bruvela -A trust -E UTF8 \
        --locale=C --no-sync >"$trabajo/initdb.log" 2>&1 || fallar "initdb falló: $(cat "$trabajo/initdb.log")"
    "${como_servidor[@]}" "$programas_pg/pg_ctl" -D "$servidor/datos" -l "$servidor/registro" -w -t 60 \
        -o "-k $servidor -c listen_addresses= -c fsync=off -c synchronous_commit=off -c full_page_writes=off" \
        start >/dev/null || fallar "el servidor no arrancó: $(cat "$servidor/registro")"
    psql -X -q -h "$servidor" -U bruvela -d postgres -c "CREATE DATABASE taller" ||
        fallar "no se pudo crear la base taller"
}

if [ "$modo" = postgres ]; then
    iniciar_servidor
    opciones=(--base "host=$servidor dbname=taller user=bruvela")
    carpeta_b="$trabajo/dir_b"
    mkdir "$carpeta_b"
    cp -r "$fuentes/imagenes" "$carpeta_b/"
    consultar() { psql -X -q -A -t -h "$servidor" -U bruvela -d taller -c "$1"; }
elif [ "$modo" = sqlite ]; then
    opciones=()
    carpeta_b="$trabajo/dir"
    consultar() { sqlite3 -batch -noheader "$trabajo/dir/midata.db" "$1"; }
else
    fallar "base desconocida: $modo"
fi

# Both windows share a title, and so do their boxes: each is found by its program's process id.
ventana_de() {
    local id
    id="$(timeout "$espera" xdotool search --sync --all --onlyvisible --pid "$1" --name "$2" | head -n1)" ||
        fallar "la ventana \"$2\" del proceso $1 no apareció en ${espera} s; a la vista: $(titulos_visibles);" \
            "stderr: $(cat "$trabajo"/errores*)"
    echo "$id"
}

hay_ventana_de() {
    xdotool search --all --onlyvisible --pid "$1" --name "$2" >/dev/null
}

esperar_cierre_de() {
    for _ in $(seq $((espera * 10))); do
        hay_ventana_de "$1" "$2" || return 0
        sleep 0.1
    done
    fallar "la ventana \"$2\" del proceso $1 sigue abierta después de ${espera} s"
}

instalar_visor_falso
arrancar "${opciones[@]}"
pid_a="$pid_programa"
# Desk A finds nothing stored and lays the database out.
bienvenida="$(ventana_de "$pid_a" '^Bienvenido!$')"
teclear "$bienvenida" Return
ventana_a="$(ventana_de "$pid_a" '^Aplicación BRUVELA')"
(cd "$carpeta_b" && exec "$programa" "${opciones[@]}" >"$trabajo/salida_b" 2>"$trabajo/errores_b") &
pid_b=$!
ventana_b="$(ventana_de "$pid_b" '^Aplicación BRUVELA')"

# A saves an order while B stands open with its empty list.
escribir_campos "$ventana_a" "Marta Quiroga" "Plancha" "Philips GC" "No calienta"
tabular "$ventana_a" 3 && escribir "$ventana_a" "25000"
guardar "$ventana_a"
[ "$(consultar "SELECT id, nombre FROM registros")" = "1|Marta Quiroga" ] ||
    fallar "A no guardó la orden: $(consultar 'SELECT * FROM registros')"

# B narrows its own list to her and chooses the one order left (Intro), then prints it. Until B has
# heard of the order there is nothing to choose and printing warns; that is answered and tried again.
teclear "$ventana_b" ctrl+f
escribir "$ventana_b" "Quiroga"
limite=$((SECONDS + espera))
until [ -e "$trabajo/visor" ]; do
    [ "$SECONDS" -lt "$limite" ] || fallar "B no listó en ${espera} s la orden que guardó A"
    teclear "$ventana_b" Return ctrl+p
    for _ in $(seq 50); do
        [ -e "$trabajo/visor" ] && break
        if hay_ventana_de "$pid_b" '^Advertencia$'; then
            aviso="$(ventana_de "$pid_b" '^Advertencia$')"
            teclear "$aviso" Return
            esperar_cierre_de "$pid_b" '^Advertencia$'
            break
        fi
        sleep 0.1
    done
done
[ "$(cat "$trabajo/visor")" = "orden_1.pdf" ] || fallar "el visor de B recibió: $(cat "$trabajo/visor")"
texto="$(pdftotext -layout "$carpeta_b/orden_1.pdf" -)"
for esperado in "#1" "Marta Quiroga" "Plancha" "No calienta"; do
    grep -qF -- "$esperado" <<<"$texto" || fallar "el documento de B no dice \"$esperado\": $texto"
done

# B, with order #1 chosen, types a new fault; the search field is just before the date in the focus
# chain, and the fault five fields on.
tabular "$ventana_b" 5 && escribir "$ventana_b" "Tampoco enciende"

# Meanwhile A chooses the same order, writes the repair and the amount, and saves.
teclear "$ventana_a" ctrl+f
escribir "$ventana_a" "Quiroga"
teclear "$ventana_a" Return
tabular "$ventana_a" 6 && escribir "$ventana_a" "Cambio de termostato"
tabular "$ventana_a" 2 && escribir "$ventana_a" "38000"
guardar "$ventana_a"
guardada_por_a="Marta Quiroga|No calienta|Cambio de termostato|POR REVISAR|38000"
orden_1() { consultar "SELECT nombre, falla, reparacion, estado, CAST(monto AS integer) FROM registros WHERE id = 1"; }
[ "$(orden_1)" = "$guardada_por_a" ] || fallar "A no guardó sus cambios: $(orden_1)"

# B's save would overwrite A's: it asks, and Cancelar (the default, Esc) writes nothing.
teclear "$ventana_b" ctrl+s
pregunta="$(ventana_de "$pid_b" '^Orden modificada$')"
teclear "$pregunta" Escape
esperar_cierre_de "$pid_b" '^Orden modificada$'
! hay_ventana_de "$pid_b" '^Éxito$' || fallar "B dio por guardada la orden tras Cancelar"
[ "$(orden_1)" = "$guardada_por_a" ] || fallar "Cancelar en B cambió lo que guardó A: $(orden_1)"

# B's typing is still there, still over A's save: asked again.
teclear "$ventana_b" ctrl+s
pregunta="$(ventana_de "$pid_b" '^Orden modificada$')"
teclear "$pregunta" Escape
esperar_cierre_de "$pid_b" '^Orden modificada$'
[ "$(orden_1)" = "$guardada_por_a" ] || fallar "la segunda respuesta de B cambió lo que guardó A: $(orden_1)"
[ "$(consultar "SELECT count(*) FROM registros")" = "1" ] || fallar "hay órdenes de más: $(consultar 'SELECT * FROM registros')"

kill -0 "$pid_b" 2>/dev/null || fallar "B terminó: $(cat "$trabajo/errores_b")"
parar
echo "ok"
