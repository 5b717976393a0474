#!/usr/bin/env bash
# An installed program finds its pictures in its own resource folder, whatever the working
# directory; the same binary run from the build tree looks in the working directory instead.
source "$(dirname "${BASH_SOURCE[0]}")/comun.sh"

compilacion="${3:?falta la carpeta de compilación}"
cmake --install "$compilacion" --prefix "$trabajo/prefijo" >/dev/null || fallar "cmake --install falló"
[ -f "$trabajo/prefijo/share/bruvela/imagenes/logo.jpg" ] || fallar "la instalación no trae imagenes/"

rm -rf "$trabajo/dir/imagenes"
programa="$trabajo/prefijo/bin/bruvela"
arrancar
teclear "$(esperar_ventana 'Bienvenido!')" Return
esperar_ventana 'Aplicación BRUVELA' >/dev/null
[ -f "$trabajo/dir/midata.db" ] || fallar "la base de datos no quedó en el directorio de trabajo"
parar
echo "ok"
