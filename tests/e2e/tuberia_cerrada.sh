#!/usr/bin/env bash
# Standard output is a pipe whose reader has gone: printing an order still writes the document and
# starts the viewer, and the program stays open with what was typed, instead of dying of SIGPIPE.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

instalar_visor_falso
mkfifo "$trabajo/tubo"
# A reader that opens the pipe and goes away at once.
(exec 3<"$trabajo/tubo"; sleep 1; exec 3<&-) &
(cd "$trabajo/dir" && exec "$programa" >"$trabajo/tubo" 2>"$trabajo/errores") &
pid_programa=$!
teclear "$(esperar_ventana 'Bienvenido!')" Return
ventana="$(esperar_ventana 'Aplicación BRUVELA')"
sleep 1

# From the date: name, product and brand; saved, then the list (past the form and the panel) and
# its one row printed.
escribir_campos "$ventana" "Ana" "Radio" "Sony"
guardar "$ventana"
ir_a_la_lista "$ventana"
teclear "$ventana" space
teclear "$ventana" ctrl+p
esperar_archivo "$trabajo/visor"
[ "$(cat "$trabajo/visor")" = "orden_1.pdf" ] || fallar "el visor recibió: $(cat "$trabajo/visor")"
[ -s "$trabajo/dir/orden_1.pdf" ] || fallar "no se escribió orden_1.pdf"
sleep 0.5
kill -0 "$pid_programa" 2>/dev/null || fallar "el programa terminó al escribir en la tubería cerrada"
hay_ventana 'Aplicación BRUVELA' || fallar "la ventana se cerró"
parar
echo "ok"
