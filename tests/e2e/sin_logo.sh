#!/usr/bin/env bash
# A start without the logo picture ends at once with status 1 and one line saying why. A window or
# a box waiting for an answer would keep it running until the timeout.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

rm "$trabajo/dir/imagenes/logo.jpg"

estado=0
(cd "$trabajo/dir" && timeout "$espera" "$programa" >"$trabajo/salida" 2>"$trabajo/errores") || estado=$?
[ "$estado" -ne 124 ] || fallar "el programa sin logo siguió abierto ${espera} s"
[ "$estado" -eq 1 ] || fallar "el programa sin logo terminó con estado $estado, no 1"
lineas="$(wc -l <"$trabajo/errores")"
[ "$lineas" -eq 1 ] || fallar "se esperaba una línea en stderr y hubo $lineas (\$ = fin de línea):" \
    "$(cat -A "$trabajo/errores")"
grep -q 'logo.jpg' "$trabajo/errores" || fallar "el mensaje no nombra la imagen que falta: $(cat "$trabajo/errores")"

echo "ok"
