#!/usr/bin/env bash
# The Debian package, end to end: built by scripts/paquete, its contents and its menu files checked,
# installed with apt-get, the installed program started the way its menu entry starts it (in a fresh
# home), one order saved and printed and the workshop's name saved, all of it in the user's documents
# folder; then the package is removed. Skipped (77) where packages cannot be installed, or where
# bruvela is already installed and must not be touched.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

saltar() {
    echo "SALTADA: $*"
    exit 77
}

como=()
if [ "$(id -u)" -ne 0 ]; then
    sudo -n true 2>/dev/null || saltar "instalar un paquete pide root o sudo sin contraseña"
    como=(sudo -n)
fi
command -v apt-get >/dev/null && command -v dpkg-query >/dev/null || saltar "este sistema no usa apt-get"
if dpkg-query -W -f='${Status}' bruvela 2>/dev/null | grep -q "install ok installed"; then
    saltar "bruvela ya está instalado en este sistema; no se toca"
fi

instalado=""
quitar_paquete() {
    if [ -n "$instalado" ]; then
        DEBIAN_FRONTEND=noninteractive "${como[@]}" apt-get purge -y -q -o DPkg::Lock::Timeout=900 bruvela \
            >"$trabajo/purga.log" 2>&1 || echo "no se pudo quitar el paquete: $(cat "$trabajo/purga.log")" >&2
    fi
    limpiar
}
trap quitar_paquete EXIT

paquete="$("$fuentes/scripts/paquete" 2>"$trabajo/paquete.log" | tail -n1)" ||
    fallar "scripts/paquete falló: $(tail -n 30 "$trabajo/paquete.log")"
[ -f "$paquete" ] || fallar "scripts/paquete no dejó el paquete: $paquete"

id=io.github.bruvela.Bruvela
contenido="$(dpkg-deb -c "$paquete" | awk '{ print $6 }')"
for archivo in ./usr/bin/bruvela ./usr/lib/bruvela/libbruvela_telefonos.so ./usr/share/bruvela/imagenes/logo.jpg \
    ./usr/share/bruvela/imagenes/ruta_de_tu_imagen.jpg "./usr/share/applications/$id.desktop" \
    "./usr/share/metainfo/$id.metainfo.xml" ./usr/share/icons/hicolor/{16x16,32x32,48x48,128x128,256x256}/apps/$id.png; do
    grep -qxF "$archivo" <<<"$contenido" || fallar "el paquete no trae $archivo: $contenido"
done
dependencias="$(dpkg-deb -f "$paquete" Depends)"
for dependencia in libqt6widgets6 libhpdf libphonenumber8 fonts-dejavu-core xdg-utils; do
    grep -q "$dependencia" <<<"$dependencias" || fallar "el paquete no depende de $dependencia: $dependencias"
done
dpkg-deb -x "$paquete" "$trabajo/abierto"
desktop-file-validate "$trabajo/abierto/usr/share/applications/$id.desktop" ||
    fallar "desktop-file-validate rechaza la entrada del menú"
appstreamcli validate --no-net "$trabajo/abierto/usr/share/metainfo/$id.metainfo.xml" >"$trabajo/appstream.log" ||
    fallar "appstreamcli rechaza la descripción: $(cat "$trabajo/appstream.log")"

instalado=si
DEBIAN_FRONTEND=noninteractive "${como[@]}" apt-get install -y -q --no-install-recommends \
    -o DPkg::Lock::Timeout=900 "$paquete" >"$trabajo/apt.log" 2>&1 ||
    fallar "apt-get install falló: $(tail -n 30 "$trabajo/apt.log")"
entrada="/usr/share/applications/$id.desktop"
[ -f "$entrada" ] || fallar "la instalación no dejó $entrada"
orden="$(sed -n 's/^Exec=//p' "$entrada")"

# As a menu starts it: a fresh user's home as working directory, no documents folder yet.
casa="$trabajo/casa"
mkdir "$casa"
instalar_visor_falso
unset XDG_CONFIG_HOME XDG_DATA_HOME
# shellcheck disable=SC2086 # the Exec line is a command and its arguments
(cd "$casa" && HOME="$casa" exec $orden >"$trabajo/salida" 2>"$trabajo/errores") &
pid_programa=$!
carpeta="$casa/Documentos/Bruvela"

teclear "$(esperar_ventana 'Bienvenido!')" Return
ventana="$(esperar_ventana 'Aplicación BRUVELA')"
[ -f "$carpeta/midata.db" ] || fallar "la base de datos no está en $carpeta: $(find "$casa")"

# The window opens with the focus on the date; Ctrl+S saves and leaves the focus on the name.
escribir_campos "$ventana" "Ωmega Pérez" "Licuadora" "Oster"
guardar "$ventana"

# Into the list, its one row chosen.
ir_a_la_lista "$ventana"
teclear "$ventana" space ctrl+p
esperar_archivo "$trabajo/visor"
[ -f "$carpeta/orden_1.pdf" ] || fallar "la hoja no está en $carpeta: $(find "$casa")"
texto="$(pdftotext -layout "$carpeta/orden_1.pdf" -)"
for esperado in "#1" "Ωmega Pérez" "Licuadora" "Oster" "Nombre de la Empresa"; do
    grep -qF -- "$esperado" <<<"$texto" || fallar "la hoja no dice \"$esperado\": $texto"
done
pdffonts "$carpeta/orden_1.pdf" | grep -q "DejaVuSansMono.*yes" ||
    fallar "la Ω no salió en la fuente de respaldo: $(pdffonts "$carpeta/orden_1.pdf")"

teclear "$ventana" ctrl+comma
dialogo="$(esperar_ventana 'Datos del taller')"
escribir "$dialogo" "Taller Prueba"
teclear "$dialogo" Return
esperar_cierre 'Datos del taller'
grep -qx "nombre=Taller Prueba" "$carpeta/taller.ini" 2>/dev/null ||
    fallar "los datos del taller no están en $carpeta/taller.ini: $(find "$casa")"
for archivo in midata.db taller.ini orden_1.pdf; do
    [ ! -e "$casa/$archivo" ] || fallar "$archivo quedó en la carpeta de trabajo y no en los documentos"
done
parar
echo "ok"
