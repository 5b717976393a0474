#!/usr/bin/env bash
# One work order through the whole program: typed, saved, found, printed and deleted, checked in
# the database file and in the printed document. Positions are those of the 1000 × 600 window
# (docs/ventana.png shows the layout).
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

base="$trabajo/dir/midata.db"
consultar() { sqlite3 -batch -noheader "$base" "$1"; }

instalar_visor_falso
arrancar
teclear "$(esperar_ventana 'Bienvenido!')" Return
ventana="$(esperar_ventana 'Aplicación BRUVELA')"

pulsar "$ventana" 260 85 && escribir "$ventana" "José Pérez"
pulsar "$ventana" 260 117 && escribir "$ventana" "Licuadora"
pulsar "$ventana" 260 149 && escribir "$ventana" "Oster 450"
pulsar "$ventana" 641 52 && escribir "$ventana" "No enciende"
pulsar "$ventana" 641 149 && escribir "$ventana" "150"
pulsar "$ventana" 869 81
teclear "$(esperar_ventana 'Éxito')" Return
esperar_cierre 'Éxito'
[ "$(consultar "SELECT id, nombre, producto, marca, falla, estado, typeof(monto), monto FROM registros")" = \
    "1|José Pérez|Licuadora|Oster 450|No enciende|POR REVISAR|real|150.0" ] ||
    fallar "la orden guardada no es la escrita: $(consultar 'SELECT * FROM registros')"

pulsar "$ventana" 505 447
escribir "$(esperar_ventana 'Buscar Cliente')" "pérez"
teclear "$(esperar_ventana 'Buscar Cliente')" Return
esperar_cierre 'Buscar Cliente'

pulsar "$ventana" 192 227
pulsar "$ventana" 869 119
esperar_archivo "$trabajo/visor"
[ "$(cat "$trabajo/visor")" = "orden_1.pdf" ] || fallar "el visor recibió: $(cat "$trabajo/visor")"
grep -qx "PDF generado: orden_1.pdf" "$trabajo/salida" || fallar "salida: $(cat "$trabajo/salida")"
texto="$(pdftotext -layout "$trabajo/dir/orden_1.pdf" -)"
for esperado in "#1" "José Pérez" "Licuadora" "Oster 450" "\$150.00" "Página 1"; do
    grep -qF -- "$esperado" <<<"$texto" || fallar "el documento no dice \"$esperado\": $texto"
done

pulsar "$ventana" 869 157
pregunta="$(esperar_ventana 'Confirmación')"
# "No" is the default answer; the focus moves to "Sí" before it is pressed.
teclear "$pregunta" shift+Tab space
teclear "$(esperar_ventana 'Éxito')" Return
[ "$(consultar "SELECT count(*) FROM registros")" = "0" ] || fallar "la orden no se eliminó"
parar
echo "ok"
