#!/usr/bin/env bash
# One work order through the whole program: typed, saved and printed at once, found, printed again,
# deleted and brought back, checked in the database file and in the printed document. Driven by the keyboard
# alone: the window's focus chain (the date, the seven other fields, then Guardar, Nuevo, Imprimir,
# Eliminar, the list, the four search buttons and the search field) and its shortcuts.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

base="$trabajo/dir/midata.db"
consultar() { sqlite3 -batch -noheader "$base" "$1"; }

instalar_visor_falso
arrancar
teclear "$(esperar_ventana 'Bienvenido!')" Return
ventana="$(esperar_ventana 'Aplicación BRUVELA')"

# The window opens with the focus on the date.
escribir_campos "$ventana" "José Pérez" "Licuadora" "Oster 450" "No enciende"
tabular "$ventana" 3 && escribir "$ventana" "150"
guardar "$ventana"
[ "$(consultar "SELECT id, nombre, producto, marca, falla, estado, typeof(monto), monto FROM registros")" = \
    "1|José Pérez|Licuadora|Oster 450|No enciende|POR REVISAR|real|150.0" ] ||
    fallar "la orden guardada no es la escrita: $(consultar 'SELECT * FROM registros')"

# Its ticket at once: Ctrl+P right after saving prints the order just saved, with nothing chosen.
teclear "$ventana" ctrl+p
esperar_archivo "$trabajo/visor"
[ "$(cat "$trabajo/visor")" = "orden_1.pdf" ] || fallar "el visor recibió: $(cat "$trabajo/visor")"
grep -qF -- "José Pérez" <<<"$(pdftotext -layout "$trabajo/dir/orden_1.pdf" -)" ||
    fallar "el documento recién guardado no nombra al cliente"
# Gone, so that printing it again from the list shows anew.
rm "$trabajo/visor" "$trabajo/dir/orden_1.pdf"

# Saving left the focus on the client's name; back past the date, round to the search field and
# the search buttons, up to "Buscar Cliente".
tabular "$ventana" -6
teclear "$ventana" space
escribir "$(esperar_ventana 'Buscar Cliente')" "pérez"
teclear "$(esperar_ventana 'Buscar Cliente')" Return
esperar_cierre 'Buscar Cliente'

# The list comes just before the search buttons: its one row chosen, then printed.
tabular "$ventana" -1
teclear "$ventana" space
teclear "$ventana" ctrl+p
esperar_archivo "$trabajo/visor"
[ "$(cat "$trabajo/visor")" = "orden_1.pdf" ] || fallar "el visor recibió: $(cat "$trabajo/visor")"
grep -qx "PDF generado: orden_1.pdf" "$trabajo/salida" || fallar "salida: $(cat "$trabajo/salida")"
texto="$(pdftotext -layout "$trabajo/dir/orden_1.pdf" -)"
for esperado in "#1" "José Pérez" "Licuadora" "Oster 450" "\$150.00" "Página 1"; do
    grep -qF -- "$esperado" <<<"$texto" || fallar "el documento no dice \"$esperado\": $texto"
done

# Supr in the list deletes the chosen order, after its question.
antes="$(consultar "SELECT * FROM registros")"
teclear "$ventana" Delete
pregunta="$(esperar_ventana 'Confirmación')"
# "No" is the default answer; the focus moves to "Sí" before it is pressed.
teclear "$pregunta" shift+Tab space
teclear "$(esperar_ventana 'Éxito')" Return
[ "$(consultar "SELECT count(*) FROM registros")" = "0" ] || fallar "la orden no se eliminó"

# Ctrl+Z brings it back wherever the focus went, here the search field: the same Id and values, and
# chosen again, so that Ctrl+P prints it.
esperar_cierre 'Éxito'
rm "$trabajo/visor" "$trabajo/dir/orden_1.pdf"
teclear "$ventana" ctrl+f
teclear "$ventana" ctrl+z
for _ in $(seq $((espera * 10))); do
    [ "$(consultar "SELECT count(*) FROM registros")" = "0" ] || break
    sleep 0.1
done
[ "$(consultar "SELECT * FROM registros")" = "$antes" ] ||
    fallar "Ctrl+Z no dejó la orden como estaba: \"$(consultar 'SELECT * FROM registros')\" en vez de \"$antes\""
teclear "$ventana" ctrl+p
esperar_archivo "$trabajo/visor"
[ "$(cat "$trabajo/visor")" = "orden_1.pdf" ] || fallar "el visor recibió: $(cat "$trabajo/visor")"
grep -qF -- "José Pérez" <<<"$(pdftotext -layout "$trabajo/dir/orden_1.pdf" -)" ||
    fallar "el documento de la orden recuperada no nombra al cliente"
parar
echo "ok"
