#!/usr/bin/env bash
# Two orders taken in; the second one's label printed with Ctrl+L (a PDF, no label printer set) and its
# barcode read back by zbarimg; then, with the first order chosen and the cursor in the client's name,
# the code typed as a scanner types it (fast, then Enter): the second order is chosen, which Ctrl+P shows
# by printing it, and the name field keeps what it had.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

command -v zbarimg >/dev/null || { [ "${CI:-}" = true ] && fallar "falta zbarimg"; echo "sin zbarimg"; exit 77; }
command -v pdftoppm >/dev/null || fallar "falta pdftoppm"

instalar_visor_falso
arrancar
teclear "$(esperar_ventana 'Bienvenido!')" Return
ventana="$(esperar_ventana 'Aplicación BRUVELA')"

escribir_campos "$ventana" "Ana" "Radio" "Sony" "No enciende"
tabular "$ventana" 3 && escribir "$ventana" "100"
guardar "$ventana"
# "Nuevo" empties the form; the cursor stays on the name.
teclear "$ventana" ctrl+n
escribir "$ventana" "Beto"
escribir_campos "$ventana" "Celular" "Moto G" "No carga"
tabular "$ventana" 3 && escribir "$ventana" "200"
guardar "$ventana"

# Beto's order chosen from the search field, its label asked for: one, as Enter takes.
teclear "$ventana" ctrl+f
escribir "$ventana" "Beto"
teclear "$ventana" Return ctrl+l
teclear "$(esperar_ventana 'Etiqueta')" Return
esperar_archivo "$trabajo/visor"
[ "$(cat "$trabajo/visor")" = "etiqueta_2.pdf" ] || fallar "el visor recibió: $(cat "$trabajo/visor")"
rm "$trabajo/visor"
pdftoppm -r 300 -png -singlefile "$trabajo/dir/etiqueta_2.pdf" "$trabajo/etiqueta"
codigo="$(zbarimg --raw -q "$trabajo/etiqueta.png")" || fallar "zbarimg no leyó el código de la etiqueta"
[ "$codigo" = "000002" ] || fallar "la etiqueta lleva \"$codigo\""
pdftotext "$trabajo/dir/etiqueta_2.pdf" - | grep -qF "Beto" || fallar "la etiqueta no nombra al cliente"

# Ana's order chosen; the cursor taken to the client's name (the date, then the name), which holds "Ana".
teclear "$ventana" ctrl+f
escribir "$ventana" "Ana"
teclear "$ventana" Return
tabular "$ventana" 2
timeout "$espera" xdotool windowfocus --sync "$ventana"
xdotool type --delay 8 "$codigo"
xdotool key Return

# Printed: the order chosen is Beto's, and Ana's name was not touched (nothing to save: Ctrl+P prints
# without asking).
teclear "$ventana" ctrl+p
esperar_archivo "$trabajo/visor"
[ "$(cat "$trabajo/visor")" = "orden_2.pdf" ] || fallar "se imprimió $(cat "$trabajo/visor"), no la orden elegida por el código"
[ "$(sqlite3 -batch -noheader "$trabajo/dir/midata.db" "SELECT group_concat(nombre) FROM registros")" = "Ana,Beto" ] ||
    fallar "las órdenes cambiaron"
parar
echo "ok"
