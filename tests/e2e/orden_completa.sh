#!/usr/bin/env bash
# One work order through the whole program: typed, saved, found, printed and deleted, checked in
# the database file and in the printed document. Driven by the keyboard alone, along the window's
# focus chain: the date, the seven other fields, the total, the four search buttons, the list, then
# Nuevo, Guardar, Imprimir and Eliminar.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

base="$trabajo/dir/midata.db"
consultar() { sqlite3 -batch -noheader "$base" "$1"; }

instalar_visor_falso
arrancar
teclear "$(esperar_ventana 'Bienvenido!')" Return
ventana="$(esperar_ventana 'Aplicación BRUVELA')"

# The window opens with the focus on the date.
tabular "$ventana" 1 && escribir "$ventana" "José Pérez"
tabular "$ventana" 1 && escribir "$ventana" "Licuadora"
tabular "$ventana" 1 && escribir "$ventana" "Oster 450"
tabular "$ventana" 1 && escribir "$ventana" "No enciende"
tabular "$ventana" 3 && escribir "$ventana" "150"
# Backwards from the amount: status, repair, fault, brand, product, name, date, then the panel's
# last three buttons.
tabular "$ventana" -10
teclear "$ventana" space
teclear "$(esperar_ventana 'Éxito')" Return
esperar_cierre 'Éxito'
[ "$(consultar "SELECT id, nombre, producto, marca, falla, estado, typeof(monto), monto FROM registros")" = \
    "1|José Pérez|Licuadora|Oster 450|No enciende|POR REVISAR|real|150.0" ] ||
    fallar "la orden guardada no es la escrita: $(consultar 'SELECT * FROM registros')"

# Saving left the focus on the client's name; "Buscar Cliente" follows the total.
tabular "$ventana" 8
teclear "$ventana" space
escribir "$(esperar_ventana 'Buscar Cliente')" "pérez"
teclear "$(esperar_ventana 'Buscar Cliente')" Return
esperar_cierre 'Buscar Cliente'

# Into the list, its one row chosen; Nuevo and Guardar lie before Imprimir.
tabular "$ventana" 4
teclear "$ventana" space
tabular "$ventana" 3
teclear "$ventana" space
esperar_archivo "$trabajo/visor"
[ "$(cat "$trabajo/visor")" = "orden_1.pdf" ] || fallar "el visor recibió: $(cat "$trabajo/visor")"
grep -qx "PDF generado: orden_1.pdf" "$trabajo/salida" || fallar "salida: $(cat "$trabajo/salida")"
texto="$(pdftotext -layout "$trabajo/dir/orden_1.pdf" -)"
for esperado in "#1" "José Pérez" "Licuadora" "Oster 450" "\$150.00" "Página 1"; do
    grep -qF -- "$esperado" <<<"$texto" || fallar "el documento no dice \"$esperado\": $texto"
done

tabular "$ventana" 1
teclear "$ventana" space
pregunta="$(esperar_ventana 'Confirmación')"
# "No" is the default answer; the focus moves to "Sí" before it is pressed.
teclear "$pregunta" shift+Tab space
teclear "$(esperar_ventana 'Éxito')" Return
[ "$(consultar "SELECT count(*) FROM registros")" = "0" ] || fallar "la orden no se eliminó"
parar
echo "ok"
