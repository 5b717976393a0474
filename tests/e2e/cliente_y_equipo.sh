#!/usr/bin/env bash
# A phone taken in with its unlock pattern, by the keyboard alone: saved, printed without the pattern, set
# REPARADO, the client told by WhatsApp (the link the browser gets), then delivered: the pattern is gone
# from the database and the history never held it.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

base="$trabajo/dir/midata.db"
consultar() { sqlite3 -batch -noheader "$base" "$1"; }
patron="0-1-4-7-8"

instalar_visor_falso
arrancar
teclear "$(esperar_ventana 'Bienvenido!')" Return
ventana="$(esperar_ventana 'Aplicación BRUVELA')"

# The window opens with the focus on the date.
escribir_campos "$ventana" "Ana Pérez" "Celular" "Moto G" "No carga"
# Ctrl+D: the details' page, the cursor on the phone; three fields on, the serial; four more, the kind
# of code, the last of which is the pattern, drawn on the keypad's digits.
teclear "$ventana" ctrl+d
escribir "$ventana" "11 15-2233-4455"
tabular "$ventana" 3 && escribir "$ventana" "356938035643809"
tabular "$ventana" 5 && teclear "$ventana" End
tabular "$ventana" 1 && teclear "$ventana" --delay 80 1 2 5 8 9
guardar "$ventana"
[ "$(consultar "SELECT telefono, imei, tipo_codigo, codigo FROM detalles WHERE id = 1")" = \
    "11 15-2233-4455|356938035643809|3|$patron" ] ||
    fallar "los detalles guardados no son los escritos: $(consultar 'SELECT * FROM detalles')"

# Printed at once: the phone and the serial are on the sheet, the pattern nowhere.
teclear "$ventana" ctrl+p
esperar_archivo "$trabajo/visor"
texto="$(pdftotext -layout "$trabajo/dir/orden_1.pdf" -)"
for esperado in "11 15-2233-4455" "356938035643809"; do
    grep -qF -- "$esperado" <<<"$texto" || fallar "la hoja no dice \"$esperado\": $texto"
done
grep -qF -- "$patron" <<<"$texto" && fallar "la hoja lleva el patrón: $texto"
grep -qaF -- "$patron" "$trabajo/dir/orden_1.pdf" && fallar "el PDF lleva el patrón en sus bytes"
rm "$trabajo/visor"

# Found and chosen from the search field; the status is seven fields on: two "R" from POR REVISAR.
cambiar_estado() {
    teclear "$ventana" ctrl+f
    escribir "$ventana" "Ana"
    teclear "$ventana" Return
    tabular "$ventana" 7 && teclear "$ventana" --delay 80 "$@"
    guardar "$ventana"
}
cambiar_estado r r
[ "$(consultar "SELECT estado FROM registros WHERE id = 1")" = "REPARADO" ] ||
    fallar "el estado no es REPARADO: $(consultar 'SELECT estado FROM registros')"

# Ctrl+Mayús+A on the order found again: the browser gets the wa.me link of an Argentine mobile, 54 9 and
# no 15.
teclear "$ventana" ctrl+f
escribir "$ventana" "Ana"
teclear "$ventana" Return ctrl+shift+a
esperar_archivo "$trabajo/visor"
enlace="$(cat "$trabajo/visor")"
[[ "$enlace" == "https://wa.me/5491122334455?text="* ]] || fallar "el navegador recibió: $enlace"
[[ "$enlace" == *"Ana%20P%C3%A9rez"* ]] || fallar "el mensaje no nombra al cliente: $enlace"
[ "$(consultar "SELECT aviso_via, aviso_estado FROM detalles WHERE id = 1")" = "WhatsApp|REPARADO" ] ||
    fallar "el aviso no quedó anotado: $(consultar 'SELECT * FROM detalles')"

# Delivered: "E" is ENTREGADO. The pattern goes in the same write; the history says so, never the pattern.
cambiar_estado e
[ "$(consultar "SELECT tipo_codigo, codigo, entregada IS NOT NULL FROM detalles WHERE id = 1")" = "0||1" ] ||
    fallar "el código sigue guardado tras entregar: $(consultar 'SELECT * FROM detalles')"
consultar "SELECT campo, despues FROM historial_detalles WHERE orden = 1" | grep -qx "codigo|borrado al entregar" ||
    fallar "el historial no dice que el código se borró: $(consultar 'SELECT * FROM historial_detalles')"
[ "$(consultar "SELECT count(*) FROM historial_detalles WHERE antes LIKE '%$patron%' OR despues LIKE '%$patron%'")" = 0 ] ||
    fallar "el historial guarda el patrón"
grep -qaF -- "$patron" "$base" "$base-wal" 2>/dev/null && echo "aviso: el patrón queda en páginas libres del archivo" >&2
parar
echo "ok"
